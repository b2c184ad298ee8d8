// Sorting the telephone charge of the shown period into the company's time bands by each
// call's start and end, and the band totals the screens derive from the accumulators.
#include "charges/charges_internal.h"
#include "charges/loading.h"

namespace mibo {

namespace {
constexpr std::int32_t k0800 = 28800;
constexpr std::int32_t k1900 = 68400;
constexpr std::int32_t k2200 = 79200;
constexpr std::int32_t k2300 = 82800;
// Adds a call's charge to the band accumulators.
void addCallBands(CallFigures& t, const CallRecord& call, bool holiday) {
  const std::int64_t start = call.startSeconds;
  const std::int64_t end = start + call.durationSeconds;
  if (holiday) {
    addSaturated(t.teleJawsCharge, call.charge);
    if (start < k2300 && end >= k0800) addSaturated(t.nightCharge, call.charge);
  }
  if (!holiday && start >= k1900 && end < k2300) addSaturated(t.nightCharge, call.charge);
  if (start >= k2300 || end < k0800) addSaturated(t.midnightChargeRaw, call.charge);
  if (!holiday && (start >= k2200 || end < k0800)) addSaturated(t.teleJawsCharge, call.charge);
}

}  // namespace

void classifyCallBands(Context& ctx, const CallRecord& call) {
  addCallBands(ctx.totals, call, isHolidayOrWeekend(call.month, call.day, call.dayNumber));
}

void classifyCallBands(const CallRecord& call, bool holiday, CallFigures& figures) {
  addCallBands(figures, call, holiday);
}

std::int32_t bandTotal(const Context& ctx, TimeBand band) {
  const Totals& t = ctx.totals;
  std::int32_t total = 0;
  switch (band) {
    case TimeBand::Noon:
      addSaturated(total, static_cast<std::int64_t>(t.periodTelCharge[0]) - t.nightCharge -
                              t.midnightCharge);
      break;
    case TimeBand::Night:
      addSaturated(total,
                   static_cast<std::int64_t>(t.nightCharge) + t.midnightCharge - t.teleJawsCharge);
      break;
    case TimeBand::NightJaws:
      addSaturated(total, static_cast<std::int64_t>(t.teleJawsCharge) - t.midnightCharge);
      break;
    case TimeBand::Midnight:
      total = t.midnightCharge;
      break;
  }
  return total;
}

}  // namespace mibo
