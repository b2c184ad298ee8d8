// One call added up: the plain way, straight into the totals, and into the sums of the
// part of its log being read, with the lookups of the loading. Both give the same figures.
#include <algorithm>

#include "charges/charges_internal.h"
#include "charges/loading.h"

namespace mibo {

void accumulateCall(Context& ctx, int sw, const CallRecord& call) {
  Totals& t = ctx.totals;
  if (sw < 0 || sw >= kMaxPrograms) return;
  const auto si = static_cast<std::size_t>(sw);
  const int keyLength = ctx.config.softwareTable[si].keyLength;
  addSaturated(t.logGrandTotal, call.charge);
  for (int p = 0; p <= 1; ++p) {
    if (!isInPeriod(ctx.calendar, call.year, call.month, call.day, p, 0)) continue;
    const auto pi = static_cast<std::size_t>(p);
    addSaturated(t.softwareCharge[pi][si], call.charge);
    addSaturated(t.softwareSeconds[pi][si], call.durationSeconds);
    // A date whose position falls outside the per-day table counts in the totals only.
    const int d = dayIndexInPeriod(ctx.calendar, call.month, call.day, p, 0);
    if (d >= 0 && d < kDaySlots) {
      const auto di = static_cast<std::size_t>(d);
      addSaturated(t.dayCharge[di][pi], call.charge);
      addSaturated(t.daySeconds[di][pi], call.durationSeconds);
    }
    if (p == 0) {
      classifyCallBands(ctx, call);
      addCallToNameTable(t.callNames, call.destinationName, keyLength, call.charge);
    }
  }
  billCallToNets(ctx, call, keyLength);
}

void addCallToSums(const Context& ctx, int sw, const CallRecord& call, const DateLookup& dates,
                   PartLoadings& part) {
  part.logGrandTotal += call.charge;
  const DateFacts date = dates.facts(call.year, call.month, call.day);
  if (date.periods == 0) return;
  if (date.clash) {
    part.clash = true;
    return;
  }
  part.beginCall();
  const auto si = static_cast<std::size_t>(sw);
  std::int64_t reach = std::max<std::int64_t>(
      call.charge, call.durationSeconds < 0 ? -static_cast<std::int64_t>(call.durationSeconds)
                                            : call.durationSeconds);
  // The destination is looked up only where a period holds the call, as the plain
  // loading looks it up, and once: among the names of the loading whose shown period
  // holds it, else of the first loading that bills it to a net.
  std::uint32_t name = NameTable<int>::kNone;
  PartNames* names = nullptr;
  for (int p = 0; p <= 1; ++p) {
    if (!date.holds(p, 0)) continue;
    const auto pi = static_cast<std::size_t>(p);
    PartSums& sums = part.sums(date.loadingOf(p, 0));
    addSaturated(sums.softwareCharge[pi][si], call.charge);
    addSaturated(sums.softwareSeconds[pi][si], call.durationSeconds);
    if (const int d = date.day[pi][0]; d >= 0) {
      const auto di = static_cast<std::size_t>(d);
      addSaturated(sums.dayCharge[di][pi], call.charge);
      addSaturated(sums.daySeconds[di][pi], call.durationSeconds);
    }
    if (p == 0) {
      classifyCallBands(call, date.holiday, sums);
      names = &part.names(date.loadingOf(0, 0));
      name = names->look(call.destinationName);
      names->list(name, call.charge);
    }
  }
  // The nets one of whose periods holds the date; the name is looked up only then.
  const int nets = std::clamp(ctx.config.netCount, 0, kMaxNets);
  const std::uint32_t netBits = (std::uint32_t{1} << nets) - 1;
  const std::uint32_t netsInPeriod =
      ((date.periods >> 1) | (date.periods >> (kPeriodSlots + 1))) & netBits;
  if (netsInPeriod != 0) {
    if (names == nullptr) {
      const int n = __builtin_ctz(netsInPeriod);
      names = &part.names(date.loadingOf(date.holds(0, n + 1) ? 0 : 1, n + 1));
      name = names->look(call.destinationName);
    }
    reach =
        std::max(reach, billCallToNets(ctx, call, date, netsInPeriod & names->nets(name), part));
  }
  part.endCall(reach);
}

}  // namespace mibo
