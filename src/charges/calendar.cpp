// The calendar: month lengths, leap years, holidays and weekdays, today's date, the
// shown main period and the one before it, every net's own periods, and the position of
// a date within a period.
#include <algorithm>
#include <array>

#include "charges/charges.h"
#include "charges/charges_internal.h"

namespace mibo {

using detail::nextYear2;
using detail::prevYear2;

namespace {

// The fixed holidays, the same every year.
constexpr std::array<std::array<int, 2>, 16> kHolidayTable = {{{1, 1},
                                                               {1, 2},
                                                               {1, 3},
                                                               {1, 15},
                                                               {2, 11},
                                                               {3, 21},
                                                               {4, 29},
                                                               {5, 3},
                                                               {5, 4},
                                                               {5, 5},
                                                               {9, 15},
                                                               {9, 23},
                                                               {10, 10},
                                                               {11, 3},
                                                               {11, 23},
                                                               {12, 23}}};

// Gregorian leap rule of a four-digit year.
constexpr bool isLeapYear4(int year) {
  return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

// Days from 1 January 1980 to 1 January of each two-digit year; 80-99 are 1980-1999
// and 00-79 are 2000-2079, so weekdays stay right for today's users.
constexpr std::array<std::int32_t, 100> makeYearStarts() {
  std::array<std::int32_t, 100> starts{};
  for (int yy = 0; yy < 100; ++yy) {
    const int full = yy >= 80 ? 1900 + yy : 2000 + yy;
    std::int32_t days = 0;
    for (int y = 1980; y < full; ++y) days += isLeapYear4(y) ? 366 : 365;
    starts[static_cast<std::size_t>(yy)] = days;
  }
  return starts;
}
constexpr std::array<std::int32_t, 100> kYearStarts = makeYearStarts();

// Clears net n's accumulators of period p.
void clearNetTotals(Totals& totals, int p, int n) {
  const auto pi = static_cast<std::size_t>(p);
  const auto ni = static_cast<std::size_t>(n);
  totals.netFee[pi][ni] = 0;
  for (auto& rule : totals.netRuleMinutes[pi]) rule[ni] = 0;
  for (auto& day : totals.netDayMinutes[pi]) day[ni] = 0;
  for (auto& day : totals.netDayFee[pi]) day[ni] = 0;
  totals.netExtraInfoFee[ni] = 0;
  totals.netSpecialDiscount[ni] = 0;
}

// The period of a row and slot, or null for an index outside the table.
const AggregationPeriod* periodAt(const Calendar& calendar, int p, int slot) {
  if (p < 0 || p > 1 || slot < 0 || slot >= kPeriodSlots) return nullptr;
  return &calendar.periodTable[static_cast<std::size_t>(p)][static_cast<std::size_t>(slot)];
}

}  // namespace

// Start and end of a period that begins on day `first` of a nominal month; a start day
// the month lacks moves to the 1st of the next month, an end day past the end month's
// length becomes its last day. A leap year's February has its 29th, so closing on the
// 28th the next period starts on the 29th: no day falls between two periods.
AggregationPeriod periodFromMonth(int year, int month, int first) {
  AggregationPeriod period;
  int startYear = year;
  int startMonth = month;
  int startDay = first;
  if (first > lastDayOf(year, month)) {
    startDay = 1;
    if (++startMonth > 12) {
      startMonth = 1;
      startYear = nextYear2(startYear);
    }
  }
  int endYear = year;
  int endMonth = month + 1;
  if (endMonth > 12) {
    endMonth = 1;
    endYear = nextYear2(endYear);
  }
  int endDay = first - 1;
  if (endDay > daysInMonth(endMonth)) endDay = lastDayOf(endYear, endMonth);
  period.startYear = static_cast<std::int16_t>(startYear);
  period.startMonth = static_cast<std::int16_t>(startMonth);
  period.startDay = static_cast<std::int16_t>(startDay);
  period.endYear = static_cast<std::int16_t>(endYear);
  period.endMonth = static_cast<std::int16_t>(endMonth);
  period.endDay = static_cast<std::int16_t>(endDay);
  return period;
}

int lastDayOf(int year, int month) {
  if (month == 2 && isLeapYear2(year)) return 29;
  return daysInMonth(month);
}

bool isLeapYear2(int year) {
  return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

void readToday(Context& ctx) {
  const CivilDate today = ctx.clock->today();
  auto& cal = ctx.calendar;
  cal.todayYear = static_cast<std::int16_t>(((today.year % 100) + 100) % 100);
  cal.todayMonth = static_cast<std::int16_t>(today.month);
  cal.todayDay = static_cast<std::int16_t>(today.day);
  setMainPeriodFromDate(ctx, cal.todayYear, cal.todayMonth, cal.todayDay, 0);
  const AggregationPeriod& shown = cal.periodTable[0][0];
  setMainPeriodFromDate(ctx, shown.startYear, shown.startMonth - 1, shown.startDay, 1);
}

void setMainPeriodFromDate(Context& ctx, int year, int month, int day, int p) {
  if (p < 0 || p > 1) return;
  const int first = ctx.config.settings.periodStartDay;
  int startDay = first;
  int startMonth = day < first ? month - 1 : month;
  int startYear = year;
  if (startMonth <= 0) {
    startYear = prevYear2(year);
    startMonth += 12;
  }
  if (p == 0) {
    ctx.calendar.anchorMonth = static_cast<std::int16_t>(startMonth);
    ctx.calendar.anchorYear = static_cast<std::int16_t>(startYear);
  }
  if (startDay > lastDayOf(startYear, startMonth)) {
    startDay = 1;
    if (++startMonth > 12) {
      startMonth = 1;
      startYear = nextYear2(startYear);
    }
  }
  AggregationPeriod& period = ctx.calendar.periodTable[static_cast<std::size_t>(p)][0];
  period.startYear = static_cast<std::int16_t>(startYear);
  period.startMonth = static_cast<std::int16_t>(startMonth);
  period.startDay = static_cast<std::int16_t>(startDay);
}

void stepShownPeriod(Context& ctx, int delta) {
  auto& cal = ctx.calendar;
  int month = cal.anchorMonth + delta;
  int year = cal.anchorYear;
  if (month <= 0) {
    month = 12;
    year = prevYear2(year);
  } else if (month >= 13) {
    month = 1;
    year = nextYear2(year);
  }
  cal.anchorMonth = static_cast<std::int16_t>(month);
  cal.anchorYear = static_cast<std::int16_t>(year);

  const int first = ctx.config.settings.periodStartDay;
  int startMonth = month;
  int startDay = first;
  int startYear = year;
  if (first > lastDayOf(year, month)) {
    startDay = 1;
    ++startMonth;
  }
  if (startMonth == 13) {
    startMonth = 1;
    startYear = nextYear2(startYear);
  }
  AggregationPeriod& shown = cal.periodTable[0][0];
  shown.startYear = static_cast<std::int16_t>(startYear);
  shown.startMonth = static_cast<std::int16_t>(startMonth);
  shown.startDay = static_cast<std::int16_t>(startDay);
  setMainPeriodFromDate(ctx, startYear, startMonth - 1, startDay, 1);
}

void completeMainPeriodEnd(Context& ctx, int p) {
  if (p < 0 || p > 1) return;
  const auto& cal = ctx.calendar;
  int endDay = ctx.config.settings.periodStartDay - 1;
  int endMonth = cal.anchorMonth + 1 - p;
  int endYear = cal.anchorYear;
  if (endMonth > 12) {
    endMonth = 1;
    endYear = nextYear2(endYear);
  }
  if (endDay > daysInMonth(endMonth)) endDay = lastDayOf(endYear, endMonth);
  AggregationPeriod& period = ctx.calendar.periodTable[static_cast<std::size_t>(p)][0];
  period.endYear = static_cast<std::int16_t>(endYear);
  period.endMonth = static_cast<std::int16_t>(endMonth);
  period.endDay = static_cast<std::int16_t>(endDay);
}

void computeNetPeriods(Context& ctx, int offset) {
  const auto& cal = ctx.calendar;
  const int nets = std::min(ctx.config.netCount, kMaxNets);
  for (int p = 0; p <= 1; ++p) {
    // Every slot is cleared, so a table that held more nets before leaves nothing behind.
    for (int n = 0; n < kMaxNets; ++n) clearNetTotals(ctx.totals, p, n);
    for (int n = 0; n < nets; ++n) {
      const int first = ctx.config.netTable[static_cast<std::size_t>(n)].periodStartDay;
      int month = cal.todayMonth + offset - p;
      if (cal.todayDay < first) --month;
      int year = cal.todayYear;
      if (month <= 0) {
        // As many whole years back as the month needs, in one step.
        const int years = (-month) / 12 + 1;
        month += 12 * years;
        year = ((year - years) % 100 + 100) % 100;
      }
      ctx.calendar.periodTable[static_cast<std::size_t>(p)][static_cast<std::size_t>(n + 1)] =
          periodFromMonth(year, month, first);
    }
  }
}

YearMonth adjustmentMonth(const AggregationPeriod& period, int first) {
  YearMonth named{period.startYear, period.startMonth};
  // Moved to the 1st of a month that holds the next period's start too: named by the
  // month it was moved from, in which no period starts.
  const bool moved = first >= 2 && period.startDay == 1;
  if (moved && first <= lastDayOf(period.startYear, period.startMonth)) {
    if (--named.month == 0) {
      named.month = 12;
      named.year = prevYear2(named.year);
    }
  }
  return named;
}

bool olderVersionsSharedMonth(int month, int first) {
  // They moved a start day to the 1st of the next month by the fixed month lengths, and
  // named each period by the month it starts in.
  const int before = month == 1 ? 12 : month - 1;
  return first >= 2 && first > daysInMonth(before) && first <= daysInMonth(month);
}

bool isInPeriod(const Calendar& calendar, int year, int month, int day, int p, int slot) {
  const AggregationPeriod* period = periodAt(calendar, p, slot);
  return period != nullptr && detail::dateInPeriod(*period, year, month, day);
}

int dayIndexInPeriod(const Calendar& calendar, int month, int day, int p, int slot) {
  const AggregationPeriod* period = periodAt(calendar, p, slot);
  if (period == nullptr) return -1;
  // Counted from the period's first real day, so that without a closing day the 1st is
  // index 0 as in every other period.
  const int first = detail::firstDayOf(*period);
  if (month == period->startMonth && day >= period->startDay) return day - first;
  return daysInMonth(period->startMonth) - first + day;
}

std::int32_t computeDayNumber(int year, int month, int day) {
  std::int32_t number = year >= 0 && year <= 99 ? kYearStarts[static_cast<std::size_t>(year)] : 0;
  const int lastFullMonth = std::min(std::max(month - 1, 0), 12);
  for (int k = 1; k <= lastFullMonth; ++k) {
    number += daysInMonth(k);
    if (k == 2 && isLeapYear2(year)) ++number;
  }
  return number + day + 1;
}

bool isHolidayOrWeekend(int month, int day, std::int32_t dayNumber) {
  const int weekday = static_cast<int>(((dayNumber % 7) + 7) % 7);
  for (const auto& holiday : kHolidayTable) {
    if (month == holiday[0] && day == holiday[1]) return true;
  }
  for (const auto& holiday : kHolidayTable) {
    if (month == holiday[0] && day == holiday[1] + 1 && weekday == 1) return true;
  }
  return weekday == 0 || weekday == 6;
}

SplitTime splitSeconds(std::int32_t seconds) {
  const std::int32_t hours = seconds / 3600;
  SplitTime time;
  time.hours = hours;
  time.minutes = static_cast<std::int16_t>(seconds / 60 - 60 * hours);
  time.seconds = static_cast<std::int16_t>(seconds % 60);
  return time;
}

PeriodDays CountPeriodDays(const Calendar& calendar, const AggregationPeriod& period, int offset) {
  // From the first real day: without a closing day the period starts on "day 0", and
  // counting from it made the last day of the month one day more than the period has.
  const int ds = detail::firstDayOf(period);
  const int de = period.endDay;
  const int startLength = daysInMonth(period.startMonth);
  int periodDays = 0;
  if (ds == 1) {
    if (de <= 0) {
      // A closing day of 0 (or none) ends the period on "day 0" (or -1) of the next
      // month: it is the whole start month, so count that month's real length.
      periodDays = lastDayOf(period.startYear, period.startMonth);
    } else {
      periodDays = de == daysInMonth(period.endMonth) ? startLength : de;
    }
  } else {
    periodDays = startLength - ds + 1 + de;
  }

  int elapsedDays = periodDays;
  if (offset == 0) {
    const int dt = calendar.todayDay;
    elapsedDays =
        calendar.todayMonth == period.startMonth ? dt - ds + 1 : startLength - ds + 1 + dt;
    // Today lies in the current period, so this is at least 1; the guard keeps every
    // forecast's divisor safe even if the calendar was never read.
    elapsedDays = std::max(elapsedDays, 1);
  }
  PeriodDays result;
  result.periodDays = static_cast<std::int16_t>(std::clamp(periodDays, -32768, 32767));
  result.elapsedDays = static_cast<std::int16_t>(std::clamp(elapsedDays, -32768, 32767));
  return result;
}

}  // namespace mibo
