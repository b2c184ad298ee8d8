// The daily graphs: heights, the x position of each day, where the lines stop, the
// captions and labels, and that clearing the graph window removes a graph whole.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <utility>

#include "platform/sjis.h"
#include "screen/screen.h"
#include "support/screen_colours.h"
#include "support/test_support.h"

namespace mibo {
namespace {

using test::textAt;

constexpr std::uint8_t kShown = 9;
constexpr std::uint8_t kBefore = 10;

class Graphs : public ::testing::Test {
 protected:
  Graphs() {
    ctx.config.settings.wordColor = test::kWordColour;
    ctx.config.settings.windowTitleColor = test::kWindowTitleColour;
    ctx.config.settings.graphType = 1;
    ctx.config.settings.graphMax = {1000, 120};
    mainPeriods({94, 1, 21, 94, 2, 20}, {93, 12, 21, 94, 1, 20});
    today(94, 3, 10);
  }
  void mainPeriods(AggregationPeriod shown, AggregationPeriod before) {
    ctx.calendar.periodTable[0][0] = shown;
    ctx.calendar.periodTable[1][0] = before;
  }
  void today(int year, int month, int day) {
    ctx.calendar.todayYear = static_cast<std::int16_t>(year);
    ctx.calendar.todayMonth = static_cast<std::int16_t>(month);
    ctx.calendar.todayDay = static_cast<std::int16_t>(day);
  }
  // Shown-period yen values: 0 on even day indices, the maximum on odd ones, so the
  // line touches y 83 exactly at the odd days' x positions.
  void zigzag() {
    for (int d = 0; d < kDaySlots; ++d) {
      ctx.totals.dayCharge[static_cast<std::size_t>(d)][0] = d % 2 == 1 ? 1000 : 0;
    }
  }
  // The x positions of a colour on one pixel row.
  std::set<int> xsOn(int y, std::uint8_t colour) const {
    std::set<int> xs;
    for (int x = 0; x < kGraphicWidth; ++x) {
      if (ctx.screen.graphics.get(x, y) == colour) xs.insert(x);
    }
    return xs;
  }
  // The leftmost and rightmost x, and the top y, of every pixel in a colour.
  struct Extent {
    int minX = kGraphicWidth, maxX = -1, minY = kGraphicHeight, maxY = -1;
  };
  Extent extentOf(std::uint8_t colour) const {
    Extent e;
    for (int y = 0; y < kGraphicHeight; ++y) {
      for (int x = 0; x < kGraphicWidth; ++x) {
        if (ctx.screen.graphics.get(x, y) != colour) continue;
        e.minX = std::min(e.minX, x);
        e.maxX = std::max(e.maxX, x);
        e.minY = std::min(e.minY, y);
        e.maxY = std::max(e.maxY, y);
      }
    }
    return e;
  }
  std::uint8_t pixel(int x, int y) const { return ctx.screen.graphics.get(x, y); }
  std::string at(int column, int row, int width) const {
    return textAt(ctx.screen, column, row, width);
  }
  Context ctx;
};

TEST(GraphHeight, ScalesAndCapsAtOneHundredTwentyPercent) {
  struct Case {
    std::int32_t value, maximum;
    int height;
  };
  const Case cases[] = {
      {500, 1000, 150},    {5000, 1000, 360},   {1200, 1000, 360}, {1201, 1000, 360},
      {119, 120, 297},     {0, 1000, 0},        {1000, 1000, 300}, {30000, 30000, 300},
      {40000, 30000, 360}, {32767, 32767, 300}, {100, 0, 0},       {0, 0, 0},
      {-50, 1000, 0},      {100, -100, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(GraphHeight(c.value, c.maximum), c.height) << c.value << " / " << c.maximum;
  }
}

TEST_F(Graphs, ThirtyOneDayPastPeriodRunsToTheEnd) {
  // Shown period: day i worth 100 + 10 i yen, height 30 + 3 i; the one before all zero.
  for (int d = 0; d <= 30; ++d) ctx.totals.dayCharge[static_cast<std::size_t>(d)][0] = 100 + 10 * d;
  DrawPeriodGraph(ctx, -1);
  for (int i = 0; i <= 30; ++i) {
    EXPECT_EQ(pixel(330 + 10 * i, 353 - 3 * i), kShown) << i;
    EXPECT_EQ(pixel(330 + 10 * i, 383), kBefore) << i;
  }
  const Extent shown = extentOf(kShown);
  EXPECT_EQ(shown.minX, 330);
  EXPECT_EQ(shown.maxX, 630);
  EXPECT_EQ(shown.minY, 263);
  const Extent before = extentOf(kBefore);
  EXPECT_EQ(before.minX, 330);
  EXPECT_EQ(before.maxX, 630);
  EXPECT_EQ(before.minY, 383);

  EXPECT_EQ(at(56, 2, 8), "通話料金");
  EXPECT_EQ(ctx.screen.text.at(56, 2).colour, test::kWindowTitleColour);
  EXPECT_EQ(at(42, 3, 10), "単位（円）");
  EXPECT_EQ(at(42, 24, 2), "0 ");
  EXPECT_EQ(at(42, 15, 4), "500 ");
  EXPECT_EQ(at(42, 6, 5), "1000 ");
  EXPECT_EQ(ctx.screen.text.at(42, 6).colour, test::kWordColour);
}

TEST_F(Graphs, FebruaryPeriodsSpreadOverTheSameWidth) {
  struct Case {
    AggregationPeriod shown;
    int last;  // last day index
  };
  const Case cases[] = {{{94, 2, 1, 94, 2, 28}, 27}, {{96, 2, 1, 96, 2, 29}, 28}};
  for (const Case& c : cases) {
    ctx.screen = Screen{};
    mainPeriods(c.shown, {94, 1, 1, 94, 1, 31});
    zigzag();
    DrawPeriodGraph(ctx, -1);
    std::set<int> expected;
    for (int i = 1; i <= c.last; i += 2) expected.insert(330 + i * 300 / c.last);
    EXPECT_EQ(xsOn(83, kShown), expected) << c.last;
    EXPECT_EQ(extentOf(kShown).maxX, 630) << c.last;
  }
  // 2 February is day index 1 of the 28-day February: x 341.
  ctx.screen = Screen{};
  mainPeriods({94, 2, 1, 94, 2, 28}, {94, 1, 1, 94, 1, 31});
  DrawPeriodGraph(ctx, -1);
  EXPECT_EQ(pixel(341, 83), kShown);
  EXPECT_EQ(pixel(630, 83), kShown);
}

TEST_F(Graphs, DayAboveTheCeilingIsDrawnAtOneHundredTwentyPercent) {
  ctx.totals.dayCharge[0][0] = 5000;
  ctx.totals.dayCharge[1][0] = 500;
  DrawPeriodGraph(ctx, -1);
  EXPECT_EQ(pixel(330, 23), kShown);
  EXPECT_EQ(pixel(340, 233), kShown);
  EXPECT_EQ(extentOf(kShown).minY, 23);
}

TEST_F(Graphs, TodayOnTheFirstDayIsASingleDot) {
  today(94, 1, 21);
  ctx.totals.dayCharge[0][0] = 500;
  ctx.totals.dayCharge[5][0] = 900;  // a later day, not yet drawn
  DrawPeriodGraph(ctx, 0);
  const Extent shown = extentOf(kShown);
  EXPECT_EQ(shown.minX, 330);
  EXPECT_EQ(shown.maxX, 330);
  EXPECT_EQ(shown.minY, 233);
  EXPECT_EQ(shown.maxY, 233);
  // The period before is always drawn whole.
  EXPECT_EQ(extentOf(kBefore).maxX, 630);
}

TEST_F(Graphs, CurrentPeriodStopsAtToday) {
  today(94, 2, 5);  // day index 31 - 21 + 5 = 15
  for (int d = 0; d < kDaySlots; ++d) ctx.totals.dayCharge[static_cast<std::size_t>(d)][0] = 500;
  DrawPeriodGraph(ctx, 0);
  std::set<int> expected;
  for (int x = 330; x <= 330 + 15 * 10; ++x) expected.insert(x);
  EXPECT_EQ(xsOn(233, kShown), expected);
}

TEST_F(Graphs, MinutesKindAndAnUnknownKindShowMinutes) {
  for (const std::int16_t type : {std::int16_t{2}, std::int16_t{0}, std::int16_t{7}}) {
    ctx.screen = Screen{};
    ctx.config.settings.graphType = type;
    ctx.totals.daySeconds[0][0] = 7199;  // 119 minutes: height 297
    ctx.totals.dayCharge[0][0] = 1000;   // not shown in this kind
    DrawPeriodGraph(ctx, -1);
    EXPECT_EQ(at(56, 2, 8), "通話時間") << type;
    EXPECT_EQ(at(42, 3, 10), "単位（分）") << type;
    EXPECT_EQ(at(42, 15, 3), "60 ") << type;
    EXPECT_EQ(at(42, 6, 4), "120 ") << type;
    EXPECT_EQ(pixel(330, 86), kShown) << type;
    EXPECT_EQ(extentOf(kShown).minY, 86) << type;
  }
}

TEST_F(Graphs, SwitchingKindsRedrawsTheOtherKindCleanly) {
  ctx.totals.dayCharge[0][0] = 1000;  // y 83 in yen
  ctx.totals.daySeconds[0][0] = 600;  // 10 minutes of 120: y 358
  DrawPeriodGraph(ctx, -1);
  EXPECT_EQ(pixel(330, 83), kShown);
  ClearGraphWindow(ctx);
  ctx.config.settings.graphType = 2;
  DrawPeriodGraph(ctx, -1);
  EXPECT_EQ(pixel(330, 83), 0);
  EXPECT_EQ(pixel(330, 358), kShown);
  EXPECT_EQ(at(56, 2, 8), "通話時間");
  EXPECT_EQ(at(42, 6, 5), "120  ");
}

TEST_F(Graphs, ZeroMaximumDrawsLabelsAndLaysTheLinesOnTheBaseLine) {
  ctx.config.settings.graphMax = {0, 0};
  for (int d = 0; d < kDaySlots; ++d) {
    ctx.totals.dayCharge[static_cast<std::size_t>(d)] = {300, 200};
  }
  DrawPeriodGraph(ctx, -1);
  EXPECT_EQ(at(42, 24, 2), "0 ");
  EXPECT_EQ(at(42, 15, 2), "0 ");
  EXPECT_EQ(at(42, 6, 2), "0 ");
  const Extent shown = extentOf(kShown);
  EXPECT_EQ(shown.minY, 383);
  EXPECT_EQ(shown.maxY, 383);
  EXPECT_EQ(shown.maxX, 630);
}

TEST_F(Graphs, ClosingDayZeroPeriodsRunForwardOverTheirWholeMonth) {
  // Calendar months ending on "day 0": February has 28 days, January 31.
  mainPeriods({94, 2, 1, 94, 3, 0}, {94, 1, 1, 94, 2, 0});
  zigzag();
  for (int d = 0; d < kDaySlots; ++d) ctx.totals.dayCharge[static_cast<std::size_t>(d)][1] = 100;
  ctx.totals.dayCharge[29][1] = 1000;
  DrawPeriodGraph(ctx, -1);
  std::set<int> expected;
  for (int i = 1; i <= 27; i += 2) expected.insert(330 + i * 300 / 27);
  EXPECT_EQ(xsOn(83, kShown), expected);
  EXPECT_EQ(extentOf(kShown).maxX, 630);
  // The month before has 31 days: its day index 29 lies at x 620.
  EXPECT_EQ(pixel(620, 83), kBefore);
  EXPECT_EQ(pixel(630, 353), kBefore);
  EXPECT_EQ(extentOf(kBefore).minX, 330);

  // In the running month, today 10 February is day index 9.
  ctx.screen = Screen{};
  today(94, 2, 10);
  DrawPeriodGraph(ctx, 0);
  EXPECT_EQ(extentOf(kShown).maxX, 330 + 9 * 300 / 27);
}

TEST_F(Graphs, WithoutAClosingDayTheMonthsLastDayIsItsLastIndex) {
  // Without a closing day a month runs from day 0 to day -1: 31 January is index 30, the
  // last of January, drawn at x 630 with the line ending there.
  mainPeriods({94, 1, 0, 94, 2, -1}, {93, 12, 0, 94, 1, -1});
  today(94, 1, 31);
  ctx.totals.dayCharge[30][0] = 1000;
  for (int d = 0; d < kDaySlots; ++d) ctx.totals.dayCharge[static_cast<std::size_t>(d)][1] = 100;
  DrawPeriodGraph(ctx, 0);
  EXPECT_EQ(pixel(630, 83), kShown);
  EXPECT_EQ(extentOf(kShown).maxX, 630);
  // 30 January (index 29, x 620) held nothing; from it the line climbs to 31 January and
  // does not come down the right edge again.
  EXPECT_EQ(pixel(620, 383), kShown);
  EXPECT_NE(pixel(630, 383), kShown);
  EXPECT_NE(pixel(630, 300), kShown);
  EXPECT_EQ(pixel(629, 353), kBefore);
  EXPECT_EQ(extentOf(kBefore).maxX, 630);
}

TEST_F(Graphs, NetGraphKindsCaptionsAndValues) {
  struct Case {
    RuleKind ruleKind;
    std::int16_t graphType;
    const char* caption;  // UTF-8
    int column;
    const char* unit;
    int y;  // day 0 of the shown period
  };
  const Case cases[] = {
      {RuleKind::None, 1, "PC-VAN 通話時間", 53, "単位（分）", 233},
      {RuleKind::None, 2, "PC-VAN 課金", 55, "単位（円）", 353},
      {RuleKind::MinuteTiers, 2, "PC-VAN 通話時間", 53, "単位（分）",
       233},  // minute tiers always minutes
      {RuleKind::TimeWindows, 0, "PC-VAN 課金", 55, "単位（円）", 353},  // unknown type: fee
  };
  ctx.config.netCount = 2;
  NetEntry& net = ctx.config.netTable[1];
  net.title = "PC-VAN";
  net.graphMax = {100, 1000};
  ctx.totals.netDayMinutes[0][0][1] = 50;   // half of 100 minutes
  ctx.totals.netDayFee[0][0][1] = 100;      // a tenth of 1000 yen
  ctx.totals.netDayMinutes[0][1][1] = 100;  // the top of either scale on day index 1
  ctx.totals.netDayFee[0][1][1] = 1000;
  ctx.totals.netDayMinutes[0][0][0] = 100;  // another net's values stay out
  ctx.totals.netDayFee[0][0][0] = 1000;
  // The net's own period: February, 28 days, so day index 1 lies at x 341.
  ctx.calendar.periodTable[0][2] = {94, 2, 1, 94, 2, 28};
  ctx.calendar.periodTable[1][2] = {94, 1, 1, 94, 1, 31};
  for (const Case& c : cases) {
    ctx.screen = Screen{};
    net.ruleKind = c.ruleKind;
    net.graphType = c.graphType;
    DrawNetGraph(ctx, 1, -1);
    const std::string caption = c.caption;
    EXPECT_EQ(at(c.column, 2, test::columnsOf(caption)), caption) << c.caption;
    EXPECT_EQ(ctx.screen.text.at(c.column, 2).colour, test::kWindowTitleColour) << c.caption;
    EXPECT_EQ(at(c.column - 1, 2, 1), " ") << c.caption;
    EXPECT_EQ(at(42, 3, 10), c.unit) << c.caption;
    EXPECT_EQ(pixel(330, c.y), kShown) << c.caption;
    EXPECT_EQ(pixel(341, 83), kShown) << c.caption;
    EXPECT_NE(pixel(330, 83), kShown) << c.caption;
    EXPECT_EQ(extentOf(kShown).maxX, 630) << c.caption;
  }
}

TEST_F(Graphs, LongNetTitleGivesWaySoTheCaptionStaysInColumns42To78) {
  ctx.config.netCount = 1;
  NetEntry& net = ctx.config.netTable[0];
  ctx.calendar.periodTable[0][1] = {94, 1, 21, 94, 2, 20};
  ctx.calendar.periodTable[1][1] = {93, 12, 21, 94, 1, 20};
  struct Case {
    std::string title;
    std::int16_t graphType;
    std::string caption;
    int column;
  };
  const Case cases[] = {
      {std::string(39, 'N'), 1, std::string(28, 'N') + " 通話時間", 42},
      {std::string(39, 'N'), 2, std::string(32, 'N') + " 課金", 42},
      {std::string(21, 'N'), 1, std::string(21, 'N') + " 通話時間", 45},
  };
  for (const Case& c : cases) {
    ctx.screen = Screen{};
    net.title = c.title;
    net.graphType = c.graphType;
    DrawNetGraph(ctx, 0, -1);
    EXPECT_EQ(at(c.column, 2, test::columnsOf(c.caption)), c.caption) << c.title.size();
    EXPECT_EQ(at(41, 2, 1), " ");
    EXPECT_EQ(at(79, 2, 2), "  ");
  }
  // A full-width title of 39 bytes is cut between characters, to 31 bytes.
  ctx.screen = Screen{};
  net.title = "A" + sjis("ネットネットネットネットネットネットネ");
  net.graphType = 2;
  DrawNetGraph(ctx, 0, -1);
  EXPECT_EQ(at(42, 2, 36), "Aネットネットネットネットネット 課金");
  EXPECT_EQ(at(78, 2, 1), " ");
}

TEST_F(Graphs, ClearingTheGraphWindowRemovesAGraphWhole) {
  // Extreme values in both periods, a scale above 16 bits' 120 %, the longest caption.
  ctx.config.settings.graphMax = {30000, 120};
  for (int d = 0; d < kDaySlots; ++d) {
    const auto k = static_cast<std::size_t>(d);
    ctx.totals.dayCharge[k] = {d % 2 == 0 ? 2000000 : -5000, d % 3 == 0 ? 36001 : 0};
  }
  today(94, 1, 31);
  mainPeriods({94, 1, 0, 94, 2, -1}, {93, 12, 0, 94, 1, -1});
  DrawPeriodGraph(ctx, 0);
  EXPECT_EQ(extentOf(kShown).minY, 23);
  EXPECT_EQ(at(42, 6, 5), "30000");
  ClearGraphWindow(ctx);
  EXPECT_EQ(extentOf(kShown).maxX, -1);
  EXPECT_EQ(extentOf(kBefore).maxX, -1);

  ctx.config.netCount = 1;
  ctx.config.netTable[0].title = std::string(39, 'N');
  ctx.config.netTable[0].graphType = 1;
  ctx.config.netTable[0].graphMax = {27307, 0};
  ctx.calendar.periodTable[0][1] = ctx.calendar.periodTable[0][0];
  ctx.calendar.periodTable[1][1] = ctx.calendar.periodTable[1][0];
  for (int d = 0; d < kDaySlots; ++d) {
    ctx.totals.netDayMinutes[0][static_cast<std::size_t>(d)][0] = 40000;
    ctx.totals.netDayMinutes[1][static_cast<std::size_t>(d)][0] = -40000;
  }
  DrawNetGraph(ctx, 0, 0);
  ClearGraphWindow(ctx);
  EXPECT_EQ(extentOf(kShown).maxX, -1);
  EXPECT_EQ(extentOf(kBefore).maxX, -1);
  for (int row : {2, 3, 6, 15, 24}) EXPECT_EQ(at(41, row, 40), std::string(40, ' ')) << row;
}

}  // namespace
}  // namespace mibo
