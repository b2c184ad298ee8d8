// The telephone-charge detail: the plan's course prices, the dial charge, base fee, tax
// and total, for the current and for a past period.
#include <gtest/gtest.h>

#include <string>

#include "screen/screen.h"
#include "support/screen_colours.h"
#include "support/test_support.h"

namespace mibo {
namespace {

using test::textAt;

class TelephoneDetail : public ::testing::Test {
 protected:
  TelephoneDetail() {
    ctx.config.settings.wordColor = test::kWordColour;
    ctx.config.settings.specialParameter = test::kTotalColour;
    ctx.config.settings.windowTitleColor = test::kWindowTitleColour;
    // The shown period 94/1/21 - 94/2/20: 31 days.
    ctx.calendar.periodTable[0][0] = AggregationPeriod{94, 1, 21, 94, 2, 20};
    ctx.calendar.periodTable[1][0] = AggregationPeriod{93, 12, 21, 94, 1, 20};
    today(94, 2, 20);  // the last day: the forecasts equal the totals
  }
  void today(int year, int month, int day) {
    ctx.calendar.todayYear = static_cast<std::int16_t>(year);
    ctx.calendar.todayMonth = static_cast<std::int16_t>(month);
    ctx.calendar.todayDay = static_cast<std::int16_t>(day);
  }
  // The figure that ends at column 35 on a row, as six columns from 30.
  std::string figure(int row) const { return textAt(ctx.screen, 30, row, 6); }
  std::string at(int column, int row, int width) const {
    return textAt(ctx.screen, column, row, width);
  }
  Context ctx;
};

TEST_F(TelephoneDetail, CoursePricesAndTheDialCharge) {
  struct Case {
    std::int16_t type;      // the stored digit less one
    std::int32_t total;     // telephone charge of the period
    std::int32_t planPart;  // its part under the plan
    const char* included;   // the course's included amount on row 15
    const char* price;
    const char* dial;
  };
  const Case cases[] = {
      {0, 5000, 2500, "2000", "  2175", "  4675"},    // 2500 > 2175: 325 less
      {0, 5000, 1500, "2000", "  1750", "  5000"},    // the course would cost more
      {0, 5000, 3000, "2000", "  2600", "  4600"},    // the pieces meet at the bound
      {1, 9000, 6000, "3000", "  5300", "  8300"},    // above the upper bound
      {3, 12000, 10000, "8000", "  8550", " 10550"},  // the top course has no bound
  };
  for (const Case& c : cases) {
    ctx.screen = Screen{};
    ctx.config.settings.teleJawsType = c.type;
    ctx.totals.periodTelCharge[0] = c.total;
    ctx.totals.teleJawsCharge = c.planPart;
    DrawTelephoneDetail(ctx, 0);
    EXPECT_EQ(at(3, 15, 36), "テレジョーズ" + std::string(c.included) + "使用時予想 " +
                                 std::string(c.price) + " 円")
        << c.planPart;
    EXPECT_EQ(at(3, 18, 36), "ダイヤル通話料予想         " + std::string(c.dial) + " 円")
        << c.planPart;
  }
}

TEST_F(TelephoneDetail, WholeReportOfTheCurrentPeriod) {
  // Today 94/2/5: 16 of 31 days have passed.
  today(94, 2, 5);
  ctx.config.settings.teleJawsType = 0;
  ctx.config.settings.telBase = 1800;
  ctx.totals.periodTelCharge[0] = 4000;
  ctx.totals.teleJawsCharge = 1000;
  ctx.totals.logGrandTotal = 98765;
  DrawDivider(ctx, 8);
  DrawTelephoneDetail(ctx, 0);

  // Plan forecast 1000 x 31 / 16 = 1937, course price 1750, forecast 4000 x 31 / 16 = 7750,
  // dial charge 7750 + 1750 - 1937 = 7563, subtotal 9363, tax 280, total 9643.
  EXPECT_EQ(at(3, 11, 36), "１日当たり平均                250 円");
  EXPECT_EQ(at(3, 13, 36), "テレジョーズ                 1000 円");
  EXPECT_EQ(at(3, 14, 36), "テレジョーズ予想             1937 円");
  EXPECT_EQ(at(3, 15, 36), "テレジョーズ2000使用時予想   1750 円");
  EXPECT_EQ(at(3, 17, 36), "基本料金                     1800 円");
  EXPECT_EQ(at(3, 18, 36), "ダイヤル通話料予想           7563 円");
  EXPECT_EQ(at(3, 19, 36), "小計                         9363 円");
  EXPECT_EQ(at(3, 20, 36), "消費税                        280 円");
  EXPECT_EQ(at(3, 21, 36), "合計                         9643 円");
  EXPECT_EQ(at(3, 23, 36), "総合計                      98765 円");
  EXPECT_EQ(at(1, 12, 40), std::string(40, ' '));
  EXPECT_EQ(at(1, 16, 40), std::string(40, ' '));
  EXPECT_EQ(at(1, 22, 40), std::string(40, ' '));

  EXPECT_EQ(ctx.screen.text.at(3, 19).colour, test::kTotalColour);
  EXPECT_EQ(ctx.screen.text.at(3, 21).colour, test::kTotalColour);
  EXPECT_EQ(ctx.screen.text.at(3, 20).colour, test::kWordColour);
  EXPECT_EQ(ctx.screen.text.at(3, 18).colour, test::kWordColour);
  // The window title now reads as the detail title, and the divider is gone.
  EXPECT_EQ(at(18, 2, 4), "詳細");
  EXPECT_EQ(ctx.screen.text.at(18, 2).colour, test::kWindowTitleColour);
  for (int y = 167; y <= 170; ++y) {
    EXPECT_EQ(ctx.screen.graphics.get(4, y), 0);
    EXPECT_EQ(ctx.screen.graphics.get(317, y), 0);
  }
}

TEST_F(TelephoneDetail, NoCourseLeavesTheDialChargeAsTheForecast) {
  // Digits 5 (no course), 0 and 9 (outside the table) all mean no course.
  for (const std::int16_t type : {std::int16_t{4}, std::int16_t{-1}, std::int16_t{8}}) {
    ctx.screen = Screen{};
    ctx.config.settings.teleJawsType = type;
    ctx.totals.periodTelCharge[0] = 5000;
    ctx.totals.teleJawsCharge = 2500;
    DrawTelephoneDetail(ctx, 0);
    EXPECT_EQ(at(1, 15, 40), std::string(40, ' ')) << type;
    EXPECT_EQ(at(3, 18, 36), "ダイヤル通話料予想           5000 円") << type;
    EXPECT_EQ(at(3, 14, 36), "テレジョーズ予想             2500 円") << type;
  }
}

TEST_F(TelephoneDetail, PastPeriodShowsItsOwnFiguresWithoutForecasts) {
  // Today lies in a later period; the shown period is over (offset -1), E = P = 31.
  today(94, 3, 10);
  ctx.config.settings.teleJawsType = 0;
  ctx.totals.periodTelCharge[0] = 4000;
  ctx.totals.teleJawsCharge = 2500;
  DrawTelephoneDetail(ctx, -1);
  EXPECT_EQ(at(3, 11, 36), "１日当たり平均                129 円");
  EXPECT_EQ(at(1, 14, 40), std::string(40, ' '));
  EXPECT_EQ(at(3, 15, 36), "テレジョーズ2000使用時       2175 円");
  EXPECT_EQ(at(3, 18, 36), "ダイヤル通話料               3675 円");
  EXPECT_EQ(at(3, 17, 36), "基本料金                        0 円");
}

TEST_F(TelephoneDetail, FiguresOfNineSevenAndSixDigitsOneAfterAnother) {
  // A past period of 31 days without a course: the dial charge is the total.
  today(94, 3, 10);
  ctx.config.settings.teleJawsType = 4;
  struct Case {
    std::int32_t total;
    std::string rows[6];  // columns 3-40 of rows 11, 18, 19, 20, 21 and 23
  };
  const std::string b(40, ' ');
  const auto blanks = [&b](std::size_t n) { return b.substr(0, n); };
  const Case cases[] = {
      // Per day 3258061 and tax 3029996 at column 32 would end in 41: they start at 31;
      // the nine-digit figures at column 30 start at 29.
      {100999899,
       {"１日当たり平均" + blanks(14) + "3258061 円",
        "ダイヤル通話料" + blanks(12) + "100999899 円", "小計" + blanks(22) + "100999899 円",
        "消費税" + blanks(22) + "3029996 円", "合計" + blanks(22) + "104029895 円",
        "総合計" + blanks(20) + "100999899 円"}},
      // 1000469: per day 32273, tax 30014, total 1030483; all at their columns.
      {1000469,
       {"１日当たり平均" + blanks(15) + "32273 円 ", "ダイヤル通話料" + blanks(13) + "1000469 円 ",
        "小計" + blanks(23) + "1000469 円 ", "消費税" + blanks(23) + "30014 円 ",
        "合計" + blanks(23) + "1030483 円 ", "総合計" + blanks(21) + "1000469 円 "}},
      // 123456: per day 3982, tax 3703, total 127159.
      {123456,
       {"１日当たり平均" + blanks(15) + "3982 円  ", "ダイヤル通話料" + blanks(13) + "123456 円  ",
        "小計" + blanks(23) + "123456 円  ", "消費税" + blanks(23) + "3703 円  ",
        "合計" + blanks(23) + "127159 円  ", "総合計" + blanks(21) + "123456 円  "}},
  };
  const int rows[] = {11, 18, 19, 20, 21, 23};
  // Drawn one over the other without clearing: each figure clears what the wider left.
  for (const Case& c : cases) {
    ctx.totals.periodTelCharge[0] = c.total;
    ctx.totals.logGrandTotal = c.total;
    DrawTelephoneDetail(ctx, -1);
    for (std::size_t i = 0; i < std::size(rows); ++i) {
      EXPECT_EQ(at(3, rows[i], 38), c.rows[i]) << c.total << ", row " << rows[i];
    }
    EXPECT_EQ(at(3, 13, 38), "テレジョーズ" + blanks(15) + "     0 円  ") << c.total;
  }
}

TEST_F(TelephoneDetail, ACoursePriceOfNineDigitsMovesOnlyAsFarAsItMust) {
  // Course 4 and a plan part of 200000000: 6850 + (200000000 - 8000) x 85 / 100.
  ctx.config.settings.teleJawsType = 3;
  ctx.totals.periodTelCharge[0] = 200000000;
  ctx.totals.teleJawsCharge = 200000000;
  DrawTelephoneDetail(ctx, 0);
  // "予想" ends in column 28: the price takes the one blank after it, 29-40.
  EXPECT_EQ(at(3, 15, 38), "テレジョーズ8000使用時予想170000050 円");
  EXPECT_EQ(at(3, 14, 38), "テレジョーズ予想" + std::string(10, ' ') + "200000000 円");
}

TEST_F(TelephoneDetail, TaxOnTheSubtotal) {
  ctx.config.settings.teleJawsType = 4;
  ctx.config.settings.telBase = 1345;
  ctx.totals.periodTelCharge[0] = 11000;
  DrawTelephoneDetail(ctx, -1);
  EXPECT_EQ(figure(19), " 12345");
  EXPECT_EQ(at(32, 20, 4), " 370");
  EXPECT_EQ(figure(21), " 12715");
}

}  // namespace
}  // namespace mibo
