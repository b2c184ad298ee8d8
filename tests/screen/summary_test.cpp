// The basic-data window's figures, the forecast lines and the day counts they rest on.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/display.h"
#include "screen/screen.h"
#include "support/periods.h"
#include "support/screen_colours.h"
#include "support/test_support.h"

namespace mibo {
namespace {

using test::textAt;

using test::period;

class SummaryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ctx.config.settings.wordColor = test::kWordColour;
    ctx.config.settings.specialParameter = test::kTotalColour;
  }
  void today(int year, int month, int day) {
    ctx.calendar.todayYear = static_cast<std::int16_t>(year);
    ctx.calendar.todayMonth = static_cast<std::int16_t>(month);
    ctx.calendar.todayDay = static_cast<std::int16_t>(day);
  }
  // Covers columns 1-40 of a row with a marker.
  void mark(int row) {
    for (int column = 1; column <= 40; ++column) ctx.screen.text.at(column, row) = {'x', 1};
  }
  std::string row(int r) { return textAt(ctx.screen, 1, r, 40); }

  std::unique_ptr<Context> owned = std::make_unique<Context>();
  Context& ctx = *owned;
};

TEST_F(SummaryTest, PeriodLineShowsTheShownPeriodsDates) {
  ctx.calendar.periodTable[0][0] = period(94, 2, 21, 94, 3, 20);
  ctx.calendar.periodTable[1][0] = period(94, 1, 21, 94, 2, 20);
  DrawPeriodLine(ctx);
  const std::string line = "集計期間  :   '94/ 2/21 ～ '94/ 3/20";
  EXPECT_EQ(textAt(ctx.screen, 3, 3, test::columnsOf(line)), line);
  EXPECT_EQ(ctx.screen.text.at(3, 3).colour, test::kWordColour);
}

TEST_F(SummaryTest, PeriodValuesFillTheLabelsBlanks) {
  ctx.totals.periodTelCharge[0] = 4000;
  ctx.totals.periodSeconds[0] = 3725;
  ctx.totals.nightCharge = 1000;    // 250 tenths
  ctx.totals.midnightCharge = 333;  // 83.25 -> 83 tenths
  DrawPeriodValues(ctx);
  EXPECT_EQ(textAt(ctx.screen, 30, 4, 9), "  4000 円");
  EXPECT_EQ(ctx.screen.text.at(30, 4).colour, test::kTotalColour);
  EXPECT_EQ(ctx.screen.text.at(38, 4).colour, test::kTotalColour);
  EXPECT_EQ(textAt(ctx.screen, 25, 8, 14), " 1時間 2分 5秒");
  EXPECT_EQ(ctx.screen.text.at(25, 8).colour, test::kWordColour);
  EXPECT_EQ(textAt(ctx.screen, 31, 9, 8), " 25.0 ％");
  EXPECT_EQ(textAt(ctx.screen, 31, 10, 8), "  8.3 ％");
  EXPECT_EQ(ctx.screen.text.at(31, 10).colour, test::kWordColour);
}

TEST_F(SummaryTest, PeriodValuesWithoutChargesShowFixedZeroShares) {
  ctx.totals.nightCharge = 0;
  mark(9);
  mark(10);
  DrawPeriodValues(ctx);
  EXPECT_EQ(textAt(ctx.screen, 30, 4, 9), "     0 円");
  EXPECT_EQ(textAt(ctx.screen, 25, 8, 14), " 0時間 0分 0秒");
  EXPECT_EQ(textAt(ctx.screen, 31, 9, 10), "  0.0 ％  ");
  EXPECT_EQ(textAt(ctx.screen, 31, 10, 10), "  0.0 ％  ");
  EXPECT_EQ(textAt(ctx.screen, 1, 9, 30), std::string(30, 'x'));
}

TEST_F(SummaryTest, LongConnectionTimeAndNegativeShareKeepTheirForm) {
  ctx.totals.periodTelCharge[0] = 4000;
  ctx.totals.periodSeconds[0] = 100 * 3600 + 61;
  ctx.totals.nightCharge = -20;      // a correction below the band's calls: -5 tenths
  ctx.totals.midnightCharge = -500;  // -125 tenths
  DrawPeriodValues(ctx);
  // A hundred hours take three digits and run one column past the label.
  EXPECT_EQ(textAt(ctx.screen, 25, 8, 15), "100時間 1分 1秒");
  EXPECT_EQ(textAt(ctx.screen, 31, 9, 8), " -0.5 ％");
  EXPECT_EQ(textAt(ctx.screen, 31, 10, 8), "-12.5 ％");
}

