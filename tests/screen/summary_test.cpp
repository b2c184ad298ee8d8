// The basic-data window's figures, the forecast lines and the day counts they rest on.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/display.h"
#include "screen/screen.h"
#include "support/test_support.h"

namespace mibo {
namespace {

using test::textAt;

constexpr int kWord = 7;
constexpr int kSpecial = 6;

AggregationPeriod period(int sy, int sm, int sd, int ey, int em, int ed) {
  AggregationPeriod p;
  p.startYear = static_cast<std::int16_t>(sy);
  p.startMonth = static_cast<std::int16_t>(sm);
  p.startDay = static_cast<std::int16_t>(sd);
  p.endYear = static_cast<std::int16_t>(ey);
  p.endMonth = static_cast<std::int16_t>(em);
  p.endDay = static_cast<std::int16_t>(ed);
  return p;
}

class SummaryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ctx.config.settings.wordColor = kWord;
    ctx.config.settings.totalColor = kSpecial;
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
  EXPECT_EQ(ctx.screen.text.at(3, 3).colour, kWord);
}

TEST_F(SummaryTest, PeriodValuesFillTheLabelsBlanks) {
  ctx.totals.periodTelCharge[0] = 4000;
  ctx.totals.periodSeconds[0] = 3725;
  ctx.totals.nightCharge = 1000;    // 250 tenths
  ctx.totals.midnightCharge = 333;  // 83.25 -> 83 tenths
  DrawPeriodValues(ctx);
  EXPECT_EQ(textAt(ctx.screen, 30, 4, 9), "  4000 円");
  EXPECT_EQ(ctx.screen.text.at(30, 4).colour, kSpecial);
  EXPECT_EQ(ctx.screen.text.at(38, 4).colour, kSpecial);
  EXPECT_EQ(textAt(ctx.screen, 25, 8, 14), " 1時間 2分 5秒");
  EXPECT_EQ(ctx.screen.text.at(25, 8).colour, kWord);
  EXPECT_EQ(textAt(ctx.screen, 31, 9, 8), " 25.0 ％");
  EXPECT_EQ(textAt(ctx.screen, 31, 10, 8), "  8.3 ％");
  EXPECT_EQ(ctx.screen.text.at(31, 10).colour, kWord);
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
  EXPECT_EQ(ctx.screen.text.at(3, 6).colour, kWord);
  // Without #FEETARGET row 7 is not touched at all.
  EXPECT_EQ(row(7), std::string(40, 'x'));
}

TEST_F(ForecastTest, TargetRatioUsesTheForecast) {
  ctx.config.settings.feeTarget = 10000;
  DrawForecastLines(ctx, 0);
  EXPECT_EQ(textAt(ctx.screen, 3, 7, 36), "対目標金額率                 77.5 ％");
  EXPECT_EQ(ctx.screen.text.at(3, 7).colour, kWord);
}

TEST_F(ForecastTest, PastPeriodBlanksTheForecastAndComparesTheTotals) {
  ctx.config.settings.feeTarget = 150000;  // above 16 bits: 4000 / 150000 = 26 tenths
  DrawForecastLines(ctx, -1);
  EXPECT_EQ(row(5), "xx" + std::string(36, ' ') + "xx");
  EXPECT_EQ(textAt(ctx.screen, 3, 6, 36), "前月比                       66.6 ％");
  EXPECT_EQ(textAt(ctx.screen, 3, 7, 36), "対目標金額率                  2.6 ％");
}

TEST_F(ForecastTest, NoPreviousChargesBlankTheRatioRow) {
  ctx.totals.periodTelCharge[1] = 0;
  DrawForecastLines(ctx, 0);
  EXPECT_EQ(row(6), "xx" + std::string(36, ' ') + "xx");
  EXPECT_EQ(textAt(ctx.screen, 3, 5, 36), "今月分予想                   7750 円");
}

TEST_F(ForecastTest, RatiosBeyondFiveDigitsWidenAndNegativesShowOneSign) {
  struct Case {
    std::int32_t previous, target;
    const char* ratioRow;
    const char* targetRow;
  };
  const std::vector<Case> cases = {
      // 7750 x 1000 / 1 = 7750000 tenths: the field widens instead of wrapping, into the
      // blanks before it, so the line still ends in column 38.
      {1, -62000, "前月比                   775000.0 ％", "対目標金額率                -12.5 ％"},
      {3, -1550000, "前月比                   258333.3 ％", "対目標金額率                 -0.5 ％"},
  };
  for (const Case& c : cases) {
    ctx.totals.periodTelCharge[1] = c.previous;
    ctx.config.settings.feeTarget = c.target;
    DrawForecastLines(ctx, 0);
    EXPECT_EQ(textAt(ctx.screen, 3, 6, 36), c.ratioRow);
    EXPECT_EQ(textAt(ctx.screen, 3, 7, 36), c.targetRow);
  }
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
