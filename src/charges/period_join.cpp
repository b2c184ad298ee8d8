// Joining the sums of a part of a log into the totals, in file order and program order,
// so that the totals are those of adding every call one after another.
#include <algorithm>
#include <array>
#include <cstring>
#include <limits>
#include <type_traits>

#include "charges/loading.h"

namespace mibo {

namespace {

// The call figures as one run of 32-bit numbers, read and written through their bytes.
static_assert(std::has_unique_object_representations_v<CallFigures> &&
                  sizeof(CallFigures) % sizeof(std::int32_t) == 0,
              "the call figures must be 32-bit numbers without gaps");
constexpr std::size_t kFigures = sizeof(CallFigures) / sizeof(std::int32_t);

using Figures = std::array<std::int32_t, kFigures>;

// The figures copied out as plain numbers, so that the loops over them run many at once.
Figures figuresOf(const CallFigures& figures) {
  Figures out;
  std::memcpy(out.data(), &figures, sizeof figures);
  return out;
}

// The largest magnitude among the figures.
std::int64_t largestFigure(const CallFigures& figures) {
  const Figures values = figuresOf(figures);
  std::int64_t most = 0;
  for (const std::int32_t value : values) {
    const std::int64_t wide = value;
    most = std::max(most, wide < 0 ? -wide : wide);
  }
  return most;
}

// Adds every figure of the sums to the totals'.
void addFigures(CallFigures& totals, const CallFigures& sums) {
  Figures total = figuresOf(totals);
  const Figures add = figuresOf(sums);
  for (std::size_t i = 0; i < kFigures; ++i) {
    total[i] = clamp32(static_cast<std::int64_t>(total[i]) + add[i]);
  }
  std::memcpy(static_cast<void*>(&totals), total.data(), sizeof totals);
}

}  // namespace

bool joinPartSums(const Context& ctx, Totals& t, int sw, const PartSums& sums,
                  const PartNames& names) {
  if (sw < 0 || sw >= kMaxPrograms || sums.plain || names.full()) return false;
  // Every figure a call adds to, however it was added up, stays within the limits while it
  // starts this far from them; the grand total takes only charges, never negative.
  const std::int64_t start = std::max<std::int64_t>(largestFigure(t), t.callNames.largestCharge);
  if (start + sums.reach > std::numeric_limits<std::int32_t>::max()) return false;
  addFigures(t, sums);
  addPartNames(t.callNames, names);
  billTierCalls(ctx, t, sums);
  return true;
}

}  // namespace mibo