TEST_F(SummaryTest, ATimeWithTwoDigitHoursAfterOneWithThreeLeavesNoStrayLetter) {
  // Columns 25 on of row 8 as shown.
  const auto shown = [&](std::size_t bytes) {
    return displayRowUtf8(ctx.screen.text, 8).substr(24, bytes);
  };
  const std::string longer = "113時間46分43秒 ";
  ctx.totals.periodSeconds[0] = 113 * 3600 + 46 * 60 + 43;
  DrawPeriodValues(ctx);
  EXPECT_EQ(shown(longer.size()), longer);
  const std::string shorter = "16時間14分 9秒  ";
  ctx.totals.periodSeconds[0] = 16 * 3600 + 14 * 60 + 9;
  DrawPeriodValues(ctx);
  // Column 39 still holds the trail byte of the old 秒 (62, a 'b' on its own).
  EXPECT_EQ(ctx.screen.text.at(39, 8).byte, 0x62);
  EXPECT_EQ(shown(shorter.size()), shorter);
}

class ForecastTest : public SummaryTest {
 protected:
  void SetUp() override {
    SummaryTest::SetUp();
    ctx.calendar.periodTable[0][0] = period(94, 1, 21, 94, 2, 20);
    today(94, 2, 5);
    ctx.totals.periodTelCharge[0] = 4000;
    ctx.totals.periodTelCharge[1] = 6000;
    for (int r = 5; r <= 7; ++r) mark(r);
  }
};

TEST_F(ForecastTest, CurrentPeriodForecastAndRatioToThePreviousPeriod) {
  DrawForecastLines(ctx, 0);
  // E 16, P 31: 4000 x 31 / 16 = 7750; 7750 x 1000 / 6000 = 1291 tenths.
  EXPECT_EQ(textAt(ctx.screen, 3, 5, 36), "今月分予想                   7750 円");
  EXPECT_EQ(textAt(ctx.screen, 3, 6, 36), "前月比                      129.1 ％");
  EXPECT_EQ(ctx.screen.text.at(3, 6).colour, test::kWordColour);
  // Without #FEETARGET row 7 is not touched at all.
  EXPECT_EQ(row(7), std::string(40, 'x'));
}

TEST_F(ForecastTest, TargetRatioUsesTheForecast) {
  ctx.config.settings.feeTarget = 10000;
  DrawForecastLines(ctx, 0);
  EXPECT_EQ(textAt(ctx.screen, 3, 7, 36), "対目標金額率                 77.5 ％");
  EXPECT_EQ(ctx.screen.text.at(3, 7).colour, test::kWordColour);
}

TEST_F(ForecastTest, PastPeriodBlanksTheForecastAndComparesTheTotals) {
  ctx.config.settings.feeTarget = 150000;  // above 16 bits: 4000 / 150000 = 26 tenths
  DrawForecastLines(ctx, -1);
  // Blank from column 3 to 40, where a wide figure may have reached.
  EXPECT_EQ(row(5), "xx" + std::string(38, ' '));
  EXPECT_EQ(textAt(ctx.screen, 3, 6, 36), "前月比                       66.6 ％");
  EXPECT_EQ(textAt(ctx.screen, 3, 7, 36), "対目標金額率                  2.6 ％");
}

TEST_F(ForecastTest, NoPreviousChargesBlankTheRatioRow) {
  ctx.totals.periodTelCharge[1] = 0;
  DrawForecastLines(ctx, 0);
  EXPECT_EQ(row(6), "xx" + std::string(38, ' '));
  EXPECT_EQ(textAt(ctx.screen, 3, 5, 36), "今月分予想                   7750 円");
}

TEST_F(ForecastTest, RatiosBeyondFiveDigitsWidenAndNegativesShowOneSign) {
  struct Case {
    std::int32_t previous, target;
    const char* ratioRow;
    const char* targetRow;
  };
  const std::vector<Case> cases = {
      // 7750 x 1000 / 1 = 7750000 tenths: the field widens instead of wrapping; from its
      // column 29 it still ends by column 40, so it stays there (％ at 38-39).
      {1, -62000, "前月比                    775000.0 ％ ",
       "対目標金額率                -12.5 ％  "},
      {3, -1550000, "前月比                    258333.3 ％ ",
       "対目標金額率                 -0.5 ％  "},
  };
  for (const Case& c : cases) {
    ctx.totals.periodTelCharge[1] = c.previous;
    ctx.config.settings.feeTarget = c.target;
    DrawForecastLines(ctx, 0);
    EXPECT_EQ(textAt(ctx.screen, 3, 6, 38), c.ratioRow);
    EXPECT_EQ(textAt(ctx.screen, 3, 7, 38), c.targetRow);
  }
}

