// Net connection fees: which nets a call belongs to, its billed minutes, the fee by the
// net's rules over the net's own periods, the merging of nets that share a title, and
// the base fee and cap.
#include <algorithm>
#include <cstring>
#include <string_view>
#include <type_traits>

#include "charges/charges_internal.h"
#include "charges/loading.h"

namespace mibo {

namespace {

constexpr std::int64_t kMinutesPerDay = 1440;

// True when the destination begins with one of the net's names, each compared over its
// own length or the program's key length, whichever is shorter.
bool matchesNet(const NetEntry& net, std::string_view name, std::size_t keyLength) {
  // A call without a destination belongs to no net, whatever the key length.
  if (name.empty()) return false;
  for (const std::string& slot : net.names) {
    if (slot.empty()) continue;
    const std::size_t k = std::min(slot.size(), keyLength);
    if (k == 0) return true;
    if (name.size() < k || name[0] != slot[0]) continue;
    if (std::memcmp(name.data(), slot.data(), k) == 0) return true;
  }
  return false;
}

// The fee of a number of minutes under one rule; a rule without a unit bills nothing.
std::int64_t ruleFee(const FeeRule& rule, std::int64_t minutes) {
  if (rule.unitMinutes == 0) return 0;
  return minutes * rule.amount / rule.unitMinutes;
}

// True when a call from startMinute to endMinute lies inside a rule's time window. A
// window whose end is before its start runs over midnight.
bool fitsWindow(const FeeRule& rule, std::int64_t startMinute, std::int64_t endMinute) {
  if (rule.low <= rule.high) return rule.low <= startMinute && endMinute <= rule.high;
  if (rule.low <= startMinute) return endMinute <= rule.high + kMinutesPerDay;
  return endMinute <= rule.high;
}

}  // namespace

namespace {

// Bills the minutes of one call in period p of a net of minute tiers, by the minutes
// billed before it: the fee of the tier it falls in (or of the two it crosses), else the
// net's first rule; then the minutes count.
void billTierMinutes(Totals& t, const NetEntry& net, std::size_t pi, std::size_t ni, int d,
                     std::int64_t minutes) {
  const bool inDays = d >= 0 && d < kDaySlots;
  const auto di = static_cast<std::size_t>(inDays ? d : 0);
  const int rules = std::clamp<int>(net.ruleCount, 0, kMaxRules);
  bool applied = false;
  const std::int64_t before = t.netRuleMinutes[pi][0][ni];
  for (int r = 1; r < rules; ++r) {
    const FeeRule& rule = net.rules[static_cast<std::size_t>(r)];
    if (rule.low <= before && before + minutes <= rule.high) {
      addSaturated(t.netFee[pi][ni], ruleFee(rule, minutes));
      applied = true;
      break;
    }
    if (rule.low <= before && before <= rule.high) {
      // The call crosses the tier's upper bound; beyond the last tier the rate stays.
      const FeeRule& next = r + 1 < rules ? net.rules[static_cast<std::size_t>(r + 1)] : rule;
      addSaturated(t.netFee[pi][ni], ruleFee(rule, rule.high - before));
      addSaturated(t.netFee[pi][ni], ruleFee(next, before + minutes - rule.high));
      applied = true;
      break;
    }
  }
  if (!applied) {
    const std::int64_t fee = ruleFee(net.rules[0], minutes);
    addSaturated(t.netFee[pi][ni], fee);
    if (inDays) addSaturated(t.netDayFee[pi][di][ni], fee);
  }
  addSaturated(t.netRuleMinutes[pi][0][ni], minutes);
}

// Bills one call to net n, which it belongs to, in each of the net's periods that holds
// it (inPeriod[p]), at the day day(p) (-1 outside the 40 slots), into the totals or into the
// sums target(p) of a part; the sums leave the minute tiers to the join. Returns the
// largest amount it added to any one total.
template <class TargetOf, class DayOf>
std::int64_t billCallToNet(const Context& ctx, TargetOf&& target, int n, const CallRecord& call,
                           const bool (&inPeriod)[2], DayOf&& day) {
  const auto ni = static_cast<std::size_t>(n);
  const NetEntry& net = ctx.config.netTable[ni];
  const std::int64_t billable =
      std::max<std::int64_t>(0, static_cast<std::int64_t>(call.durationSeconds) -
                                    (static_cast<std::int64_t>(net.changeSec) + net.fix));
  const std::int64_t minutes = billable / 60 + 1;
  // The rule that bills the call, and its fee, are the same in either period: a time
  // window that holds it (0 for none: the net's first rule). Tiers are billed by the
  // minutes before the call, period by period.
  std::size_t windowRule = 0;
  std::int64_t fee = 0;
  if (net.ruleKind != RuleKind::MinuteTiers) {
    const int rules = std::clamp<int>(net.ruleCount, 0, kMaxRules);
    if (net.ruleKind == RuleKind::TimeWindows) {
      const std::int64_t startMinute = call.startSeconds / 60;
      const std::int64_t endMinute = (call.startSeconds + billable) / 60;
      for (int r = 1; r < rules; ++r) {
        if (fitsWindow(net.rules[static_cast<std::size_t>(r)], startMinute, endMinute)) {
          windowRule = static_cast<std::size_t>(r);
          break;
        }
      }
    }
    fee = ruleFee(net.rules[windowRule], minutes);
  }
  std::int64_t reach = 0;
  for (int p = 0; p <= 1; ++p) {
    if (!inPeriod[static_cast<std::size_t>(p)]) continue;
    auto& t = target(p);
    using Target = std::remove_reference_t<decltype(t)>;
    const auto pi = static_cast<std::size_t>(p);
    reach = std::max({reach, minutes, fee < 0 ? -fee : fee});
    const int d = day(p);
    const bool inDays = d >= 0 && d < kDaySlots;
    const auto di = static_cast<std::size_t>(inDays ? d : 0);
    if (inDays) addSaturated(t.netDayMinutes[pi][di][ni], minutes);

    if (net.ruleKind == RuleKind::MinuteTiers) {
      if constexpr (std::is_same_v<Target, Totals>) {
        billTierMinutes(t, net, pi, ni, d, minutes);
      } else if (t.tierCalls.size() < kMaxTierCalls) {
        t.tierCalls.push_back({static_cast<std::int8_t>(p), static_cast<std::int8_t>(n),
                               static_cast<std::int8_t>(inDays ? d : -1),
                               static_cast<std::int32_t>(minutes)});
      } else {
        t.plain = true;
      }
      continue;
    }
    addSaturated(t.netFee[pi][ni], fee);
    if (inDays) addSaturated(t.netDayFee[pi][di][ni], fee);
    if (windowRule != 0) addSaturated(t.netRuleMinutes[pi][windowRule][ni], minutes);
    addSaturated(t.netRuleMinutes[pi][0][ni], minutes);
  }
  return reach;
}

}  // namespace

bool detail::callMatchesNet(const NetEntry& net, std::string_view name, int keyLength) {
  return matchesNet(net, name, static_cast<std::size_t>(std::clamp(keyLength, 0, kCallNameLength)));
}

void billCallToNets(Context& ctx, const CallRecord& call, int keyLength) {
  const int nets = std::clamp(ctx.config.netCount, 0, kMaxNets);
  const auto key = static_cast<std::size_t>(std::clamp(keyLength, 0, kCallNameLength));
  for (int n = 0; n < nets; ++n) {
    const auto ni = static_cast<std::size_t>(n);
    const NetEntry& net = ctx.config.netTable[ni];
    // Which of the net's two periods hold the call; the name is tested only then.
    bool inPeriod[2];
    for (std::size_t p = 0; p < 2; ++p) {
      inPeriod[p] = detail::dateInPeriod(ctx.calendar.periodTable[p][ni + 1], call.year, call.month,
                                         call.day);
    }
    if (!inPeriod[0] && !inPeriod[1]) continue;
    if (!matchesNet(net, call.destinationName, key)) continue;
    billCallToNet(
        ctx, [&](int) -> Totals& { return ctx.totals; }, n, call, inPeriod,
        [&](int p) { return dayIndexInPeriod(ctx.calendar, call.month, call.day, p, n + 1); });
  }
}

std::int64_t billCallToNets(const Context& ctx, const CallRecord& call, const DateFacts& date,
                            std::uint32_t nets, PartLoadings& part) {
  std::int64_t reach = 0;
  for (std::uint32_t bits = nets; bits != 0; bits &= bits - 1) {
    const int n = __builtin_ctz(bits);
    const bool inPeriod[2] = {date.holds(0, n + 1), date.holds(1, n + 1)};
    reach = std::max(
        reach, billCallToNet(
                   ctx, [&](int p) -> PartSums& { return part.sums(date.loadingOf(p, n + 1)); }, n,
                   call, inPeriod,
                   [&](int p) {
                     return date.day[static_cast<std::size_t>(p)][static_cast<std::size_t>(n + 1)];
                   }));
  }
  return reach;
}

void billTierCalls(const Context& ctx, Totals& totals, const PartSums& sums) {
  for (const TierCall& tier : sums.tierCalls) {
    const auto ni = static_cast<std::size_t>(tier.net);
    billTierMinutes(totals, ctx.config.netTable[ni], static_cast<std::size_t>(tier.p), ni, tier.day,
                    tier.minutes);
  }
}

void mergeNetsWithEqualTitle(Context& ctx) {
  Totals& t = ctx.totals;
  const int nets = std::min(ctx.config.netCount, kMaxNets);
  t.netMerged.fill(0);
  for (int i = 0; i < nets; ++i) {
    const auto ii = static_cast<std::size_t>(i);
    for (int j = i + 1; j < nets; ++j) {
      const auto ji = static_cast<std::size_t>(j);
      if (ctx.config.netTable[ii].title != ctx.config.netTable[ji].title) continue;
      for (std::size_t p = 0; p < 2; ++p) {
        addSaturated(t.netFee[p][ii], t.netFee[p][ji]);
        for (auto& rule : t.netRuleMinutes[p]) addSaturated(rule[ii], rule[ji]);
        for (auto& day : t.netDayMinutes[p]) addSaturated(day[ii], day[ji]);
        for (auto& day : t.netDayFee[p]) addSaturated(day[ii], day[ji]);
      }
      t.netMerged[ji] = 1;
    }
  }
}

void applyBaseFeeAndCap(Context& ctx) {
  Totals& t = ctx.totals;
  const int nets = std::min(ctx.config.netCount, kMaxNets);
  for (int n = 0; n < nets; ++n) {
    const auto ni = static_cast<std::size_t>(n);
    if (t.netMerged[ni] != 0) continue;
    const NetEntry& net = ctx.config.netTable[ni];
    addSaturated(t.netFee[0][ni], net.baseFee);
    addSaturated(t.netFee[1][ni], net.baseFee);
    if (net.feeMax != 0 && t.netFee[0][ni] > net.feeMax) t.netFee[0][ni] = net.feeMax;
  }
}

}  // namespace mibo
