// The figures of the basic-data window: the period's total, connection time and band
// shares, and the forecast and ratio lines, with the day counts every forecast rests on.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "charges/charges.h"
#include "charges/figures.h"
#include "platform/sjis.h"
#include "screen/layout.h"
#include "screen/screen.h"

namespace mibo {

namespace {

// Columns of a ratio's field, "%5d.%1d".
constexpr int kRatioWidth = 7;
// A line from column 3 to the end of the left column: a wide figure may have reached it.
constexpr int kFigureLineWidth = layout::kLeftLastColumn - 2;

}  // namespace

void DrawPeriodLine(Context& ctx) {
  const AggregationPeriod& shown = ctx.calendar.periodTable[0][0];
  PrintFormatted(ctx, 3, layout::kPeriodRow, ctx.config.settings.wordColor,
                 sjis("集計期間  :   '%2d/%2d/%2d ～ '%2d/%2d/%2d\n").c_str(), shown.startYear,
                 shown.startMonth, shown.startDay, shown.endYear, shown.endMonth, shown.endDay);
}

void DrawPeriodValues(Context& ctx) {
  const MainSettings& s = ctx.config.settings;
  const PeriodValues values = periodValues(ctx.totals);
  const std::int32_t total = values.total;

  // The label of the title screen is written again with the figure, which may take its
  // blanks.
  PrintAmountLine(ctx, layout::kTotalRow, s.specialParameter, "合計", 6, total, " 円");

  const SplitTime time = splitSeconds(values.seconds);
  PrintFormatted(ctx, 25, layout::kTimeRow, s.wordColor, sjis("%2ld時間%2d分%2d秒").c_str(),
                 static_cast<long>(time.hours), static_cast<int>(time.minutes),
                 static_cast<int>(time.seconds));

  if (total != 0) {
    const std::string night = formatRatio(values.nightShare, 3);
    const std::string midnight = formatRatio(values.lateNightShare, 3);
    PrintFormatted(ctx, 31, layout::kNightRow, s.wordColor, sjis("%s ％").c_str(), night.c_str());
    PrintFormatted(ctx, 31, layout::kMidnightRow, s.wordColor, sjis("%s ％").c_str(),
                   midnight.c_str());
  } else {
    PrintFormatted(ctx, 31, layout::kNightRow, s.wordColor, "%s", sjis("  0.0 ％  ").c_str());
    PrintFormatted(ctx, 31, layout::kMidnightRow, s.wordColor, "%s", sjis("  0.0 ％  ").c_str());
  }
}

void DrawForecastLines(Context& ctx, int offset) {
  const MainSettings& s = ctx.config.settings;
  const ForecastFigures f = forecastFigures(s, ctx.calendar, ctx.totals, offset);

  if (offset == 0) {
    PrintAmountLine(ctx, layout::kForecastRow, s.wordColor, "今月分予想", 6, f.forecast, " 円");
  } else {
    BlankRows(ctx, 3, layout::kForecastRow, layout::kForecastRow, kFigureLineWidth);
  }

  if (f.ratioToPrevious) {
    PrintFigureLine(ctx, layout::kPreviousRatioRow, s.wordColor, sjis("前月比"), kRatioWidth,
                    formatRatio(*f.ratioToPrevious, 5) + sjis(" ％"));
  } else {
    BlankRows(ctx, 3, layout::kPreviousRatioRow, layout::kPreviousRatioRow, kFigureLineWidth);
  }

  if (f.ratioToTarget) {
    PrintFigureLine(ctx, layout::kTargetRatioRow, s.wordColor, sjis("対目標金額率"), kRatioWidth,
                    formatRatio(*f.ratioToTarget, 5) + sjis(" ％"));
  }
}

}  // namespace mibo
