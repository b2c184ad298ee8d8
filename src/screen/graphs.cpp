// The daily line graphs of the graph window: the main period's charge or time per day,
// and one net's minutes or fee per day, each against the period before.
#include <algorithm>
#include <cstdint>
#include <functional>
#include <string>

#include "charges/charges.h"
#include "platform/sjis.h"
#include "screen/layout.h"
#include "screen/screen.h"

namespace mibo {

namespace {

using layout::kBaseLine;
using layout::kPlotLeft;
using layout::kPlotRight;
using layout::kPlotWidth;

// What one graph shows: per-day values of both periods, scale, caption and unit.
struct GraphData {
  std::function<std::int32_t(std::size_t p, std::size_t d)> value;
  std::int32_t maximum = 0;
  std::string caption;
  int captionColumn = 56;
  const char* unit = "";
  int slot = 0;
};

// The value of day index d of period p, 0 outside the per-day table.
std::int32_t dayValue(const GraphData& graph, int p, int d) {
  if (d < 0 || d >= kDaySlots) return 0;
  return graph.value(static_cast<std::size_t>(p), static_cast<std::size_t>(d));
}

// x of day index i in a period whose last index is last, never right of the last day.
int dayX(int i, int last) {
  const int divisor = std::max(last, 1);
  const std::int64_t x = kPlotLeft + static_cast<std::int64_t>(i) * kPlotWidth / divisor;
  return static_cast<int>(std::min<std::int64_t>(x, kPlotRight));
}

// y of day index d of period p.
int dayY(const GraphData& graph, int p, int d) {
  return kBaseLine - GraphHeight(dayValue(graph, p, d), graph.maximum);
}

// Labels and both lines of a graph for the shown offset.
void DrawGraph(Context& ctx, const GraphData& graph, int offset) {
  const MainSettings& settings = ctx.config.settings;
  constexpr int kColumn = layout::kGraphTextColumn;
  PrintFormatted(ctx, graph.captionColumn, layout::kGraphCaptionRow, settings.windowTitleColor,
                 "%s", graph.caption.c_str());
  PrintFormatted(ctx, kColumn, layout::kGraphUnitRow, settings.wordColor, "%s",
                 sjis(graph.unit).c_str());
  PrintFormatted(ctx, kColumn, layout::kGraphZeroRow, settings.wordColor, "0");
  PrintFormatted(ctx, kColumn, layout::kGraphHalfRow, settings.wordColor, "%d",
                 static_cast<int>(graph.maximum / 2));
  PrintFormatted(ctx, kColumn, layout::kGraphMaximumRow, settings.wordColor, "%d",
                 static_cast<int>(graph.maximum));

  const auto slot = static_cast<std::size_t>(graph.slot);
  const PeriodDays before =
      CountPeriodDays(ctx.calendar, ctx.calendar.periodTable[1][slot], offset);
  const PeriodDays shown = CountPeriodDays(ctx.calendar, ctx.calendar.periodTable[0][slot], offset);
  // Day indices stay inside the per-day tables whatever the calendar gave.
  const int lastBefore = std::min(before.periodDays - 1, kDaySlots - 1);
  const int lastShown = std::min(shown.periodDays - 1, kDaySlots - 1);
  const int today = std::min(offset == 0 ? shown.elapsedDays - 1 : lastShown, kDaySlots - 1);

  ctx.kit.SetDrawColour(10);
  ctx.kit.MoveTo(kPlotLeft, dayY(graph, 1, 0));
  for (int i = 1; i <= lastBefore; ++i) ctx.kit.LineTo(dayX(i, lastBefore), dayY(graph, 1, i));

  ctx.kit.SetDrawColour(9);
  const int firstY = dayY(graph, 0, 0);
  ctx.kit.PutPixel(kPlotLeft, firstY);
  ctx.kit.MoveTo(kPlotLeft, firstY);
  for (int i = 1; i <= today; ++i) ctx.kit.LineTo(dayX(i, lastShown), dayY(graph, 0, i));
}

}  // namespace

int GraphHeight(std::int32_t value, std::int32_t maximum) {
  // Without a usable maximum every day lies on the base line.
  if (maximum <= 0) return 0;
  const std::int64_t ceiling = static_cast<std::int64_t>(maximum) * 12 / 10;
  const std::int64_t v = std::clamp<std::int64_t>(value, 0, ceiling);
  return static_cast<int>(v * layout::kPlotHeight / maximum);
}

void DrawPeriodGraph(Context& ctx, int offset) {
  const MainSettings& settings = ctx.config.settings;
  GraphData graph;
  const Totals& totals = ctx.totals;
  graph.slot = 0;
  graph.captionColumn = 56;
  if (settings.graphType == 1) {
    graph.value = [&totals](std::size_t p, std::size_t d) { return totals.dayCharge[d][p]; };
    graph.maximum = settings.graphMax[0];
    graph.caption = sjis("通話料金");
    graph.unit = "単位（円）";
  } else {
    // Any kind but yen is shown in minutes, so the first TAB visibly switches to yen.
    graph.value = [&totals](std::size_t p, std::size_t d) { return totals.daySeconds[d][p] / 60; };
    graph.maximum = settings.graphMax[1];
    graph.caption = sjis("通話時間");
    graph.unit = "単位（分）";
  }
  DrawGraph(ctx, graph, offset);
}

void DrawNetGraph(Context& ctx, int net, int offset) {
  if (net < 0 || net >= kMaxNets) return;
  const auto n = static_cast<std::size_t>(net);
  const NetEntry& entry = ctx.config.netTable[n];
  const Totals& totals = ctx.totals;
  GraphData graph;
  graph.slot = net + 1;
  std::string word;
  if (entry.ruleKind == RuleKind::MinuteTiers || entry.graphType == 1) {
    graph.value = [&totals, n](std::size_t p, std::size_t d) {
      return totals.netDayMinutes[p][d][n];
    };
    graph.maximum = entry.graphMax[0];
    word = sjis(" 通話時間");
    graph.unit = "単位（分）";
  } else {
    graph.value = [&totals, n](std::size_t p, std::size_t d) { return totals.netDayFee[p][d][n]; };
    graph.maximum = entry.graphMax[1];
    word = sjis(" 課金");
    graph.unit = "単位（円）";
  }
  // The title gives way, not the word, so the caption stays inside the graph texts' columns,
  // which the graph clearing blanks.
  graph.caption = cutSjis(entry.title, layout::kGraphTextWidth - word.size()) + word;
  graph.captionColumn = 60 - static_cast<int>(graph.caption.size()) / 2;
  DrawGraph(ctx, graph, offset);
}

}  // namespace mibo