TEST_F(ForecastTest, FiguresOfNineSevenAndSixDigitsOneAfterAnother) {
  // Today is the period's last day, so the forecast is the total; the period before and
  // the target are 1000 yen, so both ratios are the total in tenths of a percent.
  today(94, 2, 20);
  ctx.totals.periodTelCharge[1] = 1000;
  ctx.config.settings.feeTarget = 1000;
  struct Case {
    std::int32_t total;
    std::string rows[4];  // columns 3-40 of rows 4 to 7
  };
  const std::string b(40, ' ');
  const auto blanks = [&b](std::size_t n) { return b.substr(0, n); };
  const Case cases[] = {
      // "%6ld 円" at column 30 would end in column 41: one column left, 29-40.
      {100999899,
       {"合計" + blanks(22) + "100999899 円", "今月分予想" + blanks(16) + "100999899 円",
        "前月比" + blanks(19) + "10099989.9 ％", "対目標金額率" + blanks(13) + "10099989.9 ％"}},
      // Seven digits fit at column 30 (円 at 38-39); what the nine left at 29 and 40 goes.
      {1000469,
       {"合計" + blanks(23) + "1000469 円 ", "今月分予想" + blanks(17) + "1000469 円 ",
        "前月比" + blanks(20) + "100046.9 ％ ", "対目標金額率" + blanks(14) + "100046.9 ％ "}},
      // Six digits as the labels have it: 円 at 37-38 over the label's own.
      {123456,
       {"合計" + blanks(23) + "123456 円  ", "今月分予想" + blanks(17) + "123456 円  ",
        "前月比" + blanks(20) + "12345.6 ％  ", "対目標金額率" + blanks(14) + "12345.6 ％  "}},
  };
  DrawTitleScreen(ctx);
  for (const Case& c : cases) {
    ctx.totals.periodTelCharge[0] = c.total;
    DrawPeriodValues(ctx);
    DrawForecastLines(ctx, 0);
    for (int row = 4; row <= 7; ++row) {
      EXPECT_EQ(textAt(ctx.screen, 3, row, 38), c.rows[row - 4]) << c.total << ", row " << row;
      // Nothing of a figure reaches the graph window.
      EXPECT_EQ(textAt(ctx.screen, 41, row, 1), " ") << c.total << ", row " << row;
    }
    EXPECT_EQ(ctx.screen.text.at(30, 4).colour, test::kTotalColour);
    EXPECT_EQ(ctx.screen.text.at(40, 4).colour,
              c.total > 99999999 ? test::kTotalColour : test::kWordColour);
  }
}

TEST_F(ForecastTest, AWideForecastAndRatioLeaveNothingWhenTheirRowsAreBlanked) {
  today(94, 2, 20);
  ctx.totals.periodTelCharge[0] = 100999899;
  ctx.totals.periodTelCharge[1] = 1000;
  DrawForecastLines(ctx, 0);  // 円 and ％ at columns 39-40
  ASSERT_EQ(textAt(ctx.screen, 39, 5, 2), "円");
  ASSERT_EQ(textAt(ctx.screen, 39, 6, 2), "％");
  // An earlier period without a period before it: both rows go, up to column 40.
  ctx.totals.periodTelCharge[1] = 0;
  DrawForecastLines(ctx, -1);
  EXPECT_EQ(row(5), "xx" + std::string(38, ' '));
  EXPECT_EQ(row(6), "xx" + std::string(38, ' '));
}

TEST_F(ForecastTest, ClosingDayZeroNeverDividesByZero) {
  // Calendar months with the end shown as day 0: February 1996 has 29 days.
  ctx.calendar.periodTable[0][0] = period(96, 2, 1, 96, 3, 0);
  today(96, 2, 10);
  ctx.totals.periodTelCharge[0] = 1000;
  ctx.totals.periodTelCharge[1] = 1450;
  DrawForecastLines(ctx, 0);
  // 1000 x 29 / 10 = 2900; 2900 x 1000 / 1450 = 2000 tenths.
  EXPECT_EQ(textAt(ctx.screen, 3, 5, 36), "今月分予想                   2900 円");
  EXPECT_EQ(textAt(ctx.screen, 3, 6, 36), "前月比                      200.0 ％");
  // The same period once it is over: the forecast is the total itself.
  DrawForecastLines(ctx, -1);
  EXPECT_EQ(textAt(ctx.screen, 3, 6, 36), "前月比                       68.9 ％");
}

}  // namespace
}  // namespace mibo
