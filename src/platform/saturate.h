// 32-bit totals that hold at their limits instead of wrapping: absurd input (a log of
// 999999-yen calls, a huge correction) must never turn a total negative.
#pragma once

#include <algorithm>
#include <cstdint>
#include <limits>

namespace mibo {

// A 64-bit result held in 32 bits, saturating instead of wrapping.
constexpr std::int32_t clamp32(std::int64_t value) {
  return static_cast<std::int32_t>(std::clamp<std::int64_t>(
      value, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()));
}

// Adds to a 32-bit total, holding at the limits.
constexpr void addSaturated(std::int32_t& total, std::int64_t value) {
  total = clamp32(static_cast<std::int64_t>(total) + value);
}

}  // namespace mibo
