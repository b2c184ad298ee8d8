// Corrections through the whole program: the E key, the dialog, the pause, the redrawn
// view and the next loading of the period, with scripted keys and a fixed date.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>

#include "app/app.h"
#include "platform/sjis.h"
#include "support/watching_keys.h"

namespace mibo {
namespace {

using test::blanks;
using test::shows;
using test::WatchingKeys;

// One log line of the layout @TERM(1,10,19,28,35,0,0,20,/-).
std::string callLine(const char* date, const char* time, const char* duration, int charge) {
  char text[80];
  std::snprintf(text, sizeof text, "%s %s %s %6d NIFTY\n", date, time, duration, charge);
  return text;
}

// Periods start on the 21st; today is 5 April 1995, so the shown period is 95/03/21 to
// 95/04/20. Its calls: 1000 yen at noon and 500 yen in the evening of a weekday (NOON
// 1000, NIGHT 500). The period before has 200 yen, the one before that 400 yen.
class CorrectionLoop : public ::testing::Test {
 protected:
  CorrectionLoop() : cwd_(dir.path()), clock_(CivilDate{1995, 4, 5}, 10 * 3600) {
    dir.writeSjis("mibo.cfg",
                  "#C_DAY\n20\n#WORDCOLOR\n7\n#SPECIALPARAMETER\n6\n#WINDOWTITLECOLOR\n5\n"
                  "#GRAPHMAX\n5000\n#GRAPHMX2\n600\n#GRAPHTYPE\n1\n"
                  "@TERM(1,10,19,28,35,0,0,20,/-)\nterm.log\n");
    dir.writeSjis("mibo.bil", "#START\nTITLE:NIFTY-Serve\nNAME1:NIFTY\nFEE0:10/1\nC_DAY:\n#END\n");
    dir.writeSjis("term.log", callLine("95/01/25", "10:00:00", "00:05:00", 400) +
                                  callLine("95/02/22", "10:00:00", "00:05:00", 200) +
                                  callLine("95/03/22", "20:00:00", "00:30:00", 500) +
                                  callLine("95/03/23", "10:00:00", "00:10:00", 1000));
    ctx = std::make_unique<Context>();
  }

  // Runs the program with a key script to its end.
  void run(const std::string& script) {
    keys = std::make_unique<WatchingKeys>(*ctx, script);
    ctx->keys = keys.get();
    ctx->clock = &clock_;
    runProgram(*ctx, {(dir.path() / "mibo").string()});
    EXPECT_EQ(keys->consumed(), keys->size()) << script;
  }

  std::string file() const { return dir.read("mibo.dat"); }

