// Joining the sums of a part of a log into the totals, in file order and program order,
// so that the totals are those of adding every call one after another.
#include <algorithm>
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

std::int32_t figureAt(const CallFigures& figures, std::size_t i) {
  std::int32_t value = 0;
  std::memcpy(&value, reinterpret_cast<const unsigned char*>(&figures) + i * sizeof value,
              sizeof value);
  return value;
}

void setFigureAt(CallFigures& figures, std::size_t i, std::int32_t value) {
  std::memcpy(reinterpret_cast<unsigned char*>(&figures) + i * sizeof value, &value, sizeof value);
}

// The largest magnitude among the figures.
std::int64_t largestFigure(const CallFigures& figures) {
  std::int64_t most = 0;
  for (std::size_t i = 0; i < kFigures; ++i) {
    const std::int64_t value = figureAt(figures, i);
    most = std::max(most, value < 0 ? -value : value);
  }
  return most;
}

// Adds every figure of the sums to the totals'.
void addFigures(CallFigures& totals, const CallFigures& sums) {
  for (std::size_t i = 0; i < kFigures; ++i) {
    std::int32_t total = figureAt(totals, i);
    addSaturated(total, figureAt(sums, i));
    setFigureAt(totals, i, total);
  }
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
