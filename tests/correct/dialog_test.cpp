// The correction dialog: its texts, range tests, confirmation, the totals it changes and
// the adjustment lines it appends.
#include <gtest/gtest.h>

#include <filesystem>
#include <utility>

#include "charges/charges.h"
#include "correct/correct.h"
#include "platform/sjis.h"
#include "screen/screen.h"
#include "support/screen_colours.h"
#include "support/watching_keys.h"

namespace mibo {
namespace {

using test::blanks;
using test::shows;
using test::WatchingKeys;

// Sets an aggregation period from two-digit dates.
void setPeriod(AggregationPeriod& p, int y1, int m1, int d1, int y2, int m2, int d2) {
  // The parameters are plain int so that calls can pass literals; the fields are 16 bits wide, so
  // each value is narrowed explicitly.
  p.startYear = static_cast<std::int16_t>(y1);
  p.startMonth = static_cast<std::int16_t>(m1);
  p.startDay = static_cast<std::int16_t>(d1);
  p.endYear = static_cast<std::int16_t>(y2);
  p.endMonth = static_cast<std::int16_t>(m2);
  p.endDay = static_cast<std::int16_t>(d2);
}

// A main period 95/03/21-95/04/20 seen on 95/04/05, two nets with periods of their own,
// and band totals NOON 1900, NIGHT 500, NIGHTJAWS 300, MIDNIGHT 300.
class Dialog : public ::testing::Test {
 protected:
  // dir is declared before cwd_, so its path exists when cwd_ is built from it, and cwd_ is
  // destroyed while dir is still there. Swapping the two members would break both.
  Dialog() : cwd_(dir.path()) {
    auto& s = ctx.config.settings;
    s.wordColor = test::kWordColour;
    s.specialParameter = test::kTotalColour;
    s.windowTitleColor = test::kWindowTitleColour;
    ctx.config.netCount = 2;
    ctx.config.netTable[0].title = "NIFTY-Serve";
    ctx.config.netTable[1].title = sjis("アスキーネット");
    auto& cal = ctx.calendar;
    // 5 April is the 16th day of the main period (11 days in March, 5 in April) out of 31, which
    // is where the forecast gets its 16 and 31.
    cal.todayYear = 95;
    cal.todayMonth = 4;
    cal.todayDay = 5;
    // The first index is the period, 0 for the one shown and 1 for the one before. The second is 0
    // for the main period and net index + 1 for a net's own. So telephone lines are dated from
    // slot 0 (95/03), lines of the first net from slot 1 (95/04) and lines of the second from slot
    // 2 (95/03).
    setPeriod(cal.periodTable[0][0], 95, 3, 21, 95, 4, 20);
    setPeriod(cal.periodTable[1][0], 95, 2, 21, 95, 3, 20);
    setPeriod(cal.periodTable[0][1], 95, 4, 1, 95, 4, 30);
    setPeriod(cal.periodTable[1][1], 95, 3, 1, 95, 3, 31);
    setPeriod(cal.periodTable[0][2], 95, 3, 11, 95, 4, 10);
    setPeriod(cal.periodTable[1][2], 95, 2, 11, 95, 3, 10);
    auto& t = ctx.totals;
    // The stored totals overlap, and the band totals come out of them by subtraction. nightCharge
    // holds both night bands, teleJawsCharge holds NIGHTJAWS and MIDNIGHT. So NIGHTJAWS = 600 -
    // 300 = 300, NIGHT = 800 - 300 = 500 and NOON = 3000 - 800 - 300 = 1900. Changing one number
    // here shifts several expected values below.
    t.periodTelCharge = {3000, 0};
    t.nightCharge = 800;
    t.midnightCharge = 300;
    t.teleJawsCharge = 600;
    t.netFee[0] = {1200, 400};
    // 11 is the value readAdjustmentFile leaves when it finds no file, so each test starts as if
    // no adjustment file existed yet.
    ctx.search.adjustmentDirIndex = 11;
  }

  // Runs the dialog with a key script; every key must be used.
  void run(const std::string& script, int offset = 0) {
    // Each run replaces the key source, so keys->seen holds the planes of the latest run alone,
    // while totals, screen and file carry over from one run to the next within a test. A dialog
    // that reads past the script gets InputEnded thrown; one that stops early fails the count
    // below.
    keys = std::make_unique<WatchingKeys>(ctx, script);
    ctx.keys = keys.get();
    CorrectionDialog(ctx, offset);
    EXPECT_EQ(keys->consumed(), keys->size()) << script;
  }

