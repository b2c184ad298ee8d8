// Small helpers shared by the charge files: two-digit year steps, dates in a period and
// field numbers read from the line buffer.
#pragma once

#include <cstdint>
#include <limits>
#include <string_view>

#include "platform/saturate.h"
#include "platform/text_file.h"
#include "state/calendar.h"
#include "state/configuration.h"

namespace mibo::detail {

// The year before a two-digit year; year 00 follows 99.
constexpr int prevYear2(int year) {
  return year == 0 ? 99 : year - 1;
}
// The year after a two-digit year; year 99 is followed by 00.
constexpr int nextYear2(int year) {
  return year == 99 ? 0 : year + 1;
}

// True when a date lies in a period: in its start month from the start day, or in its
// end month up to the end day. A period whose start moved to the 1st of its end month
// holds that month only up to its end day: the next period starts after it.
inline bool dateInPeriod(const AggregationPeriod& period, int year, int month, int day) {
  const bool inEndMonth = year == period.endYear && month == period.endMonth;
  if (year == period.startYear && month == period.startMonth && day >= period.startDay) {
    return !inEndMonth || day <= period.endDay;
  }
  return inEndMonth && day <= period.endDay;
}

// The first real day of a period: its start day, or the 1st for a period that starts on
// day 0 or before (no closing day, or a negative one: calendar months).
inline int firstDayOf(const AggregationPeriod& period) {
  return period.startDay < 1 ? 1 : period.startDay;
}

// The byte at a 0-based column that may be negative or past the line; 0 there.
inline unsigned char byteAt(const LineBuffer& line, int column) {
  return column < 0 ? 0 : line.at(static_cast<std::size_t>(column));
}

// The number in a two-character field whose both bytes lie in the line, as readNumberAt
// reads it: blanks first, then a sign, then digits.
inline std::int32_t twoCharNumber(const unsigned char* field) {
  const unsigned x = field[0];
  const unsigned y = field[1];
  const unsigned tens = x - '0';
  const unsigned ones = y - '0';
  if (tens <= 9) return static_cast<std::int32_t>(ones <= 9 ? tens * 10 + ones : tens);
  if (ones > 9) return 0;
  if (x == ' ' || x == '\t' || x == '+') return static_cast<std::int32_t>(ones);
  return x == '-' ? -static_cast<std::int32_t>(ones) : 0;
}

// True when the destination belongs to the net under the key length, as billCallToNets
// decides it.
bool callMatchesNet(const NetEntry& net, std::string_view name, int keyLength);

}  // namespace mibo::detail
