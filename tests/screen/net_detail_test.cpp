// The per-net detail report in both variants, the chooser that opens it, and the ratio
// display shared with the summary panel.
#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "platform/sjis.h"
#include "screen/screen.h"
#include "support/screen_colours.h"
#include "support/snapshot_keys.h"
#include "support/test_support.h"

namespace mibo {
namespace {

using test::SnapshotKeys;
using test::textAt;

// The value counts tenths, so 1291 prints as 129.1. The sign has to be settled for the whole
// value: -5 has a whole part of zero, which carries no sign of its own, yet must print as -0.5.
TEST(Ratio, ShownWithOneSignAndAWideningField) {
  struct Case {
    std::int32_t tenths;
    // Width of the whole part including its sign; the point and the single decimal come on top, so
    // width 5 gives seven characters. It is a minimum: 1234567 needs six places before the point
    // and gets them.
    int width;
    const char* text;
  };
  // INT32_MIN is here because its magnitude does not fit in 32 bits, so plain negation would
  // overflow. The last two rows use width 3, once padded and once overrun by -100.
  const Case cases[] = {
      {1291, 5, "  129.1"},           {0, 5, "    0.0"},
      {-125, 5, "  -12.5"},           {-5, 5, "   -0.5"},
      {327680, 5, "32768.0"},         {1234567, 5, "123456.7"},
      {INT32_MIN, 5, "-214748364.8"}, {5, 3, "  0.5"},
      {-1000, 3, "-100.0"},
  };
  for (const Case& c : cases) EXPECT_EQ(formatRatio(c.tenths, c.width), c.text) << c.tenths;
}

class NetDetail : public ::testing::Test {
 protected:
  NetDetail() {
    ctx.config.settings.wordColor = test::kWordColour;
    ctx.config.settings.specialParameter = test::kTotalColour;
    ctx.config.settings.windowTitleColor = test::kWindowTitleColour;
    // An empty script: tests that open the report directly need no key, and the chooser tests put
    // their own source in its place.
    ctx.keys = &noKeys;
    // Today 94/2/5 in the net's period 94/1/21 - 94/2/20: 16 of 31 days.
    ctx.calendar.todayYear = 94;
    ctx.calendar.todayMonth = 2;
    ctx.calendar.todayDay = 5;
  }
  // Appends a net and returns its entry for further settings. Target, minimum fee and rule kind
  // are left alone, so a test that needs them sets them afterwards.
  NetEntry& addNet(const std::string& title) {
    const auto n = static_cast<std::size_t>(ctx.config.netCount++);
    ctx.config.netTable[n].title = title;
    ctx.config.netTable[n].graphType = 1;
    ctx.config.netTable[n].graphMax = {100, 1000};
    // Period tables are indexed by net number from 1, while netTable and the totals count from 0.
    // The first index picks the period: 0 for the one reported, 1 for the one before. Both periods
    // set here are 31 days long.
    ctx.calendar.periodTable[0][n + 1] = {94, 1, 21, 94, 2, 20};
    ctx.calendar.periodTable[1][n + 1] = {93, 12, 21, 94, 1, 20};
    return ctx.config.netTable[n];
  }
  std::string at(int column, int row, int width) const {
    return textAt(ctx.screen, column, row, width);
  }
  std::string blank(int width) const { return std::string(static_cast<std::size_t>(width), ' '); }
  Context ctx;
  ScriptKeySource noKeys{{}};
};

// The forecast, not the fee so far, feeds both ratios while the period is running. Ratios are cut,
// not rounded: 7750 of 6000 is 129.16 and shows as 129.1. The daily average divides by the days
// elapsed, 320 / 16 = 20.
TEST_F(NetDetail, FeeVariantOfTheCurrentPeriod) {
  NetEntry& net = addNet("PC-VAN");
  net.target = 5000;
  net.feeMin = 500;
  ctx.totals.netFee[0][0] = 4000;
  ctx.totals.netFee[1][0] = 6000;
  ctx.totals.netRuleMinutes[0][0][0] = 320;
  ctx.totals.netExtraInfoFee[0] = 500;
  ctx.totals.netSpecialDiscount[0] = 200;
  ctx.totals.netDayMinutes[0][0][0] = 50;
  // The caption covers columns 42-54 and the graph's own title starts at 53, so columns 42-52 can
  // only be blank afterwards if the window was really cleared.
  PrintFormatted(ctx, 42, 2, test::kWordColour, "STALE CAPTION");
  DrawNetDetail(ctx, 0, 0);

  // "PC-VAN 課金データ" is 17 bytes: column 19 - 8.
  EXPECT_EQ(at(11, 12, 17), "PC-VAN 課金データ");
  EXPECT_EQ(ctx.screen.text.at(11, 12).colour, test::kWindowTitleColour);
  EXPECT_EQ(at(3, 13, 36), "集計期間  :   '94/ 1/21 ～ '94/ 2/20");
  EXPECT_EQ(at(3, 14, 36), "課金合計                     4000 円");
  EXPECT_EQ(ctx.screen.text.at(3, 14).colour, test::kTotalColour);
  // Forecast 4000 x 31 / 16 = 7750; 7750 of 6000 is 129.1 %, of 5000 155.0 %.
  EXPECT_EQ(at(3, 15, 36), "今月分予想                   7750 円");
  EXPECT_EQ(at(3, 16, 36), "前月比                      129.1 ％");
  EXPECT_EQ(at(3, 17, 36), "対目標金額比                155.0 ％");
  EXPECT_EQ(at(3, 18, 36), "課金対象時間                  320 分");
  EXPECT_EQ(at(3, 19, 36), "１日当たり平均                 20 分");
  EXPECT_EQ(at(1, 20, 40), blank(40));
  EXPECT_EQ(at(3, 21, 36), "追加情報料                    500 円");
  EXPECT_EQ(at(3, 22, 36), "各種特別割引                  200 円");
  // Taxable 4000 + 500 - 200 = 4300: tax 129, total 4429.
  EXPECT_EQ(at(3, 23, 36), "消費税                        129 円");
  EXPECT_EQ(at(3, 24, 36), "合計                         4429 円");
  EXPECT_EQ(ctx.screen.text.at(3, 24).colour, test::kTotalColour);
  EXPECT_EQ(ctx.screen.text.at(3, 23).colour, test::kWordColour);

  // The net's graph replaces whatever the graph window held.
  EXPECT_EQ(at(42, 2, 11), blank(11));
  EXPECT_EQ(at(53, 2, 15), "PC-VAN 通話時間");
  EXPECT_EQ(ctx.screen.graphics.get(330, 233), 9);
}

// Tax is 3 % with the fraction dropped, taken on fee plus extras less discount: 3300 gives 99. A
// discount above the fee (100 - 300) yields zero tax and zero total, not negative ones. The
// minimum only adds the mark: with a fee of 320 the tax is 9 and the total 329, both from 320 and
// not from 500. A fee equal to the minimum gets no mark.
TEST_F(NetDetail, MinimumMarkTaxAndTotal) {
  struct Case {
    std::int32_t fee, extra, discount;
    std::int16_t feeMin;
    const char* mark;  // columns 12-22 of row 14
    const char* tax;
    const char* total;
  };
  const Case cases[] = {
      {3000, 500, 200, 0, "           ", "    99", "  3399"},
      {100, 0, 300, 0, "           ", "     0", "     0"},
      {320, 0, 0, 500, "(min:\\ 500)", "     9", "   329"},
      {500, 0, 0, 500, "           ", "    15", "   515"},
  };
  addNet("NET");
  for (const Case& c : cases) {
    // A fresh screen for each case, so a mark drawn by an earlier one cannot satisfy or spoil the
    // next.
    ctx.screen = Screen{};
    ctx.config.netTable[0].feeMin = c.feeMin;
    ctx.totals.netFee[0][0] = c.fee;
    ctx.totals.netExtraInfoFee[0] = c.extra;
    ctx.totals.netSpecialDiscount[0] = c.discount;
    DrawNetDetail(ctx, 0, -1);
    EXPECT_EQ(at(12, 14, 11), c.mark) << c.fee;
    EXPECT_EQ(at(30, 23, 6), c.tax) << c.fee;
    EXPECT_EQ(at(30, 24, 6), c.total) << c.fee;
  }
  // The mark is in the highlight colour like the fee it qualifies.
  ctx.screen = Screen{};
  ctx.config.netTable[0].feeMin = 500;
  ctx.totals.netFee[0][0] = 320;
  DrawNetDetail(ctx, 0, -1);
  EXPECT_EQ(ctx.screen.text.at(12, 14).colour, test::kTotalColour);
  // The mark starts at column 12, which puts the currency sign at 17; it must be the single byte
  // 0x5C for the mark to keep its eleven columns.
  EXPECT_EQ(ctx.screen.text.at(17, 14).byte, 0x5C);
}

// Figures normally start at column 30 and grow to the right. Seven digits end at 36 and the unit
// at 39; nine digits would push the unit to column 41, so the figure moves one column left and the
// unit ends at 40.
TEST_F(NetDetail, FiguresOfNineSevenAndSixDigitsOneAfterAnother) {
  addNet("NET");
  struct Case {
    std::int32_t fee;
    std::string rows[3];  // columns 3-40 of rows 14, 23 and 24
  };
  const auto blanks = [](std::size_t n) { return std::string(n, ' '); };
  const Case cases[] = {
      // Tax 3 %: 3029996, total 104029895; the nine digits start at column 29.
      {100999899,
       {"課金合計" + blanks(18) + "100999899 円", "消費税" + blanks(21) + "3029996 円 ",
        "合計" + blanks(22) + "104029895 円"}},
      {1000469,
       {"課金合計" + blanks(19) + "1000469 円 ", "消費税" + blanks(21) + " 30014 円  ",
        "合計" + blanks(23) + "1030483 円 "}},
      {123456,
       {"課金合計" + blanks(19) + "123456 円  ", "消費税" + blanks(21) + "  3703 円  ",
        "合計" + blanks(23) + "127159 円  "}},
  };
  const int rows[] = {14, 23, 24};
  // The screen is deliberately kept between cases and the fees shrink, so the trailing blanks in
  // the expected rows also prove that digits of the longer figure before are gone.
  for (const Case& c : cases) {
    ctx.totals.netFee[0][0] = c.fee;
    DrawNetDetail(ctx, 0, -1);
    for (std::size_t i = 0; i < std::size(rows); ++i) {
      EXPECT_EQ(at(3, rows[i], 38), c.rows[i]) << c.fee << ", row " << rows[i];
    }
  }
}

// With -1 the period counts as finished: there is no forecast, and the target ratio uses the fee
// itself, 1500 of 2000. A previous fee of zero leaves row 16 blank instead of dividing by it.
TEST_F(NetDetail, PastPeriodShowsNoForecastAndComparesTheTotals) {
  NetEntry& net = addNet("NET");
  net.target = 2000;
  ctx.totals.netFee[0][0] = 1500;
  ctx.totals.netFee[1][0] = 0;  // nothing before: no previous-period ratio
  ctx.totals.netRuleMinutes[0][0][0] = 62;
  DrawNetDetail(ctx, 0, -1);
  EXPECT_EQ(at(1, 15, 40), blank(40));
  EXPECT_EQ(at(1, 16, 40), blank(40));
  EXPECT_EQ(at(3, 17, 36), "対目標金額比                 75.0 ％");
  // Over all 31 days: 62 / 31 = 2 minutes a day.
  EXPECT_EQ(at(3, 19, 36), "１日当たり平均                  2 分");
}

// MinuteTiers makes the report forecast and compare minutes instead of fees, and moves the rows
// accordingly. The fees are set as well, so a ratio taken from them by mistake would not come out
// at 155.0.
TEST_F(NetDetail, MinutesVariantOfTheCurrentPeriod) {
  NetEntry& net = addNet("TIERS");
  net.ruleKind = RuleKind::MinuteTiers;
  net.target = 2000;
  ctx.totals.netFee[0][0] = 1500;
  ctx.totals.netFee[1][0] = 3000;
  ctx.totals.netRuleMinutes[0][0][0] = 160;
  ctx.totals.netRuleMinutes[1][0][0] = 200;
  DrawNetDetail(ctx, 0, 0);
  // No target ratio in the running period.
  EXPECT_EQ(at(1, 15, 40), blank(40));
  EXPECT_EQ(at(3, 16, 36), "課金対象時間                  160 分");
  // 31 x 160 / 16 = 310 minutes forecast, 155.0 % of the 200 minutes before.
  EXPECT_EQ(at(3, 17, 36), "今月分予想                    310 分");
  EXPECT_EQ(at(3, 18, 36), "前月比                      155.0 ％");
  EXPECT_EQ(at(3, 19, 36), "１日当たり平均                 10 分");
  EXPECT_EQ(at(3, 14, 36), "課金合計                     1500 円");
}

// Once the period is over the target ratio appears, and it is still based on fees: 1500 of 2000.
// The average runs over the full period, 93 / 31 = 3.
TEST_F(NetDetail, MinutesVariantOfAPastPeriodShowsTheTargetRatioOnly) {
  NetEntry& net = addNet("TIERS");
  net.ruleKind = RuleKind::MinuteTiers;
  net.target = 2000;
  ctx.totals.netFee[0][0] = 1500;
  ctx.totals.netRuleMinutes[0][0][0] = 93;
  DrawNetDetail(ctx, 0, -1);
  EXPECT_EQ(at(3, 15, 36), "対目標金額比                 75.0 ％");
  EXPECT_EQ(at(3, 16, 36), "課金対象時間                   93 分");
  EXPECT_EQ(at(1, 17, 40), blank(40));
  EXPECT_EQ(at(1, 18, 40), blank(40));
  EXPECT_EQ(at(3, 19, 36), "１日当たり平均                  3 分");
}

// 1000 of -8000 is -125 tenths. Whole part and decimal are both negative when split, but only one
// sign may be printed.
TEST_F(NetDetail, NegativeTargetGivesASingleMinusSign) {
  NetEntry& net = addNet("NET");
  net.target = -8000;
  ctx.totals.netFee[0][0] = 1000;
  DrawNetDetail(ctx, 0, -1);
  EXPECT_EQ(at(3, 17, 36), "対目標金額比                -12.5 ％");
}

TEST_F(NetDetail, LongTitlesAreCutAndNeverStartLeftOfColumnOne) {
  struct Case {
    std::size_t titleBytes;
    std::size_t shownBytes;  // of the title
    int column;
  };
  // The suffix takes 11 columns and the heading starts at 19 less half its width, so 20 bytes give
  // 31 columns and a start at 4. From 27 bytes on that would fall below 1 and is held there; 29
  // bytes fill the 40 columns exactly, and longer titles are cut to that.
  const Case cases[] = {{26, 26, 1}, {27, 27, 1}, {29, 29, 1},
                        {39, 29, 1}, {6, 6, 11},  {20, 20, 4}};
  addNet("");
  for (const Case& c : cases) {
    ctx.screen = Screen{};
    ctx.config.netTable[0].title = std::string(c.titleBytes, 'T');
    DrawNetDetail(ctx, 0, -1);
    const std::string expected = std::string(c.shownBytes, 'T') + " 課金データ";
    EXPECT_EQ(at(c.column, 12, test::columnsOf(expected)), expected) << c.titleBytes;
    if (c.column > 1) {
      EXPECT_EQ(at(c.column - 1, 12, 1), " ") << c.titleBytes;
    }
    EXPECT_EQ(at(41, 12, 1), " ") << c.titleBytes;
  }
}

// A folded net keeps its number: its row stays empty, the later nets are not renumbered and the
// range still reads 1-3.
TEST_F(NetDetail, ChooserSkipsAFoldedNet) {
  addNet("NET-A");
  addNet("NET-A");
  addNet("NET-C");
  ctx.totals.netMerged[1] = 1;
  ctx.totals.netFee[0][2] = 777;
  // Three keys must be passed over before 3 is taken: 2 is the folded net, x is no digit and 4 is
  // beyond the last net.
  SnapshotKeys keys(ctx.screen, test::scriptKeys("2 x 4 3"));
  ctx.keys = &keys;
  EXPECT_EQ(ChooseDetailNet(ctx, -1), 3);
  EXPECT_EQ(keys.consumed(), 4u);

  const Screen& chooser = keys.seen[0];
  EXPECT_EQ(textAt(chooser, 10, 12, 18), "ネット別課金データ");
  EXPECT_EQ(chooser.text.at(10, 12).colour, test::kWindowTitleColour);
  EXPECT_EQ(textAt(chooser, 3, 13, 34), "データを見たいネットを選んで下さい");
  EXPECT_EQ(textAt(chooser, 25, 14, 5), "(1-3)");
  EXPECT_EQ(textAt(chooser, 3, 15, 22), "1:NET-A" + blank(15));
  EXPECT_EQ(textAt(chooser, 1, 16, 40), blank(40));
  EXPECT_EQ(textAt(chooser, 3, 17, 22), "3:NET-C" + blank(15));
  // The chosen net's report replaced the chooser.
  EXPECT_EQ(at(11, 12, 16), "NET-C 課金データ");
  EXPECT_EQ(at(30, 14, 6), "   777");
  // The chooser had its third entry on this row, and the report has no target ratio to put there,
  // so a blank row shows that the chooser was cleared.
  EXPECT_EQ(at(1, 17, 40), blank(40));
}

// One key picks a net, so 0 stands for 10. The tenth entry lands on row 24, where three columns of
// number leave 35 for the title; the report heading then cuts the same title to 29.
TEST_F(NetDetail, ChooserWithTenNetsTakesZeroForTheTenth) {
  for (int i = 1; i <= 10; ++i) addNet("NET" + std::to_string(i));
  // The longest title is cut so that "10:" and the title end by column 40.
  ctx.config.netTable[9].title = std::string(39, 'Z');
  SnapshotKeys keys(ctx.screen, test::scriptKeys("0"));
  ctx.keys = &keys;
  EXPECT_EQ(ChooseDetailNet(ctx, -1), 10);
  const Screen& chooser = keys.seen[0];
  EXPECT_EQ(textAt(chooser, 25, 14, 6), "(1-10)");
  EXPECT_EQ(textAt(chooser, 3, 15, 22), "1:NET1" + blank(16));
  EXPECT_EQ(textAt(chooser, 3, 23, 22), "9:NET9" + blank(16));
  EXPECT_EQ(textAt(chooser, 3, 24, 38), "10:" + std::string(35, 'Z'));
  EXPECT_EQ(textAt(chooser, 41, 24, 1), " ");
  EXPECT_EQ(at(1, 12, 40), std::string(29, 'Z') + " 課金データ");
}

// With nine nets 0 names nothing and is passed over, so both keys are consumed before the report
// opens.
TEST_F(NetDetail, ChooserWithNineNetsIgnoresZero) {
  for (int i = 1; i <= 9; ++i) addNet("NET" + std::to_string(i));
  SnapshotKeys keys(ctx.screen, test::scriptKeys("0 9"));
  ctx.keys = &keys;
  EXPECT_EQ(ChooseDetailNet(ctx, -1), 9);
  EXPECT_EQ(keys.consumed(), 2u);
  EXPECT_EQ(textAt(keys.seen[0], 25, 14, 5), "(1-9)");
  EXPECT_EQ(at(12, 12, 15), "NET9 課金データ");
}

}  // namespace
}  // namespace mibo