  test::TempDir dir;
  test::ScopedCwd cwd_;
  test::FakeClock clock_;
  std::unique_ptr<Context> ctx;
  std::unique_ptr<WatchingKeys> keys;
};

TEST_F(CorrectionLoop, NightCorrectionShownAtOnceAndKeptByTheNextLoading) {
  run("e 1 2 -600 RET -500 RET y ROLLDOWN ROLLUP q");
  const auto& seen = keys->seen;
  ASSERT_EQ(seen.size(), 17u);
  EXPECT_TRUE(shows(seen[0], 30, 4, "  1500 円"));
  EXPECT_TRUE(shows(seen[0], 31, 9, " 33.3 ％"));
  EXPECT_TRUE(shows(seen[3], 3, 16, "該当時間帯合計    500 円"));
  EXPECT_TRUE(shows(seen[8], 6, 19, "指定できる範囲を超えています"));
  EXPECT_TRUE(shows(seen[13], 10, 20, "よろしいですか？ (Y/N)"));
  // During the pause: the success and the new figures.
  ASSERT_FALSE(keys->presented.empty());
  const TextPlane& pause = keys->presented.back();
  EXPECT_TRUE(shows(pause, 10, 20, "データを書き込みました"));
  EXPECT_TRUE(shows(pause, 30, 4, "  1000 円"));
  EXPECT_TRUE(shows(pause, 31, 9, "  0.0 ％"));
  // After the pause the per-net list is back as it stood before the dialog.
  for (int row = 11; row <= 24; ++row) {
    EXPECT_EQ(test::seenAt(seen[14], 1, row, 40), test::seenAt(seen[0], 1, row, 40)) << row;
  }
  EXPECT_EQ(file(), "95/03    TM    -500 NIGHT\r\n");
  // A period step and back reads the line again: the same figures as in memory.
  const Totals& corrected = keys->seenTotals[14];
  const Totals& reloaded = keys->seenTotals[16];
  EXPECT_EQ(corrected.periodTelCharge[0], 1000);
  EXPECT_EQ(corrected.nightCharge, 0);
  EXPECT_EQ(reloaded.periodTelCharge[0], 1000);
  EXPECT_EQ(reloaded.nightCharge, 0);
  EXPECT_EQ(reloaded.teleJawsCharge, 0);
  EXPECT_TRUE(shows(ctx->screenAtEnd.text, 30, 4, "  1000 円"));
}

TEST_F(CorrectionLoop, CorrectionOfThePeriodBefore) {
  run("ROLLDOWN e 1 1 100 RET y ROLLUP ROLLDOWN q");
  const auto& seen = keys->seen;
  ASSERT_EQ(seen.size(), 12u);
  // 95/02/21-95/03/20 is shown, compared with 400 yen of the period before it.
  EXPECT_TRUE(shows(seen[1], 30, 4, "   200 円"));
  EXPECT_TRUE(shows(seen[1], 3, 6, "前月比                       50.0 ％"));
  const TextPlane& pause = keys->presented.back();
  EXPECT_TRUE(shows(pause, 30, 4, "   300 円"));
  EXPECT_TRUE(shows(pause, 3, 5, blanks(36)));
  EXPECT_TRUE(shows(pause, 3, 6, "前月比                       75.0 ％"));
  EXPECT_TRUE(shows(pause, 10, 20, "データを書き込みました"));
  EXPECT_EQ(file(), "95/02    TM     100 NOON\r\n");
  // Back in the current period the line counts for the period before: 2906 / 300.
  EXPECT_EQ(keys->seenTotals[10].periodTelCharge[0], 1500);
  EXPECT_EQ(keys->seenTotals[10].periodTelCharge[1], 300);
  EXPECT_TRUE(shows(seen[10], 3, 6, "前月比                      968.6 ％"));
  EXPECT_EQ(keys->seenTotals[11].periodTelCharge[0], 300);
  EXPECT_TRUE(shows(ctx->screenAtEnd.text, 30, 4, "   300 円"));
}

TEST_F(CorrectionLoop, FirstCorrectionsCreateTheFileAndEveryKindIsReadBack) {
  ASSERT_FALSE(std::filesystem::exists(dir.path() / "mibo.dat"));
  run("e 2 1 300 RET y e 3 1 40000 RET y e 4 1 80 RET y e 1 3 200 RET y ROLLDOWN ROLLUP q");
  ASSERT_EQ(keys->seen.size(), 36u);
  EXPECT_EQ(file(),
            "95/03    FM     300 NIFTY-Serve\r\n"
            "95/03    FP   40000 NIFTY-Serve\r\n"
            "95/03    FG      80 NIFTY-Serve\r\n"
            "95/03    TM     200 NIGHTJAWS\r\n");
  const Totals& before = keys->seenTotals[0];
  const Totals& corrected = keys->seenTotals[33];
  const Totals& reloaded = keys->seenTotals[35];
  EXPECT_EQ(corrected.netFee[0][0], before.netFee[0][0] + 300);
  EXPECT_EQ(corrected.netExtraInfoFee[0], 40000);
  EXPECT_EQ(corrected.netSpecialDiscount[0], 80);
  EXPECT_EQ(corrected.periodTelCharge[0], 1700);
  EXPECT_EQ(corrected.nightCharge, 700);
  EXPECT_EQ(corrected.teleJawsCharge, 200);
  EXPECT_EQ(reloaded.netFee[0][0], corrected.netFee[0][0]);
  EXPECT_EQ(reloaded.netExtraInfoFee[0], corrected.netExtraInfoFee[0]);
  EXPECT_EQ(reloaded.netSpecialDiscount[0], corrected.netSpecialDiscount[0]);
  EXPECT_EQ(reloaded.periodTelCharge[0], corrected.periodTelCharge[0]);
  EXPECT_EQ(reloaded.nightCharge, corrected.nightCharge);
  EXPECT_EQ(reloaded.teleJawsCharge, corrected.teleJawsCharge);
}

TEST_F(CorrectionLoop, AFeeCorrectionStaysWithItsNetWhenAnotherTitleBeginsItsTitle) {
  // Both nets bill NIFTY's calls of the shown period, 30 and 10 minutes, at 10 yen a minute
  // begun: 31 + 11 minutes, 420 yen each.
  dir.writeSjis("mibo.bil",
                "#START\nTITLE:NET\nNAME1:NIFTY\nFEE0:10/1\nC_DAY:\n#END\n"
                "#START\nTITLE:NET2\nNAME1:NIFTY\nFEE0:10/1\nC_DAY:\n#END\n");
  run("e 2 2 500 RET y ROLLDOWN ROLLUP q");
  EXPECT_EQ(file(), "95/03    FM     500 NET2\r\n");
  const auto& seen = keys->seen;
  const Totals& corrected = keys->seenTotals[seen.size() - 3];
  const Totals& reloaded = keys->seenTotals.back();
  EXPECT_EQ(corrected.netFee[0][0], 420);
  EXPECT_EQ(corrected.netFee[0][1], 920);
  EXPECT_EQ(reloaded.netFee[0][0], 420);
  EXPECT_EQ(reloaded.netFee[0][1], 920);
  EXPECT_TRUE(shows(ctx->screenAtEnd.text, 2, 13, "NET                    420円"));
  EXPECT_TRUE(shows(ctx->screenAtEnd.text, 2, 15, "NET2                   920円"));
}

TEST_F(CorrectionLoop, HelpIsShownAgainAfterTheDialog) {
  run("h e ESC q");
  EXPECT_TRUE(shows(keys->presented.back(), 10, 20, "中止しました"));
  const TextPlane& after = keys->seen[3];
  EXPECT_TRUE(shows(after, 12, 12, "     ヘルプ   "));
  EXPECT_TRUE(shows(after, 6, 20, "[M] ネット別課金詳細データ表示"));
  EXPECT_TRUE(shows(after, 6, 21, "[E] 各種データ修正"));
  EXPECT_EQ(ctx->view.viewMode, ViewMode::Help);
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "mibo.dat"));
}

TEST_F(CorrectionLoop, WithoutNetsTheLowerWindowStaysEmpty) {
  std::filesystem::remove(dir.path() / "mibo.bil");
  run("e 3 q");
  EXPECT_TRUE(shows(keys->presented.back(), 10, 20, "修正するネットがありません"));
  for (int row = 11; row <= 24; ++row) EXPECT_TRUE(shows(keys->seen[2], 1, row, blanks(40)));
  EXPECT_EQ(ctx->view.viewMode, ViewMode::None);
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "mibo.dat"));
}

}  // namespace
}  // namespace mibo
