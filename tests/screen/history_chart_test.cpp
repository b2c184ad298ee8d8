// The chart of periods side by side: each period's column where its figures put it, the
// telephone total at the foot and the nets' fees stacked on it in their colours, the scale
// and the years, worked out by hand from two periods.
#include <gtest/gtest.h>

#include <string>

#include "screen/screen.h"
#include "support/screen_colours.h"
#include "support/test_support.h"

namespace mibo {
namespace {

using test::textAt;

HistoryRow row(int year, int month, std::int64_t telephone, std::vector<std::int64_t> fees) {
  HistoryRow r;
  r.period.start = {year, month, 21};
  r.period.end = {month == 12 ? year + 1 : year, month == 12 ? 1 : month + 1, 20};
  r.telephone = telephone;
  r.fees = std::move(fees);
  return r;
}

TEST(HistoryChart, ScalesRoundUpToAStepOfOneTwoOrFive) {
  EXPECT_EQ(chartScale(3500).top, 4000);
  EXPECT_EQ(chartScale(3500).step, 1000);
  EXPECT_EQ(chartScale(11000).top, 15000);
  EXPECT_EQ(chartScale(11000).step, 5000);
  EXPECT_EQ(chartScale(0).top, 1);
  EXPECT_EQ(chartScale(999999).top, 1000000);
}

TEST(HistoryChart, EachColumnStandsWhereItsFiguresSay) {
  Context ctx;
  ctx.config.settings.wordColor = test::kWordColour;
  HistoryRows history;
  history.nets.titles = {"NIFTY", "ASAHI"};
  // Highest column 3000 + 0 + 200: a scale to 4000 in steps of 1000. The area is 303 rows
  // high from row 367 up: a value v stands at 367 - (v * 303 + 2000) / 4000.
  history.rows = {row(1993, 12, 1000, {500, 0}), row(1994, 1, 3000, {0, 200})};
  DrawHistoryChart(ctx, history);
  const GraphicPlane& g = ctx.screen.graphics;
  // Two columns over x 72-631: 72-350 (351 a gap) and 352-630.
  // Period 1: the telephone 1000 up to row 291, NIFTY's 500 from 290 to 253.
  EXPECT_EQ(g.get(100, 366), 9);
  EXPECT_EQ(g.get(350, 291), 9);
  EXPECT_EQ(g.get(72, 290), 10);
  EXPECT_EQ(g.get(200, 253), 10);
  EXPECT_EQ(g.get(201, 252), 0);
  EXPECT_EQ(g.get(351, 300), 0);
  // Period 2: the telephone 3000 up to row 140, ASAHI's 200 (its colour 12) to 125.
  EXPECT_EQ(g.get(352, 366), 9);
  EXPECT_EQ(g.get(630, 140), 9);
  EXPECT_EQ(g.get(500, 139), 12);
  EXPECT_EQ(g.get(501, 125), 12);
  EXPECT_EQ(g.get(501, 124), 0);
  EXPECT_EQ(g.get(631, 300), 0);
  // The scale: a dotted line every 1000 (2000 at row 215), the axis and the foot line.
  EXPECT_EQ(g.get(72, 215), 8);
  EXPECT_EQ(g.get(73, 215), 0);
  EXPECT_EQ(g.get(71, 200), 8);
  EXPECT_EQ(g.get(400, 368), 8);
  EXPECT_EQ(textAt(ctx.screen, 4, 5, 5), "4,000");   // row 64
  EXPECT_EQ(textAt(ctx.screen, 4, 14, 5), "2,000");  // row 215
  EXPECT_EQ(textAt(ctx.screen, 8, 23, 1), "0");
  // The years each period ends in, under its first column: 1994 both, written once.
  EXPECT_EQ(textAt(ctx.screen, 10, 24, 4), "1994");
  EXPECT_EQ(textAt(ctx.screen, 45, 24, 4), "    ");
  // The legend with its boxes, the title and the sums.
  EXPECT_EQ(textAt(ctx.screen, 5, 2, 8), "電話料金");
  EXPECT_EQ(g.get(10, 24), 9);
  EXPECT_EQ(textAt(ctx.screen, 18, 2, 5), "NIFTY");
  EXPECT_EQ(g.get(15 * 8 + 5, 24), 10);
  EXPECT_EQ(textAt(ctx.screen, 28, 2, 5), "ASAHI");
  EXPECT_EQ(g.get(25 * 8 + 5, 24), 12);
  EXPECT_EQ(textAt(ctx.screen, 2, 1, 54), "電話料金とネット課金  1993-12-21 ～ 1994-02-20  2 期間");
  EXPECT_EQ(textAt(ctx.screen, 2, 25, 43), "合計  電話料金 4,000 円   ネット課金 700 円");
}

TEST(HistoryChart, EveryNetIsNamedInTheLegendItsTitleCutToFit) {
  Context ctx;
  ctx.config.settings.wordColor = test::kWordColour;
  HistoryRows history;
  // Ten titles of 16 columns need more than two rows. A row holds items from column 2 to 80,
  // each a box (3 columns), its label and a gap of 2. Cut to 8 columns: the telephone and
  // five nets in row 2 (the fifth label at columns 70-77), five in row 3; cut to 9 only
  // four fit after the telephone and five in row 3.
  // "NET01" ... "NET10"
  const auto net = [](int n) { return (n < 10 ? "NET0" : "NET") + std::to_string(n); };
  for (int n = 1; n <= 10; ++n) history.nets.titles.push_back(net(n) + "-LONG-TITLE");
  history.rows = {row(1994, 1, 1000, std::vector<std::int64_t>(10, 100))};
  DrawHistoryChart(ctx, history);
  const GraphicPlane& g = ctx.screen.graphics;
  EXPECT_EQ(textAt(ctx.screen, 5, 2, 8), "電話料金");
  const int columns[5] = {15, 28, 41, 54, 67};
  for (int n = 0; n < 10; ++n) {
    const int column = n < 5 ? columns[n] : columns[n - 5] - 13;
    const int textRow = n < 5 ? 2 : 3;
    EXPECT_EQ(textAt(ctx.screen, column + 3, textRow, 8), net(n + 1) + "-LO") << n;
    EXPECT_EQ(textAt(ctx.screen, column + 11, textRow, 1), " ") << n;
    EXPECT_EQ(g.get((column - 1) * 8 + 5, (textRow - 1) * 16 + 8), kChartNetColours[n]) << n;
  }
}

}  // namespace
}  // namespace mibo
