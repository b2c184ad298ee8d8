// The calendar of a run: today, the shown main period and the one before it, and the
// period table of the main period and every net.
#pragma once

#include <array>
#include <cstdint>

namespace mibo {

struct AggregationPeriod {
  std::int16_t startYear = 0;  // two digits
  std::int16_t startMonth = 0;
  std::int16_t startDay = 0;
  std::int16_t endYear = 0;
  std::int16_t endMonth = 0;
  std::int16_t endDay = 0;
};

constexpr int kPeriodSlots = 11;  // slot 0 main, slot n + 1 net n
constexpr int kDaySlots = 40;
// Today, the anchor of the shown main period and the 2 x 11 period table.
struct Calendar {
  std::int16_t todayYear = 0;  // two digits
  std::int16_t todayMonth = 0;
  std::int16_t todayDay = 0;
  std::int16_t anchorYear = 0;
  std::int16_t anchorMonth = 0;
  // [p][slot]: p 0 the shown period, 1 the one before.
  std::array<std::array<AggregationPeriod, kPeriodSlots>, 2> periodTable{};
};

}  // namespace mibo