  std::string file() const { return dir.read("mibo.dat"); }
  bool fileExists() const { return std::filesystem::exists(dir.path() / "mibo.dat"); }

  test::TempDir dir;
  test::ScopedCwd cwd_;
  Context ctx;
  // Declared after ctx because WatchingKeys keeps a reference to it; the keys are therefore
  // destroyed first.
  std::unique_ptr<WatchingKeys> keys;
};

TEST_F(Dialog, MenuTextsAndPositions) {
  run("ESC");
  // seen[n] is the plane just before key n is handed out, counting from 0 and counting every typed
  // character. seen[0] is thus the menu as it waits for the first key.
  const TextPlane& menu = keys->seen[0];
  EXPECT_TRUE(shows(menu, 12, 12, "各種データ修正"));
  EXPECT_EQ(menu.at(12, 12).colour, test::kWindowTitleColour);
  EXPECT_TRUE(shows(menu, 10, 14, "何を修正しますか？"));
  EXPECT_TRUE(shows(menu, 7, 15, "1: 電話料金"));
  EXPECT_TRUE(shows(menu, 7, 16, "2: 課金"));
  EXPECT_TRUE(shows(menu, 7, 17, "3: 追加情報料"));
  EXPECT_TRUE(shows(menu, 7, 18, "4: 各種特別割引"));
  EXPECT_EQ(menu.at(7, 15).colour, test::kWordColour);
  EXPECT_TRUE(shows(ctx.screen.text, 10, 20, "中止しました"));
  EXPECT_FALSE(fileExists());
}

TEST_F(Dialog, TelephoneChargeScreens) {
  // The letter at the menu and the ESC and 9 at the band list are read and ignored. The reads are
  // a=0, 1=1, ESC=2, 9=3, 2=4 and the last ESC=5, so seen[2] is the first view of the band list
  // and seen[5] the empty amount field.
  run("a 1 ESC 9 2 ESC");
  // After the kind: the heading and the band list, the menu gone.
  const TextPlane& bands = keys->seen[2];
  EXPECT_TRUE(shows(bands, 3, 13, "修正データ：電話料金"));
  EXPECT_TRUE(shows(bands, 7, 15, "時間帯は？"));
  EXPECT_TRUE(shows(bands, 3, 16, "1: 通常料金"));
  EXPECT_TRUE(shows(bands, 3, 17, "2: 夜間割引（テレジョーズ対象外）"));
  EXPECT_TRUE(shows(bands, 3, 18, "3: 夜間割引（テレジョーズ対象内）"));
  EXPECT_TRUE(shows(bands, 3, 19, "4: 深夜割引"));
  EXPECT_TRUE(shows(bands, 1, 14, blanks(40)));
  // ESC and 9 do not choose a band; 2 does. Then the amount prompt.
  const TextPlane& prompt = keys->seen[5];
  EXPECT_TRUE(shows(prompt, 3, 14, "時間帯：夜間割引（テレジョーズ対象外）"));
  EXPECT_TRUE(shows(prompt, 1, 15, blanks(40)));
  EXPECT_TRUE(shows(prompt, 3, 16, "該当時間帯合計    500 円"));
  EXPECT_EQ(prompt.at(3, 16).colour, test::kTotalColour);
  EXPECT_TRUE(shows(prompt, 3, 17, "いくらプラス（マイナス）しますか？"));
  EXPECT_TRUE(shows(prompt, 21, 18, "      0 円"));
  EXPECT_TRUE(shows(prompt, 6, 20, "[RET]  ：確定"));
  EXPECT_TRUE(shows(prompt, 6, 21, "[BS]   ：１桁戻る"));
  EXPECT_TRUE(shows(prompt, 6, 22, "[SPACE]：入力データをクリア"));
  EXPECT_TRUE(shows(prompt, 6, 23, "[ESC]  ：キャンセル"));
  EXPECT_TRUE(shows(prompt, 1, 19, blanks(40)));
  EXPECT_TRUE(prompt.cursorVisible);
  // ESC in the field: cancelled, key lines gone, nothing changed.
  EXPECT_TRUE(shows(ctx.screen.text, 10, 20, "中止しました"));
  // Row 20 is left out because the cancel message has replaced the first key line there. 28
  // columns cover the longest key line, which is 27 wide.
  for (int row = 21; row <= 23; ++row) EXPECT_TRUE(shows(ctx.screen.text, 6, row, blanks(28)));
  EXPECT_EQ(ctx.totals.periodTelCharge[0], 3000);
  EXPECT_EQ(ctx.totals.nightCharge, 800);
  EXPECT_FALSE(fileExists());
}

TEST_F(Dialog, BandTotalsShownForEachBand) {
  struct Case {
    const char* script;
    const char* line;
  };
  // The four bands add up to the whole telephone charge: 1900 + 500 + 300 + 300 = 3000.
  const Case cases[] = {{"1 1 ESC", "該当時間帯合計   1900 円"},
                        {"1 2 ESC", "該当時間帯合計    500 円"},
                        {"1 3 ESC", "該当時間帯合計    300 円"},
                        {"1 4 ESC", "該当時間帯合計    300 円"}};
  for (const Case& c : cases) {
    // Without this, the 300 left on row 16 by the NIGHTJAWS run would satisfy the MIDNIGHT case
    // even if nothing were drawn.
    ctx.screen.text.clear();
    run(c.script);
    EXPECT_TRUE(shows(ctx.screen.text, 3, 16, c.line)) << c.script;
  }
}

TEST_F(Dialog, NightRefusedBelowZeroThenAccepted) {
  // NIGHT holds 500, so -600 would leave -100 and is refused, while -500 leaves exactly 0 and is
  // taken. The first script up to its RET uses reads 0 to 6, which makes seen[7] the first read
  // after the refusal and seen[12] the read that gets the y.
  run("1 2 -600 RET -500 RET y");
  // The refusal stays on row 19 while the next amount is typed, the field starts at 0.
  const TextPlane& again = keys->seen[7];
  EXPECT_TRUE(shows(again, 6, 19, "指定できる範囲を超えています"));
  EXPECT_TRUE(shows(again, 21, 18, "      0 円"));
  // The confirmation, with the key lines and the refusal gone.
  const TextPlane& confirm = keys->seen[12];
  EXPECT_TRUE(shows(confirm, 10, 20, "よろしいですか？ (Y/N)"));
  EXPECT_TRUE(shows(confirm, 6, 19, blanks(28)));
  EXPECT_TRUE(shows(confirm, 6, 21, blanks(28)));
  EXPECT_TRUE(shows(confirm, 21, 18, "   -500"));

  // A NIGHT correction moves the period total and nightCharge: 3000 - 500 = 2500 and 800 - 500 =
  // 300. teleJawsCharge stays, since this band lies outside it, so the band total becomes 300 -
  // (600 - 300) = 0.
  EXPECT_EQ(ctx.totals.periodTelCharge[0], 2500);
  EXPECT_EQ(ctx.totals.nightCharge, 300);
  EXPECT_EQ(ctx.totals.teleJawsCharge, 600);
  EXPECT_EQ(ctx.totals.midnightCharge, 300);
  EXPECT_EQ(bandTotal(ctx, TimeBand::Night), 0);
  // The line is dated with the start month of the main period, and the amount is right-aligned in
  // the eight columns after the kind.
  EXPECT_EQ(file(), "95/03    TM    -500 NIGHT\r\n");
  EXPECT_TRUE(shows(ctx.screen.text, 10, 20, "データを書き込みました"));
}

TEST_F(Dialog, EachBandMovesItsTotals) {
  struct Case {
    const char* script;
    std::int32_t total, night, teleJaws, midnight;
    const char* line;
  };
  // NOON moves the period total alone, NIGHTJAWS also nightCharge and teleJawsCharge, MIDNIGHT
  // also teleJawsCharge and midnightCharge. -1900 and -300 take their bands to exactly 0, the
  // lowest accepted result.
  const Case cases[] = {
      {"1 1 -1900 RET y", 1100, 800, 600, 300, "95/03    TM   -1900 NOON\r\n"},
      {"1 3 300 RET y", 3300, 1100, 900, 300, "95/03    TM     300 NIGHTJAWS\r\n"},
      {"1 4 -300 RET y", 2700, 800, 300, 0, "95/03    TM    -300 MIDNIGHT\r\n"},
      {"1 4 150 RET y", 3150, 800, 750, 450, "95/03    TM     150 MIDNIGHT\r\n"},
  };
  for (const Case& c : cases) {
    // The dialog appends to the file and changes the totals in place, so both are put back before
    // each case; otherwise file() would return the earlier lines too.
    std::filesystem::remove(dir.path() / "mibo.dat");
    ctx.totals.periodTelCharge = {3000, 0};
    ctx.totals.nightCharge = 800;
    ctx.totals.teleJawsCharge = 600;
    ctx.totals.midnightCharge = 300;
    run(c.script);
    EXPECT_EQ(ctx.totals.periodTelCharge[0], c.total) << c.script;
    EXPECT_EQ(ctx.totals.nightCharge, c.night) << c.script;
    EXPECT_EQ(ctx.totals.teleJawsCharge, c.teleJaws) << c.script;
    EXPECT_EQ(ctx.totals.midnightCharge, c.midnight) << c.script;
    EXPECT_EQ(file(), c.line) << c.script;
  }
}

TEST_F(Dialog, NightJawsCorrectionRedrawsTheBasicData) {
  run("1 3 300 RET y");
  EXPECT_EQ(ctx.totals.periodTelCharge[0], 3300);
  EXPECT_EQ(ctx.totals.nightCharge, 1100);
  EXPECT_EQ(ctx.totals.teleJawsCharge, 900);
  // Total, shares 1100 / 3300 and 300 / 3300, and the forecast 3300 x 31 / 16.
  EXPECT_TRUE(shows(ctx.screen.text, 30, 4, "  3300 円"));
  EXPECT_EQ(ctx.screen.text.at(30, 4).colour, test::kTotalColour);
  // Both shares and the forecast are cut, not rounded: 300 / 3300 is 9.09 and shows as 9.0, and
  // 3300 x 31 / 16 is 6393.75 and shows as 6393.
  EXPECT_TRUE(shows(ctx.screen.text, 31, 9, " 33.3 ％"));
  EXPECT_TRUE(shows(ctx.screen.text, 31, 10, "  9.0 ％"));
  EXPECT_TRUE(shows(ctx.screen.text, 3, 5, "今月分予想                   6393 円"));
}

TEST_F(Dialog, NoThenYesWritesOneLine) {
  // The n at read 6 drops the 150 and asks for the amount again, so seen[7] shows an empty field.
  // Only the 200 counts: 1200 + 200 = 1400, and one line in the file.
  run("2 1 150 RET n 200 RET y");
  // After N the prompt is back with the field at 0.
  const TextPlane& again = keys->seen[7];
  EXPECT_TRUE(shows(again, 21, 18, "      0 円"));
  EXPECT_TRUE(shows(again, 6, 20, "[RET]  ：確定"));
  EXPECT_EQ(ctx.totals.netFee[0][0], 1400);
  EXPECT_EQ(file(), "95/04    FM     200 NIFTY-Serve\r\n");
}

TEST_F(Dialog, NetFeeScreensAndRange) {
  // The second net holds 400, so -401 falls one below zero and is refused, and -400 is the largest
  // reduction it takes. The fee of the first net must stay as it was.
  run("2 2 -401 RET -400 RET y");
  const TextPlane& prompt = keys->seen[2];
  EXPECT_TRUE(shows(prompt, 3, 13, "修正データ：課金"));
  EXPECT_TRUE(shows(prompt, 3, 14, "対象ネット：アスキーネット"));
  EXPECT_TRUE(shows(prompt, 3, 16, "合計            400 円"));
  EXPECT_EQ(prompt.at(3, 16).colour, test::kTotalColour);
  EXPECT_TRUE(shows(prompt, 3, 17, "いくらプラス（マイナス）しますか？"));
  EXPECT_TRUE(shows(prompt, 1, 15, blanks(40)));
  EXPECT_TRUE(shows(keys->seen[7], 6, 19, "指定できる範囲を超えています"));
  EXPECT_EQ(ctx.totals.netFee[0][1], 0);
  EXPECT_EQ(ctx.totals.netFee[0][0], 1200);
  EXPECT_EQ(file(), "95/03    FM    -400 " + sjis("アスキーネット") + "\r\n");
}

TEST_F(Dialog, LongTitlesAreCutToEndByColumn40) {
  // 39 bytes: 17 full-width characters and "ABCDE".
  ctx.config.netTable[1].title = sjis("あいうえおかきくけこさしすせそたちABCDE");
  run("2 2 ESC");
  // Chooser: "2: " takes columns 3-5, so 35 bytes of title fit up to column 40.
  EXPECT_TRUE(shows(keys->seen[1], 3, 16, "2: あいうえおかきくけこさしすせそたちA"));
  // shows() compares no more columns than the expected text has, so a title running on past column
  // 40 would go unnoticed without this look at column 41.
  EXPECT_TRUE(shows(keys->seen[1], 41, 16, " "));
  // "対象ネット：" takes columns 3-14; 26 bytes (13 characters) fit up to column 40.
  EXPECT_TRUE(shows(keys->seen[2], 3, 14, "対象ネット：あいうえおかきくけこさしす"));
  EXPECT_TRUE(shows(keys->seen[2], 41, 14, " "));
}

TEST_F(Dialog, ExtraFeeAndDiscountTakeNoSignAndHoldLargeAmounts) {
  // These kinds take unsigned amounts: the minus is read but changes nothing, and 50000 is added.
  // Both 50000 and the 40000 below exceed 32767, so a 16-bit total or line amount would fail here.
  run("3 2 -50000 RET y");
  const TextPlane& prompt = keys->seen[2];
  EXPECT_TRUE(shows(prompt, 3, 13, "修正データ：追加情報料"));
  EXPECT_TRUE(shows(prompt, 3, 14, "対象ネット：アスキーネット"));
  // Row 16, where the other kinds show a running total, stays empty for this one.
  EXPECT_TRUE(shows(prompt, 1, 16, blanks(40)));
  EXPECT_TRUE(shows(prompt, 3, 17, "いくら追加しますか？"));
  EXPECT_TRUE(shows(prompt, 6, 23, "[ESC]  ：キャンセル"));
  EXPECT_EQ(ctx.totals.netExtraInfoFee[1], 50000);
  run("4 1 40000 RET y");
  EXPECT_TRUE(shows(keys->seen[2], 3, 13, "修正データ：各種特別割引"));
  EXPECT_TRUE(shows(keys->seen[2], 3, 17, "いくら割引しますか？"));
  EXPECT_EQ(ctx.totals.netSpecialDiscount[0], 40000);
  EXPECT_EQ(file(), "95/03    FP   50000 " + sjis("アスキーネット") +
                        "\r\n"
                        "95/04    FG   40000 NIFTY-Serve\r\n");
  EXPECT_TRUE(shows(ctx.screen.text, 10, 20, "データを書き込みました"));
}

TEST_F(Dialog, ExtraFeeNoThenYes) {
  // The 12 is dropped by the n, so the result is 34 and not 46. seen[6] is the read that gets the
  // 3, with the prompt drawn again.
  run("3 1 12 RET n 34 RET y");
  EXPECT_TRUE(shows(keys->seen[6], 3, 17, "いくら追加しますか？"));
  EXPECT_EQ(ctx.totals.netExtraInfoFee[0], 34);
  EXPECT_EQ(file(), "95/04    FP      34 NIFTY-Serve\r\n");
}

TEST_F(Dialog, ExactLinesOfEveryKind) {
  // The lines pile up in the order of the runs. 999999 is the largest amount the six digits allow,
  // and 32768 is the first value past a signed 16-bit number.
  run("1 2 -120 RET y");
  run("2 1 999999 RET y");
  run("3 2 7 RET y");
  run("4 1 32768 RET y");
  EXPECT_EQ(file(),
            "95/03    TM    -120 NIGHT\r\n"
            "95/04    FM  999999 NIFTY-Serve\r\n"
            "95/03    FP       7 " +
                sjis("アスキーネット") +
                "\r\n"
                "95/04    FG   32768 NIFTY-Serve\r\n");
}

TEST_F(Dialog, CancelledDialogsChangeNothing) {
  // Three ways to stop without a change: ESC at the menu or in the amount field, RET on an empty
  // field, and RET after the digits were erased, where the amount is 0 again. In the second script
  // the first ESC falls on the band list and is ignored; the 4 chooses a band and the last ESC
  // cancels.
  const char* scripts[] = {"ESC",     "1 ESC 4 ESC", "1 3 RET",
                           "2 1 ESC", "3 2 RET",     "4 1 55 BS BS RET"};
  for (const char* script : scripts) {
    const Totals before = ctx.totals;
    ctx.screen.text.clear();
    run(script);
    EXPECT_TRUE(shows(ctx.screen.text, 10, 20, "中止しました")) << script;
    EXPECT_EQ(ctx.totals.periodTelCharge, before.periodTelCharge) << script;
    EXPECT_EQ(ctx.totals.netFee, before.netFee) << script;
    EXPECT_EQ(ctx.totals.netExtraInfoFee, before.netExtraInfoFee) << script;
    EXPECT_EQ(ctx.totals.netSpecialDiscount, before.netSpecialDiscount) << script;
    EXPECT_EQ(ctx.totals.nightCharge, before.nightCharge) << script;
    EXPECT_FALSE(fileExists()) << script;
  }
}

// Telephone charge is missing from the kinds because it asks for a band, not a net. The others
// stop before the chooser draws its question, hence the blank row 14.
TEST_F(Dialog, NetKindsWithoutNetsEndAtOnce) {
  ctx.config.netCount = 0;
  const std::pair<const char*, const char*> kinds[] = {{"2", "修正データ：課金"},
                                                       {"3", "修正データ：追加情報料"},
                                                       {"4", "修正データ：各種特別割引"}};
  for (const auto& [kind, heading] : kinds) {
    ctx.screen.text.clear();
    run(kind);  // no further key is read: the script holds only the kind
    EXPECT_TRUE(shows(ctx.screen.text, 3, 13, heading)) << kind;
    EXPECT_TRUE(shows(ctx.screen.text, 10, 20, "修正するネットがありません")) << kind;
    EXPECT_TRUE(shows(ctx.screen.text, 1, 14, blanks(40))) << kind;
    EXPECT_FALSE(fileExists()) << kind;
  }
}

TEST_F(Dialog, PastPeriodCorrectionKeyedToThatPeriod) {
  // The period before is shown: its own dates are in slot 0 now.
  setPeriod(ctx.calendar.periodTable[0][0], 95, 2, 21, 95, 3, 20);
  setPeriod(ctx.calendar.periodTable[0][1], 95, 3, 1, 95, 3, 31);
  // The second element is the charge of the period before, which the ratio divides by: (3000 +
  // 100) / 2000 = 155.0 %.
  ctx.totals.periodTelCharge = {3000, 2000};
  // A forecast is put on row 5 first, so that finding the row blank afterwards proves it was
  // erased and not merely left undrawn.
  PrintFormatted(ctx, 3, 5, test::kWordColour, "%s",
                 sjis("今月分予想                   5812 円").c_str());
  run("1 1 100 RET y", -1);
  EXPECT_EQ(file(), "95/02    TM     100 NOON\r\n");
  // The forecast row is blank for a past period; the ratio compares 3100 with 2000.
  EXPECT_TRUE(shows(ctx.screen.text, 3, 5, blanks(36)));
  EXPECT_TRUE(shows(ctx.screen.text, 3, 6, "前月比                      155.0 ％"));
  run("2 1 10 RET y", -1);
  EXPECT_EQ(file(),
            "95/02    TM     100 NOON\r\n"
            "95/03    FM      10 NIFTY-Serve\r\n");
}

TEST_F(Dialog, ALineNamesItsPeriodSoNoOtherReadsItAsItsOwn) {
  // The month a line is written with: the period's start month, but where two periods
  // start in one month (closing days 28-30) the earlier, moved to the 1st, is written
  // with the month before, in which no period starts.
  struct Case {
    const char* what;
    int first;
    AggregationPeriod period;
    const char* line;
  };
  // first is the closing day plus 1. With closing day 30 a period should start on the 31st; April
  // has none, so that period starts on 1 May, and 31 May starts another one. The earlier is
  // written as 95/04 to keep them apart. 29 February 1996 exists, so nothing moves there, and a
  // start day of 32 fits no month, so each period starts on a 1st of its own.
  const Case cases[] = {
      {"closing day 20", 21, {95, 3, 21, 95, 4, 20}, "95/03    TM     100 NOON\r\n"},
      {"closing day 30, 1 to 30 March", 31, {95, 3, 1, 95, 3, 30}, "95/02    TM     100 NOON\r\n"},
      {"closing day 30, from 31 March", 31, {95, 3, 31, 95, 4, 30}, "95/03    TM     100 NOON\r\n"},
      {"closing day 30, 1 to 30 May", 31, {95, 5, 1, 95, 5, 30}, "95/04    TM     100 NOON\r\n"},
      {"closing day 28, from 29 February",
       29,
       {96, 2, 29, 96, 3, 28},
       "96/02    TM     100 NOON\r\n"},
      {"closing day 31: no month holds two",
       32,
       {95, 4, 1, 95, 4, 30},
       "95/04    TM     100 NOON\r\n"},
      {"no closing day", 0, {95, 4, 0, 95, 5, -1}, "95/04    TM     100 NOON\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::filesystem::remove(dir.path() / "mibo.dat");
    // The main period, then net 2's own period with the same closing day.
    ctx.config.settings.periodStartDay = static_cast<std::int16_t>(c.first);
    ctx.calendar.periodTable[0][0] = c.period;
    run("1 1 100 RET y");
    EXPECT_EQ(file(), c.line);
    std::filesystem::remove(dir.path() / "mibo.dat");
    ctx.config.netTable[1].periodStartDay = static_cast<std::int16_t>(c.first);
    ctx.calendar.periodTable[0][2] = c.period;
    run("3 2 100 RET y");
    // The net's line differs from the telephone line in the kind and the name alone. TM and FP are
    // equally long, so the columns before the name stay in place.
    std::string line = c.line;
    line.replace(line.find("TM"), 2, "FP");
    line.replace(line.find("NOON"), 4, sjis("アスキーネット"));
    EXPECT_EQ(file(), line);
  }
}

TEST_F(Dialog, WritesWhereTheFileWasFound) {
  const std::string sub = (dir.path() / "bin").string() + "/";
  std::filesystem::create_directory(sub);
  ctx.search.dirs[0] = "";
  ctx.search.dirs[3] = sub;
  // An index from 0 up selects the entry of dirs that is put in front of the file name, which is
  // why sub ends in a slash.
  ctx.search.adjustmentDirIndex = 3;
  run("2 1 5 RET y");
  EXPECT_FALSE(fileExists());
  EXPECT_EQ(dir.read("bin/mibo.dat"), "95/04    FM       5 NIFTY-Serve\r\n");
  // Found in the current directory: the bare name, whatever the list holds.
  ctx.search.adjustmentDirIndex = -1;
  ctx.options.adjustFileName = "adj.dat";
  run("2 1 6 RET y");
  EXPECT_EQ(dir.read("adj.dat"), "95/04    FM       6 NIFTY-Serve\r\n");
  EXPECT_EQ(dir.read("bin/mibo.dat"), "95/04    FM       5 NIFTY-Serve\r\n");
}

TEST_F(Dialog, FirstCorrectionCreatesTheFileInTheCurrentDirectory) {
  ASSERT_FALSE(fileExists());
  // This directory does not exist. With the file found nowhere, the first search entry must not be
  // taken as the place to create it.
  ctx.search.dirs[0] = (dir.path() / "nowhere").string() + "/";
  ctx.search.adjustmentDirIndex = 11;
  run("4 2 300 RET y");
  EXPECT_EQ(file(), "95/03    FG     300 " + sjis("アスキーネット") + "\r\n");
  EXPECT_TRUE(shows(ctx.screen.text, 10, 20, "データを書き込みました"));
}

TEST_F(Dialog, FoundNowhereTheFileIsCreatedWhereTheConfigurationWasFound) {
  const std::string sub = (dir.path() / "conf").string() + "/";
  std::filesystem::create_directory(sub);
  ctx.search.dirs[3] = sub;
  ctx.search.adjustmentDirIndex = 11;
  // With no adjustment file found, configDirIndex decides the place, so the file goes to dirs[3]
  // and not to the current directory.
  ctx.search.configDirIndex = 3;
  run("2 1 5 RET y");
  EXPECT_FALSE(fileExists());
  EXPECT_EQ(dir.read("conf/mibo.dat"), "95/04    FM       5 NIFTY-Serve\r\n");
  // An absolute name is that file alone.
  const std::string absolute = (dir.path() / "abs.dat").string();
  ctx.options.adjustFileName = absolute;
  run("2 1 6 RET y");
  EXPECT_EQ(dir.read("abs.dat"), "95/04    FM       6 NIFTY-Serve\r\n");
  EXPECT_EQ(dir.read("conf/mibo.dat"), "95/04    FM       5 NIFTY-Serve\r\n");
}

TEST_F(Dialog, UnwritablePlaceSaysNotSavedAndKeepsTheChangeInMemory) {
  std::filesystem::create_directory(dir.path() / "mibo.dat");  // a directory in its place
  struct Case {
    std::string prefix;
    int index;
  };
  // Two ways for the write to fail: the prefix names a directory that does not exist and must not
  // be created, and the bare name is taken by a directory.
  const Case cases[] = {{(dir.path() / "missing").string() + "/", 0}, {"", -1}};
  // The correction stays in memory although saving fails, so the expected fee grows by 25 with
  // each case: 1200, 1225, 1250.
  std::int32_t fee = ctx.totals.netFee[0][0];
  for (const Case& c : cases) {
    ctx.search.dirs[0] = c.prefix;
    ctx.search.adjustmentDirIndex = c.index;
    run("2 1 25 RET y");
    fee += 25;
    EXPECT_EQ(ctx.totals.netFee[0][0], fee) << c.index;
    // The message is 20 columns wide and the question it replaces 22; the two blanks at its end
    // make sure the tail of the question is gone.
    EXPECT_TRUE(shows(ctx.screen.text, 10, 20, "保存できませんでした  ")) << c.index;
    EXPECT_EQ(ctx.screen.text.at(10, 20).colour, test::kWordColour);
    for (int row = 11; row <= 24; ++row) {
      EXPECT_EQ(test::rowText(ctx.screen, row).find("データを書き込みました"), std::string::npos);
    }
  }
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "missing"));
  EXPECT_TRUE(std::filesystem::is_directory(dir.path() / "mibo.dat"));
}

TEST_F(Dialog, ADeviceAsTheAdjustmentFileIsNotThereAndACorrectionIsNotSaved) {
  std::filesystem::create_symlink("/dev/zero", dir.path() / "zero.dat");
  // The link in the directory is tried as well as the devices themselves, since a check of the
  // name alone would take zero.dat for an ordinary file. /dev/full can be opened, but every write
  // to it fails.
  for (const std::string name : {"/dev/zero", "/dev/full", "zero.dat"}) {
    ctx.options.adjustFileName = name;
    // Read as missing, without hanging on the device's endless bytes.
    readAdjustmentFile(ctx);
    EXPECT_EQ(ctx.search.adjustmentDirIndex, 11) << name;
    run("2 1 25 RET y");
    EXPECT_TRUE(shows(ctx.screen.text, 10, 20, "保存できませんでした  ")) << name;
  }
}

// A fresh period with nothing in it, for reading the file back.
void clearTotals(Context& ctx) {
  // Clearing both the current and the previous charges leaves nothing of the dialog's own changes,
  // so what a later read adds must come from the file.
  ctx.totals.periodTelCharge = {0, 0};
  ctx.totals.nightCharge = 0;
  ctx.totals.midnightCharge = 0;
  ctx.totals.teleJawsCharge = 0;
  ctx.totals.netFee[0] = {0, 0};
  ctx.totals.netFee[1] = {0, 0};
  ctx.totals.netExtraInfoFee = {};
  ctx.totals.netSpecialDiscount = {};
}

TEST_F(Dialog, NextLoadingAppliesEveryKind) {
  run("1 3 300 RET y");
  run("2 2 -150 RET y");
  run("3 1 40000 RET y");
  run("4 2 80 RET y");
  clearTotals(ctx);
  // The second net gets its 400 back so that the line of -150 has something to come off: 400 - 150
  // = 250.
  ctx.totals.netFee[0] = {0, 400};
  readAdjustmentFile(ctx);
  // The index began at 11; -1 now says the file was found in the current directory under its bare
  // name.
  EXPECT_EQ(ctx.search.adjustmentDirIndex, -1);
  EXPECT_EQ(ctx.totals.periodTelCharge[0], 300);
  EXPECT_EQ(ctx.totals.nightCharge, 300);
  EXPECT_EQ(ctx.totals.teleJawsCharge, 300);
  EXPECT_EQ(ctx.totals.netFee[0][1], 250);
  EXPECT_EQ(ctx.totals.netExtraInfoFee[0], 40000);
  EXPECT_EQ(ctx.totals.netSpecialDiscount[1], 80);
}

TEST_F(Dialog, AppendedLineIsSeenAfterCtrlZOrAMissingLineEnd) {
  // The first content ends in Ctrl-Z, the DOS end-of-text mark, after which an appended line could
  // be taken as lying past the end. The second has no line end, so an appended line could run into
  // the old one.
  const char* existing[] = {"95/03    TM     100 NOON\r\n\x1a", "95/03    TM     100 NOON"};
  for (const char* content : existing) {
    dir.write("mibo.dat", content);
    ctx.search.adjustmentDirIndex = -1;
    clearTotals(ctx);
    run("1 2 50 RET y");
    EXPECT_TRUE(shows(ctx.screen.text, 10, 20, "データを書き込みました"));
    // The dialog has already added 50 to the totals in memory. Clearing them again makes 100 + 50
    // = 150 and the night charge of 50 come from the two lines read back.
    clearTotals(ctx);
    readAdjustmentFile(ctx);
    // Both lines apply: the old NOON line and the new NIGHT line.
    EXPECT_EQ(ctx.totals.periodTelCharge[0], 150) << content;
    EXPECT_EQ(ctx.totals.nightCharge, 50) << content;
  }
}

}  // namespace
}  // namespace mibo
