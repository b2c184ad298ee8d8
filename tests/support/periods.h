// Periods written as their dates, for the tests of the calendar and the screens.
#pragma once

#include <cstdint>

#include "state/calendar.h"

namespace mibo::test {

// A period from its start and end dates (two-digit years).
inline AggregationPeriod period(int sy, int sm, int sd, int ey, int em, int ed) {
  AggregationPeriod p;
  p.startYear = static_cast<std::int16_t>(sy);
  p.startMonth = static_cast<std::int16_t>(sm);
  p.startDay = static_cast<std::int16_t>(sd);
  p.endYear = static_cast<std::int16_t>(ey);
  p.endMonth = static_cast<std::int16_t>(em);
  p.endDay = static_cast<std::int16_t>(ed);
  return p;
}

}  // namespace mibo::test
