// The figures of the basic-data window: the period's total, connection time and band
// shares, and the forecast and ratio lines, with the day counts every forecast rests on.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "charges/charges.h"
#include "platform/sjis.h"
#include "screen/layout.h"
#include "screen/screen.h"

namespace mibo {

namespace {

// Columns a figure takes as printed.
int figureWidth(long long value) {
  return static_cast<int>(std::to_string(value).size());
}

}  // namespace

void DrawPeriodLine(Context& ctx) {
  const AggregationPeriod& shown = ctx.calendar.periodTable[0][0];
  PrintFormatted(ctx, 3, layout::kPeriodRow, ctx.config.settings.wordColor,
                 sjis("集計期間  :   '%2d/%2d/%2d ～ '%2d/%2d/%2d\n").c_str(), shown.startYear,
                 shown.startMonth, shown.startDay, shown.endYear, shown.endMonth, shown.endDay);
}

// Writes the total, connection time and band shares of the shown period.
void DrawPeriodValues(Context& ctx) {
  const MainSettings& s = ctx.config.settings;
  const Totals& totals = ctx.totals;
  const std::int32_t total = totals.periodTelCharge[0];

  // The figure ends in column 35; a wide one takes the label's blanks before it, and the
  // field starts at column 27 at least so a shorter figure clears what a wider one left.
  const int width = std::max(figureWidth(total), 9);
  PrintFormatted(ctx, 36 - width, layout::kTotalRow, s.totalColor, sjis("%*ld 円").c_str(), width,
                 static_cast<long>(total));

  const SplitTime time = splitSeconds(totals.periodSeconds[0]);
  PrintFormatted(ctx, 25, layout::kTimeRow, s.wordColor, sjis("%2ld時間%2d分%2d秒").c_str(),
                 static_cast<long>(time.hours), static_cast<int>(time.minutes),
                 static_cast<int>(time.seconds));

  if (total != 0) {
    const std::string night = formatRatio(ratioTenths(totals.nightCharge, total), 3);
    const std::string midnight = formatRatio(ratioTenths(totals.midnightCharge, total), 3);
    PrintFormatted(ctx, 31, layout::kNightRow, s.wordColor, sjis("%s ％").c_str(), night.c_str());
    PrintFormatted(ctx, 31, layout::kMidnightRow, s.wordColor, sjis("%s ％").c_str(),
                   midnight.c_str());
  } else {
    PrintFormatted(ctx, 31, layout::kNightRow, s.wordColor, "%s", sjis("  0.0 ％  ").c_str());
    PrintFormatted(ctx, 31, layout::kMidnightRow, s.wordColor, "%s", sjis("  0.0 ％  ").c_str());
  }
}

// Writes the forecast and the ratios to the period before and to the target.
void DrawForecastLines(Context& ctx, int offset) {
  const MainSettings& s = ctx.config.settings;
  const PeriodDays days = CountPeriodDays(ctx.calendar, ctx.calendar.periodTable[0][0], offset);
  const std::int64_t total = ctx.totals.periodTelCharge[0];
  // A period that counts no days (only possible with a broken calendar) forecasts itself.
  const std::int64_t forecast =
      days.elapsedDays > 0 ? total * days.periodDays / days.elapsedDays : total;

  if (offset == 0) {
    // The figure ends in column 35 as the total's does.
    char figure[24];
    std::snprintf(figure, sizeof figure, "%6lld", static_cast<long long>(forecast));
    PrintFigureLine(ctx, layout::kForecastRow, s.wordColor, "今月分予想", figure, " 円");
  } else {
    BlankRows(ctx, 3, layout::kForecastRow, layout::kForecastRow, 36);
  }

  const std::int32_t previous = ctx.totals.periodTelCharge[1];
  if (previous != 0) {
    PrintFigureLine(ctx, layout::kPreviousRatioRow, s.wordColor, "前月比",
                    formatRatio(ratioTenths(forecast, previous), 5), " ％");
  } else {
    BlankRows(ctx, 3, layout::kPreviousRatioRow, layout::kPreviousRatioRow, 36);
  }

  if (s.feeTarget != 0) {
    PrintFigureLine(ctx, layout::kTargetRatioRow, s.wordColor, "対目標金額率",
                    formatRatio(ratioTenths(forecast, s.feeTarget), 5), " ％");
  }
}

}  // namespace mibo
