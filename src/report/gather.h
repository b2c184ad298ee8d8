// Gathers one aggregation period for `mibo --report`: loaded as the screens load it, and
// its figures taken from the same functions the screens draw them with.
#pragma once

#include "charges/charges.h"
#include "report/period_report.h"
#include "state/context.h"

namespace mibo {

struct GatheredReport {
  PeriodReport report;
  int readErrors = 0;  // logs and the adjustment file that reported a read error
};

// The configured logs that cannot be opened, and why, as warnings.
std::vector<LogWarning> unopenedLogs(const Context& ctx);
// The warning of a log that a read error of a loading cut short.
LogWarning readErrorWarning(const Context& ctx, int sw);

// Loads the period `offset` (0 the one holding today, -1 the one before, ...) with the
// configuration and nets already read into ctx, and gathers its figures, with a warning
// for every log that could not be taken in full. Writes nothing.
GatheredReport gatherPeriodReport(Context& ctx, int offset);
// The same for the period the calendar shows now, `offset` from the current one (the
// shown period stepped there from today's), with the warnings of the logs not opened.
GatheredReport gatherShownPeriod(Context& ctx, int offset, std::vector<LogWarning> unopened);
// The same for a period loaded already, with what its loading met.
GatheredReport gatherLoadedPeriod(const Context& ctx, int offset, std::vector<LogWarning> unopened,
                                  const PeriodLoad& load);

// The furthest period back the screen and the reports go.
constexpr int kFurthestBack = -32767;

}  // namespace mibo
