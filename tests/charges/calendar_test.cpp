// Calendar tests: the shown period and the one before for several closing days, stepping,
// the net periods, membership and day positions, day numbers, holidays and weekdays.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "support/charges_fixture.h"
#include "support/periods.h"

namespace mibo::test {
namespace {

using Ymd = std::tuple<int, int, int>;

// Puts a period's start into one comparable value, so a single expectation checks year, month and
// day together. The year is the calendar's two-digit one.
Ymd startOf(const AggregationPeriod& p) {
  return {p.startYear, p.startMonth, p.startDay};
}
Ymd endOf(const AggregationPeriod& p) {
  return {p.endYear, p.endMonth, p.endDay};
}

// Today's periods as the start-up and every period loading leave them.
void periodsForToday(Context& ctx) {
  // Today has to be read before the ends are completed, because row 0 (the shown period) and row 1
  // (the one before) both follow from today's date. Tests that move the clock call this again to
  // bring the main calendar back to today's period.
  readToday(ctx);
  completeMainPeriodEnd(ctx, 0);
  completeMainPeriodEnd(ctx, 1);
}

struct PeriodCase {
  const char* what;
  // The day after the closing day: 21 for closing day 20, 1 for closing day 0, and 0 when there is
  // no closing day.
  int firstDay;
  // Carries a four-digit year, while the expected dates below carry two digits, so 2000 here is
  // matched by 0 there.
  CivilDate today;
  Ymd shownStart, shownEnd, beforeStart, beforeEnd;
};

// Covers both the choice of period and its dates. With first day 21, 10 March has not reached the
// 21st, so the period started on 21 February; 25 December has passed it, so the period runs into
// January of the next year. An end is normally the first day less one in the following month, so
// first day 1 gives the end "4/0" and first day 0 gives "4/-1". Both stand for the last day of
// March.
TEST(MainPeriod, ShownPeriodAndTheOneBefore) {
  const PeriodCase cases[] = {
      {"closing day 20, mid-month",
       21,
       {1994, 3, 10},
       {94, 2, 21},
       {94, 3, 20},
       {94, 1, 21},
       {94, 2, 20}},
      {"closing day 20, into the new year",
       21,
       {1994, 12, 25},
       {94, 12, 21},
       {95, 1, 20},
       {94, 11, 21},
       {94, 12, 20}},
      {"on the first day itself",
       21,
       {1994, 3, 21},
       {94, 3, 21},
       {94, 4, 20},
       {94, 2, 21},
       {94, 3, 20}},
      {"closing day 30: 31 February moves to 1 March",
       31,
       {1994, 4, 15},
       {94, 3, 31},
       {94, 4, 30},
       {94, 3, 1},
       {94, 3, 30}},
      {"closing day 29 in a leap year",
       30,
       {1996, 2, 10},
       {96, 1, 30},
       {96, 2, 29},
       {95, 12, 30},
       {96, 1, 29}},
      {"closing day 29 in a common year",
       30,
       {1995, 2, 10},
       {95, 1, 30},
       {95, 2, 28},
       {94, 12, 30},
       {95, 1, 29}},
      {"closing day 29 after February",
       30,
       {1996, 3, 10},
       {96, 3, 1},
       {96, 3, 29},
       {96, 1, 30},
       {96, 2, 29}},
      {"closing day 0: calendar months, end day 0",
       1,
       {1994, 3, 10},
       {94, 3, 1},
       {94, 4, 0},
       {94, 2, 1},
       {94, 3, 0}},
      {"no closing day: calendar months, end day -1",
       0,
       {1994, 3, 10},
       {94, 3, 0},
       {94, 4, -1},
       {94, 2, 0},
       {94, 3, -1}},
      {"across the century, before the first day",
       21,
       {2000, 1, 10},
       {99, 12, 21},
       {0, 1, 20},
       {99, 11, 21},
       {99, 12, 20}},
      {"across the century, after the first day",
       21,
       {2000, 1, 25},
       {0, 1, 21},
       {0, 2, 20},
       {99, 12, 21},
       {0, 1, 20}},
      {"a year of 2000s in a leap February",
       30,
       {2024, 2, 10},
       {24, 1, 30},
       {24, 2, 29},
       {23, 12, 30},
       {24, 1, 29}},
  };
  for (const auto& c : cases) {
    // Names the table row in the failure message, since the expectations below are the same lines
    // for every case.
    SCOPED_TRACE(c.what);
    ChargesContext ctx(c.today, c.firstDay);
    periodsForToday(*ctx);
    // Indexed by period first (0 shown, 1 the one before) and by slot second. Slot 0 is the main
    // calendar, and the net in netTable[0] has slot 1.
    const auto& table = ctx->calendar.periodTable;
    EXPECT_EQ(startOf(table[0][0]), c.shownStart);
    EXPECT_EQ(endOf(table[0][0]), c.shownEnd);
    EXPECT_EQ(startOf(table[1][0]), c.beforeStart);
    EXPECT_EQ(endOf(table[1][0]), c.beforeEnd);
  }
}

// The century is dropped when today is read: 1994 becomes 94 and 2005 becomes 5, not 105.
TEST(MainPeriod, TodayKeepsTwoDigitsOfTheYear) {
  ChargesContext ctx({1994, 3, 10});
  readToday(*ctx);
  EXPECT_EQ(ctx->calendar.todayYear, 94);
  EXPECT_EQ(ctx->calendar.todayMonth, 3);
  EXPECT_EQ(ctx->calendar.todayDay, 10);

  ChargesContext later({2005, 11, 7});
  readToday(*later);
  EXPECT_EQ(later->calendar.todayYear, 5);
}

// The stored ends are day 0 or -1 of April, so comparing a day with the end day alone would shut
// out the whole of March. Membership has to take in 31 March and still refuse 1 April, and row 1
// has to do the same for February.
TEST(MainPeriod, CalendarMonthsHoldEveryDayOfTheMonth) {
  for (int first : {0, 1}) {
    SCOPED_TRACE(first);
    ChargesContext ctx({1994, 3, 10}, first);
    periodsForToday(*ctx);
    EXPECT_TRUE(isInPeriod(ctx->calendar, 94, 3, 1, 0, 0));
    EXPECT_TRUE(isInPeriod(ctx->calendar, 94, 3, 31, 0, 0));
    EXPECT_FALSE(isInPeriod(ctx->calendar, 94, 4, 1, 0, 0));
    EXPECT_FALSE(isInPeriod(ctx->calendar, 94, 2, 28, 0, 0));
    EXPECT_TRUE(isInPeriod(ctx->calendar, 94, 2, 28, 1, 0));
    EXPECT_FALSE(isInPeriod(ctx->calendar, 94, 3, 1, 1, 0));
  }
}

// The shown period starts in year 99 and ends in year 0, so its start is numerically greater than
// its end and a plain comparison of two-digit dates would find no day in it.
TEST(MainPeriod, MembershipAcrossTheCentury) {
  ChargesContext ctx({2000, 1, 10});
  periodsForToday(*ctx);
  EXPECT_TRUE(isInPeriod(ctx->calendar, 99, 12, 21, 0, 0));
  EXPECT_TRUE(isInPeriod(ctx->calendar, 99, 12, 31, 0, 0));
  EXPECT_TRUE(isInPeriod(ctx->calendar, 0, 1, 20, 0, 0));
  EXPECT_FALSE(isInPeriod(ctx->calendar, 0, 1, 21, 0, 0));
  EXPECT_FALSE(isInPeriod(ctx->calendar, 99, 12, 20, 0, 0));
  EXPECT_TRUE(isInPeriod(ctx->calendar, 99, 12, 20, 1, 0));
  // From 21 December, the 31st is 31 - 21 = 10 days on, and 1 January follows with 11. The index
  // is given no year, so crossing the century makes no difference to it.
  EXPECT_EQ(dayIndexInPeriod(ctx->calendar, 12, 31, 0, 0), 10);
  EXPECT_EQ(dayIndexInPeriod(ctx->calendar, 1, 1, 0, 0), 11);
}

// A row other than 0 or 1, or a slot outside the table, is answered with "not in the period" or
// with index -1. Callers that use the index for an array must therefore check for -1 first.
TEST(MainPeriod, OutOfRangeRowsAndSlotsHoldNothing) {
  ChargesContext ctx({1994, 3, 10});
  periodsForToday(*ctx);
  EXPECT_FALSE(isInPeriod(ctx->calendar, 94, 3, 1, 2, 0));
  EXPECT_FALSE(isInPeriod(ctx->calendar, 94, 3, 1, 0, 11));
  EXPECT_FALSE(isInPeriod(ctx->calendar, 94, 3, 1, -1, 0));
  EXPECT_EQ(dayIndexInPeriod(ctx->calendar, 3, 1, 0, -1), -1);
}

// Stepping moves the shown period by one month, and the ends of both rows are completed again
// after it. The anchor follows the start of the shown period, so going back from January 1994
// leaves it at 93/12.
TEST(StepShownPeriod, BackAcrossAYearAndForwardAgain) {
  ChargesContext ctx({1994, 1, 25});
  periodsForToday(*ctx);
  EXPECT_EQ(startOf(ctx->calendar.periodTable[0][0]), Ymd(94, 1, 21));

  stepShownPeriod(*ctx, -1);
  completeMainPeriodEnd(*ctx, 0);
  completeMainPeriodEnd(*ctx, 1);
  const auto& table = ctx->calendar.periodTable;
  EXPECT_EQ(ctx->calendar.anchorYear, 93);
  EXPECT_EQ(ctx->calendar.anchorMonth, 12);
  EXPECT_EQ(startOf(table[0][0]), Ymd(93, 12, 21));
  EXPECT_EQ(endOf(table[0][0]), Ymd(94, 1, 20));
  EXPECT_EQ(startOf(table[1][0]), Ymd(93, 11, 21));
  EXPECT_EQ(endOf(table[1][0]), Ymd(93, 12, 20));

  // Two steps are taken with no completion between them, so stepping must not rely on the ends
  // being up to date. December 1993 plus two months gives the period from 21 February 1994.
  stepShownPeriod(*ctx, +1);
  stepShownPeriod(*ctx, +1);
  completeMainPeriodEnd(*ctx, 0);
  completeMainPeriodEnd(*ctx, 1);
  EXPECT_EQ(startOf(table[0][0]), Ymd(94, 2, 21));
  EXPECT_EQ(endOf(table[0][0]), Ymd(94, 3, 20));
  EXPECT_EQ(startOf(table[1][0]), Ymd(94, 1, 21));
  EXPECT_EQ(endOf(table[1][0]), Ymd(94, 2, 20));
}

// Stepping back from year 0 has to give 99 and not -1, and stepping forward from 99 has to give 0
// and not 100.
TEST(StepShownPeriod, AcrossTheCenturyBothWays) {
  ChargesContext ctx({2000, 1, 25});
  periodsForToday(*ctx);
  stepShownPeriod(*ctx, -1);
  completeMainPeriodEnd(*ctx, 0);
  completeMainPeriodEnd(*ctx, 1);
  const auto& table = ctx->calendar.periodTable;
  EXPECT_EQ(startOf(table[0][0]), Ymd(99, 12, 21));
  EXPECT_EQ(endOf(table[0][0]), Ymd(0, 1, 20));
  EXPECT_EQ(startOf(table[1][0]), Ymd(99, 11, 21));
  stepShownPeriod(*ctx, +1);
  // Only row 0 is completed this time, so for row 1 just the start is checked below.
  completeMainPeriodEnd(*ctx, 0);
  EXPECT_EQ(startOf(table[0][0]), Ymd(0, 1, 21));
  EXPECT_EQ(startOf(table[1][0]), Ymd(99, 12, 21));
  EXPECT_EQ(endOf(table[0][0]), Ymd(0, 2, 20));
}

TEST(StepShownPeriod, AStartDayTheMonthLacksMovesToTheFirst) {
  // First day 31: stepping from the period of 31 March back gives 1 March (31 February).
  ChargesContext ctx({1994, 4, 15}, 31);
  periodsForToday(*ctx);
  stepShownPeriod(*ctx, -1);
  completeMainPeriodEnd(*ctx, 0);
  completeMainPeriodEnd(*ctx, 1);
  const auto& table = ctx->calendar.periodTable;
  EXPECT_EQ(startOf(table[0][0]), Ymd(94, 3, 1));
  EXPECT_EQ(endOf(table[0][0]), Ymd(94, 3, 30));
  // January has a 31st, so this start stays where it is. February has no 30th, so the period ends
  // on the 28th, the day before the shown period's 1 March.
  EXPECT_EQ(startOf(table[1][0]), Ymd(94, 1, 31));
  EXPECT_EQ(endOf(table[1][0]), Ymd(94, 2, 28));
}

// A net's periods follow its own closing day, not the main one. Today is 10 March: closing day 15
// is still ahead, so the period ends on 15 March, while closing day 5 has passed, so it ends on 5
// April. The offset then moves the period by whole months: 14 back from the one ending in March
// 1994 is the one ending on 15 January 1993.
TEST(NetPeriods, OwnClosingDaysAndOffsets) {
  struct Case {
    const char* what;
    int netFirstDay;
    int offset;
    Ymd shownStart, shownEnd, beforeStart, beforeEnd;
  };
  const Case cases[] = {
      {"closing day 15", 16, 0, {94, 2, 16}, {94, 3, 15}, {94, 1, 16}, {94, 2, 15}},
      {"closing day 5, today after it", 6, 0, {94, 3, 6}, {94, 4, 5}, {94, 2, 6}, {94, 3, 5}},
      {"no closing day: calendar months", 0, 0, {94, 3, 0}, {94, 4, -1}, {94, 2, 0}, {94, 3, -1}},
      {"one period back", 16, -1, {94, 1, 16}, {94, 2, 15}, {93, 12, 16}, {94, 1, 15}},
      {"fourteen periods back", 16, -14, {92, 12, 16}, {93, 1, 15}, {92, 11, 16}, {92, 12, 15}},
      {"closing day 30 in March", 31, 0, {94, 3, 1}, {94, 3, 30}, {94, 1, 31}, {94, 2, 28}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ChargesContext ctx({1994, 3, 10});
    ctx->config.netCount = 1;
    ctx->config.netTable[0].periodStartDay = static_cast<std::int16_t>(c.netFirstDay);
    // Reading today is enough here. The main periods' ends are not completed, since the net
    // periods do not need them.
    readToday(*ctx);
    computeNetPeriods(*ctx, c.offset);
    const auto& table = ctx->calendar.periodTable;
    EXPECT_EQ(startOf(table[0][1]), c.shownStart);
    EXPECT_EQ(endOf(table[0][1]), c.shownEnd);
    EXPECT_EQ(startOf(table[1][1]), c.beforeStart);
    EXPECT_EQ(endOf(table[1][1]), c.beforeEnd);
  }
}

// The net calendar has to cross the century by itself: twelve months back from the period that
// ends in year 0 is the one that ends in year 99.
TEST(NetPeriods, AcrossTheCentury) {
  ChargesContext ctx({2000, 1, 10});
  ctx->config.netCount = 1;
  ctx->config.netTable[0].periodStartDay = 21;
  readToday(*ctx);
  computeNetPeriods(*ctx, 0);
  const auto& table = ctx->calendar.periodTable;
  EXPECT_EQ(startOf(table[0][1]), Ymd(99, 12, 21));
  EXPECT_EQ(endOf(table[0][1]), Ymd(0, 1, 20));
  EXPECT_EQ(startOf(table[1][1]), Ymd(99, 11, 21));
  EXPECT_EQ(endOf(table[1][1]), Ymd(99, 12, 20));
  computeNetPeriods(*ctx, -12);
  EXPECT_EQ(startOf(table[0][1]), Ymd(98, 12, 21));
  EXPECT_EQ(endOf(table[0][1]), Ymd(99, 1, 20));
}

// Main and net periods are produced by separate calls, and this test holds them to the same
// result. The first days include the two calendar-month forms, 0 and 1, and 29 to 31, which some
// months lack.
TEST(NetPeriods, TheSameClosingDayGivesTheMainPeriodOnEveryDay) {
  ChargesContext ctx({1996, 1, 1});
  ctx->config.netCount = 1;
  for (int first : {0, 1, 16, 21, 29, 30, 31}) {
    ctx->config.settings.periodStartDay = static_cast<std::int16_t>(first);
    ctx->config.netTable[0].periodStartDay = static_cast<std::int16_t>(first);
    for (int month = 1; month <= 12; ++month) {
      for (int day = 1; day <= daysInMonth(month); ++day) {
        // One context serves the whole loop: changing the clock's date is enough, because
        // periodsForToday reads it again.
        ctx.clock.today_ = {1996, month, day};
        periodsForToday(*ctx);
        computeNetPeriods(*ctx, 0);
        const auto& table = ctx->calendar.periodTable;
        for (std::size_t p = 0; p <= 1; ++p) {
          SCOPED_TRACE(testing::Message() << first << " " << month << "/" << day << " p" << p);
          EXPECT_EQ(startOf(table[p][1]), startOf(table[p][0]));
          EXPECT_EQ(endOf(table[p][1]), endOf(table[p][0]));
        }
      }
    }
  }
}

// Computing the net periods also empties the net totals of both periods, so it has to run before
// any net charges are added up; a later call would lose them. Totals outside the nets have to
// survive it.
TEST(NetPeriods, ClearTheNetTotalsOfBothPeriods) {
  ChargesContext ctx({1994, 3, 10});
  ctx->config.netCount = 2;
  Totals& t = ctx->totals;
  for (std::size_t p = 0; p < 2; ++p) {
    // Each array gets its own nonzero value at index 1 for both periods, so one that is left
    // uncleared shows up, and its value tells which it was.
    t.netFee[p][1] = 5;
    t.netRuleMinutes[p][3][1] = 6;
    t.netDayMinutes[p][39][1] = 7;
    t.netDayFee[p][0][1] = 8;
  }
  t.netExtraInfoFee[1] = 9;
  t.netSpecialDiscount[1] = 10;
  t.periodTelCharge[0] = 1234;
  readToday(*ctx);
  computeNetPeriods(*ctx, 0);
  for (std::size_t p = 0; p < 2; ++p) {
    EXPECT_EQ(t.netFee[p][1], 0);
    EXPECT_EQ(t.netRuleMinutes[p][3][1], 0);
    EXPECT_EQ(t.netDayMinutes[p][39][1], 0);
    EXPECT_EQ(t.netDayFee[p][0][1], 0);
  }
  EXPECT_EQ(t.netExtraInfoFee[1], 0);
  EXPECT_EQ(t.netSpecialDiscount[1], 0);
  EXPECT_EQ(t.periodTelCharge[0], 1234);  // not a net total
}

// An index is the number of days since the period's first day. In the start month it is day minus
// start day; in the next month the rest of the start month is added: 20 February in a period from
// 21 January is 31 - 21 + 20 = 30. February is taken as 28 days, so from 21 February both 29
// February (29 - 21) and 1 March (28 - 21 + 1) give 8. Start day 0 counts as day 1, otherwise 1
// March would get index 1.
TEST(DayIndex, PositionsWithinAPeriod) {
  struct Case {
    const char* what;
    int firstDay;
    CivilDate today;
    int month, day, expected;
  };
  const Case cases[] = {
      {"the first day", 21, {1994, 1, 25}, 1, 21, 0},
      {"the last day after a 31-day start month", 21, {1994, 1, 25}, 2, 20, 30},
      {"the 1st of the end month", 21, {1994, 1, 25}, 2, 1, 11},
      {"after a February start month", 21, {1994, 3, 10}, 3, 1, 8},
      {"29 February of a leap year", 21, {1996, 3, 10}, 2, 29, 8},
      {"1 March shares the index of 29 February", 21, {1996, 3, 10}, 3, 1, 8},
      {"calendar month, first day 1", 1, {1994, 3, 10}, 3, 31, 30},
      {"calendar month, no closing day", 0, {1994, 3, 10}, 3, 31, 30},
      {"no closing day: the 1st is the first index", 0, {1994, 3, 10}, 3, 1, 0},
      {"closing day 28: a leap year's period from 29 February", 29, {1996, 3, 10}, 2, 29, 0},
      {"... which counts February as 28 days", 29, {1996, 3, 10}, 3, 28, 27},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ChargesContext ctx(c.today, c.firstDay);
    periodsForToday(*ctx);
    EXPECT_EQ(dayIndexInPeriod(ctx->calendar, c.month, c.day, 0, 0), c.expected);
  }
}

// The closing-day rule worked out one day at a time, apart from the calendar code: a
// period ends on its month's closing day (the month's last day when it has no such day,
// and with closing day 0 or none), and the next one starts the day after.
class DayByDay {
 public:
  // Takes the closing day itself, one less than the first day used elsewhere: 0 for closing day 0
  // and -1 for none.
  explicit DayByDay(int closingDay) : closingDay_(closingDay) {}
  // Days from 1 January 1970 of a date with a four-digit year.
  static long dayOf(int year, int month, int day) {
    // Years are counted from March, so a leap day comes last in its year and does not shift the
    // months before it. January and February therefore belong to the year before.
    year -= month <= 2 ? 1 : 0;
    // The Gregorian calendar repeats every 400 years, which is 146097 days. Subtracting 399 first
    // makes the division round down for negative years too.
    const long era = (year >= 0 ? year : year - 399) / 400;
    const long yoe = year - era * 400;
    // With March as month 0, (153 * m + 2) / 5 gives the days before each month: 0 for March, 31
    // for April, 61 for May. For 1 January 1970 the day of the year is 306, and the sum below
    // comes to 719468 - 719468 = 0.
    const long doy = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
    return era * 146097 + yoe * 365 + yoe / 4 - yoe / 100 + doy - 719468;
  }
  static int lengthOf(int year, int month) {
    static constexpr int kLengths[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // The full century rule is used because the years here have four digits. The month must be 1
    // to 12, as it indexes the table directly.
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return month == 2 && leap ? 29 : kLengths[month - 1];
  }
  // The day a month's period closes on.
  long closeOf(int year, int month) const {
    const int length = lengthOf(year, month);
    // Closing day 30 gives 28 or 29 in February and stays 30 in the longer months; 0 and -1 give
    // the last day of every month.
    const int close = closingDay_ <= 0 || closingDay_ > length ? length : closingDay_;
    return dayOf(year, month, close);
  }
  // The first and last day of the period that holds a date, and of the k-th one before.
  std::pair<long, long> periodOf(int year, int month, int day, int back = 0) const {
    int endYear = year;
    int endMonth = month;
    // A period is identified by the month it closes in. A date past its own month's closing day
    // belongs to the next one: with closing day 20, 25 December 1994 lies in the period closing on
    // 20 January 1995.
    if (dayOf(year, month, day) > closeOf(year, month)) step(endYear, endMonth, +1);
    for (int i = 0; i < back; ++i) step(endYear, endMonth, -1);
    int beforeYear = endYear;
    int beforeMonth = endMonth;
    step(beforeYear, beforeMonth, -1);
    // Starting on the day after the previous close means that neighbouring periods can neither
    // overlap nor leave a gap, whatever the lengths of their months.
    return {closeOf(beforeYear, beforeMonth) + 1, closeOf(endYear, endMonth)};
  }

 private:
  // Handles one month at a time: the year is carried only when the month reaches exactly 0 or 13,
  // so a delta other than +1 or -1 could leave the month out of range.
  static void step(int& year, int& month, int delta) {
    month += delta;
    if (month == 0) {
      month = 12;
      --year;
    } else if (month == 13) {
      month = 1;
      ++year;
    }
  }
  int closingDay_;
};

// The dates of a span of days, with four-digit and two-digit years.
struct SpanDate {
  int year, month, day;
  // The serial day number, which lets the tests below check a range with two comparisons instead
  // of comparing year, month and day.
  long number;
};
// Gives count consecutive days starting with the given one. Their numbers rise by one per entry,
// which the test below uses to turn a day number into an index.
std::vector<SpanDate> datesFrom(int year, int month, int day, int count) {
  std::vector<SpanDate> dates;
  int y = year, m = month, d = day;
  for (int i = 0; i < count; ++i) {
    dates.push_back({y, m, d, DayByDay::dayOf(y, m, d)});
    if (++d > DayByDay::lengthOf(y, m)) {
      d = 1;
      if (++m > 12) {
        m = 1;
        ++y;
      }
    }
  }
  return dates;
}

// Every closing day 0-31 and none (first days 1-32 and 0), every day from 1995 to 2000
// taken as today: today lies in the current period, each period and the one before hold
// exactly the days the day-by-day rule gives them (so every day lies in exactly one
// period), the main calendar and a net's with the same closing day alike, also when
// stepped back; the day counts never make a forecast fall below its total, and today's
// day index is its count of elapsed days less one.
TEST(Periods, EveryDayLiesInExactlyOnePeriodForEveryClosingDay) {
  // The six years hold two leap days, 1996 and 2000, hence 6 * 365 + 2 = 2192 days.
  const std::vector<SpanDate> days = datesFrom(1995, 1, 1, 6 * 365 + 2);
  for (int first = 0; first <= 32; ++first) {
    // Turns the first day into a closing day: 21 becomes 20, 1 becomes 0 and 0 becomes -1, meaning
    // none.
    const DayByDay rule(first - 1);
    ChargesContext ctx({1995, 1, 1}, first);
    ctx->config.netCount = 1;
    ctx->config.netTable[0].periodStartDay = static_cast<std::int16_t>(first);
    int wrong = 0;
    std::string firstWrong;
    // Counts failures and keeps only the first, with its date. The loops below make more than 22
    // million membership checks, so an expectation for each could bury the output under repeats of
    // one fault.
    const auto check = [&](bool ok, const SpanDate& today, const char* what) {
      if (ok) return;
      if (wrong++ == 0) {
        firstWrong = testing::PrintToString(std::make_tuple(today.year, today.month, today.day)) +
                     ": " + what;
      }
    };
    // Leaves 40 days free at both ends so that the window around today stays inside the list.
    for (std::size_t t = 40; t + 40 < days.size(); ++t) {
      const SpanDate& today = days[t];
      ctx.clock.today_ = {today.year, today.month, today.day};
      periodsForToday(*ctx);
      computeNetPeriods(*ctx, 0);
      const Calendar& cal = ctx->calendar;
      const auto shown = rule.periodOf(today.year, today.month, today.day);
      const auto before = rule.periodOf(today.year, today.month, today.day, 1);
      // No period is longer than 31 days, so 40 days each way reach past both edges of the shown
      // one. The start of the period before can lie outside the window late in a period, but
      // todays early in the same period cover it.
      for (std::size_t x = t - 40; x <= t + 40; ++x) {
        const SpanDate& day = days[x];
        const int y2 = day.year % 100;
        const bool inShown = day.number >= shown.first && day.number <= shown.second;
        const bool inBefore = day.number >= before.first && day.number <= before.second;
        // Slot 0 is the main calendar and slot 1 the net, which was given the same closing day, so
        // both must agree with the rule.
        for (int slot = 0; slot <= 1; ++slot) {
          check(isInPeriod(cal, y2, day.month, day.day, 0, slot) == inShown, today, "shown");
          check(isInPeriod(cal, y2, day.month, day.day, 1, slot) == inBefore, today, "before");
        }
      }
      // Today itself counts as elapsed, so the count is at least 1 even on a period's first day.
      const PeriodDays counts = CountPeriodDays(cal, cal.periodTable[0][0], 0);
      check(counts.elapsedDays >= 1 && counts.elapsedDays <= counts.periodDays, today,
            "1 <= elapsed <= period days");
      // February counts 28 days in the counts, so in a leap year 29 February and 1 March
      // count as one day; on the last day all days have elapsed.
      check(today.number != shown.second || counts.elapsedDays == counts.periodDays, today,
            "all days elapsed on the last day");
      check(dayIndexInPeriod(cal, today.month, today.day, 0, 0) == counts.elapsedDays - 1, today,
            "today's index");
    }
    // Stepped back from a few todays, and the nets' periods of the same offsets.
    for (std::size_t t = 500; t + 40 < days.size(); t += 97) {
      const SpanDate& today = days[t];
      ctx.clock.today_ = {today.year, today.month, today.day};
      // Also undoes the fourteen steps back made for the previous today.
      periodsForToday(*ctx);
      for (int back = 1; back <= 14; ++back) {
        stepShownPeriod(*ctx, -1);
        completeMainPeriodEnd(*ctx, 0);
        completeMainPeriodEnd(*ctx, 1);
        // The main calendar moves one more period with each round, but the net offset is counted
        // from today's period, so it has to be the whole distance.
        computeNetPeriods(*ctx, -back);
        const auto shown = rule.periodOf(today.year, today.month, today.day, back);
        const auto before = rule.periodOf(today.year, today.month, today.day, back + 1);
        // The two periods adjoin, so one run covers both, and three days more on each side catch
        // an edge that is off by one.
        for (long number = before.first - 3; number <= shown.second + 3; ++number) {
          const SpanDate& day = days[static_cast<std::size_t>(number - days.front().number)];
          const int y2 = day.year % 100;
          const bool inShown = number >= shown.first && number <= shown.second;
          const bool inBefore = number >= before.first && number <= before.second;
          for (int slot = 0; slot <= 1; ++slot) {
            check(isInPeriod(ctx->calendar, y2, day.month, day.day, 0, slot) == inShown, today,
                  "stepped back, shown");
            check(isInPeriod(ctx->calendar, y2, day.month, day.day, 1, slot) == inBefore, today,
                  "stepped back, before");
          }
        }
      }
    }
    // One expectation per closing day. The text after it is empty unless a check failed.
    EXPECT_EQ(wrong, 0) << "closing day " << first - 1 << ", first at today " << firstWrong;
  }
}

// Periods are normally named by the month they start in. With first day 31, however, both 1-30
// March and 31 March-30 April start in March. The first of them began as 31 February and was
// moved, so it is named February and the names stay distinct.
TEST(AdjustmentMonth, TheMonthALineNamesAPeriodBy) {
  struct Case {
    const char* what;
    AggregationPeriod p;
    int first;
    YearMonth named;
  };
  const Case cases[] = {
      {"closing day 20", period(94, 3, 21, 94, 4, 20), 21, {94, 3}},
      {"closing day 30, moved from 31 February", period(94, 3, 1, 94, 3, 30), 31, {94, 2}},
      {"closing day 30, from 31 March", period(94, 3, 31, 94, 4, 30), 31, {94, 3}},
      {"closing day 30, moved from 31 April", period(94, 5, 1, 94, 5, 30), 31, {94, 4}},
      {"closing day 29, moved from 30 February", period(96, 3, 1, 96, 3, 29), 30, {96, 2}},
      {"closing day 28, a common year", period(95, 3, 1, 95, 3, 28), 29, {95, 2}},
      {"closing day 28, a leap year", period(96, 2, 29, 96, 3, 28), 29, {96, 2}},
      {"closing day 28, after it", period(96, 3, 29, 96, 4, 28), 29, {96, 3}},
      // Every start moves to the 1st, and no month holds two: the month it starts in.
      {"closing day 31", period(94, 4, 1, 94, 4, 30), 32, {94, 4}},
      {"closing day 31, January", period(95, 1, 1, 95, 1, 31), 32, {95, 1}},
      {"closing day 0", period(94, 3, 1, 94, 4, 0), 1, {94, 3}},
      {"no closing day", period(94, 3, 0, 94, 4, -1), 0, {94, 3}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(adjustmentMonth(c.p, c.first), c.named) << c.what;
  }
}

TEST(AdjustmentMonth, OneNamePerPeriodAndTheStartMonthWhereNoOtherStartsInIt) {
  // Goes past 32, where no month has the first day and every start has to move, to show that such
  // values still give distinct names.
  for (int first = 0; first <= 40; ++first) {
    std::vector<AggregationPeriod> periods;
    for (int year = 95; year <= 101; ++year) {
      for (int month = 1; month <= 12; ++month) {
        // Years 95 to 101 become 95 to 99, 0 and 1, so the run of consecutive periods crosses the
        // century.
        periods.push_back(periodFromMonth(year % 100, month, first));
      }
    }
    std::set<std::pair<int, int>> names;
    // The first and last periods are left out, because each one is compared with both neighbours.
    for (std::size_t i = 1; i + 1 < periods.size(); ++i) {
      SCOPED_TRACE(testing::Message() << "first day " << first << ", period " << i);
      const AggregationPeriod& p = periods[i];
      const YearMonth named = adjustmentMonth(p, first);
      // The insertion reports false for a name that is already in the set, so this fails as soon
      // as two periods share a name.
      EXPECT_TRUE(names.insert({named.year, named.month}).second);
      const auto startMonth = [](const AggregationPeriod& q) {
        // The year is part of the pair, so the same month of another year does not count as
        // shared.
        return std::make_pair(q.startYear, q.startMonth);
      };
      const bool shared = startMonth(periods[i - 1]) == startMonth(p) ||
                          startMonth(periods[i + 1]) == startMonth(p);
      if (!shared) {
        EXPECT_EQ(named, (YearMonth{p.startYear, p.startMonth}));
      } else {
        // Older versions named every period by its start month, and took such a name for
        // both periods where two started in that month.
        EXPECT_TRUE(olderVersionsSharedMonth(p.startMonth, first));
      }
    }
  }
}

// Years 80 to 99 are taken as 1980 to 1999 and 0 to 79 as 2000 to 2079, so 99/12/31 (7306) comes
// directly before 0/1/1 (7307). 1 January 1980 has number 2 and was a Tuesday, which makes the
// remainder by 7 the weekday with Sunday as 0. For 1 January 1994 that is 14 * 365 + 4 leap days +
// 2 = 5116, remainder 6, a Saturday. Late dates need more than 16 bits.
TEST(DayNumber, DatesFrom1980To2079) {
  struct Case {
    int year, month, day;
    std::int32_t number;
    int weekday;  // 0 Sunday ... 6 Saturday
  };
  const Case cases[] = {
      {80, 1, 1, 2, 2},        // a Tuesday
      {94, 1, 1, 5116, 6},     // a Saturday
      {94, 3, 15, 5189, 2},    // Tuesday
      {96, 3, 1, 5906, 5},     // Friday, after a leap day
      {0, 1, 1, 7307, 6},      // 1 January 2000, a Saturday
      {26, 12, 20, 17157, 0},  // 20 December 2026, a Sunday
      {69, 12, 31, 32874, 2},  // past 32767, still a Tuesday
      {79, 1, 1, 36162, 0},    // 1 January 2079, a Sunday
      {99, 12, 31, 7306, 5},   // the day before 2000
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.year << "/" << c.month << "/" << c.day);
    EXPECT_EQ(computeDayNumber(c.year, c.month, c.day), c.number);
    EXPECT_EQ(computeDayNumber(c.year, c.month, c.day) % 7, c.weekday);
  }
}

// Year 0 stands for 2000, which is a leap year because it divides by 400. From 1980 to 2079
// divisibility by 4 is therefore the whole rule.
TEST(DayNumber, LeapYearsOfTwoDigitYears) {
  EXPECT_TRUE(isLeapYear2(96));
  EXPECT_TRUE(isLeapYear2(0));
  EXPECT_TRUE(isLeapYear2(24));
  EXPECT_FALSE(isLeapYear2(95));
  EXPECT_FALSE(isLeapYear2(1));
}

// The Monday after a Sunday holiday counts as a holiday too. That depends on the weekday and not
// just on the date: 24 December counts on the Mondays of 1990 and 2001 but not on the Tuesday of
// 1991.
TEST(Holidays, HolidaysSubstitutesAndWeekends) {
  struct Case {
    const char* what;
    int year, month, day;
    bool expected;
  };
  const Case cases[] = {
      {"5 May, a Thursday", 94, 5, 5, true},
      {"3 May, a Tuesday", 94, 5, 3, true},
      {"23 November, a Wednesday", 94, 11, 23, true},
      {"Monday 24 December after a Sunday holiday", 90, 12, 24, true},
      {"Monday 16 January after a Sunday holiday", 95, 1, 16, true},
      {"Monday 24 December 2001 after a Sunday holiday", 1, 12, 24, true},
      {"a Saturday", 94, 3, 12, true},
      {"a Sunday", 94, 3, 13, true},
      {"a plain Tuesday", 94, 3, 15, false},
      {"a plain Monday", 95, 1, 23, false},
      {"Tuesday 24 December", 91, 12, 24, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // The year reaches the function only through the day number, which also supplies the weekday,
    // so the number must belong to the same month and day.
    EXPECT_EQ(isHolidayOrWeekend(c.month, c.day, computeDayNumber(c.year, c.month, c.day)),
              c.expected);
  }
}

using test::period;

// A period over two months counts the rest of the start month plus the days of the end month. From
// 21 January to 20 February that is 11 + 20 = 31, and by 5 February 11 + 5 = 16 have elapsed. A
// start in February uses 28 days: 8 + 20 = 28. Periods within one calendar month, including those
// ending on day 0 or -1, use its real length, so a leap February has 29. With a negative offset
// the period is over and all its days have elapsed, whatever today is.
TEST(PeriodDays, CountPeriodDaysTable) {
  Calendar calendar;
  struct Case {
    const char* what;
    AggregationPeriod p;
    int todayMonth, todayDay, offset;
    int periodDays, elapsedDays;
  };
  const std::vector<Case> cases = {
      {"21st to 20th, 5th of the next month", period(94, 1, 21, 94, 2, 20), 2, 5, 0, 31, 16},
      {"first day of the period", period(94, 1, 21, 94, 2, 20), 1, 21, 0, 31, 1},
      {"last day of the period", period(94, 1, 21, 94, 2, 20), 2, 20, 0, 31, 31},
      {"a past period is whole", period(94, 1, 21, 94, 2, 20), 3, 5, -1, 31, 31},
      {"starting in February counts 28", period(96, 2, 21, 96, 3, 20), 3, 5, 0, 28, 13},
      {"1st to 29th of a leap February", period(96, 2, 1, 96, 2, 29), 2, 10, 0, 29, 10},
      {"1st to the end of the month", period(94, 3, 1, 94, 3, 31), 3, 31, 0, 31, 31},
      {"1st to the 30th (31st moved)", period(94, 3, 1, 94, 3, 30), 3, 30, 0, 30, 30},
      {"without a closing day", period(94, 3, 0, 94, 4, -1), 3, 10, 0, 31, 10},
      {"without a closing day, its last day", period(94, 3, 0, 94, 4, -1), 3, 31, 0, 31, 31},
      {"without a closing day, leap February", period(96, 2, 0, 96, 3, -1), 2, 29, 0, 29, 29},
      {"without a closing day, a day before", period(96, 2, 0, 96, 3, -1), 2, 28, 0, 29, 28},
      {"from 29 February, its first day", period(96, 2, 29, 96, 3, 28), 2, 29, 0, 28, 1},
      {"from 29 February, its last day", period(96, 2, 29, 96, 3, 28), 3, 28, 0, 28, 28},
      {"closing day 0, leap February", period(96, 2, 1, 96, 3, 0), 2, 29, 0, 29, 29},
      {"closing day 0, February", period(95, 2, 1, 95, 3, 0), 2, 3, 0, 28, 3},
      {"closing day 0, past April", period(95, 4, 1, 95, 5, 0), 6, 3, -2, 30, 30},
  };
  for (const Case& c : cases) {
    // The calendar is shared by all cases, so each one sets the three parts of today. The start
    // year will do because every period in the table starts and ends in the same year.
    calendar.todayYear = c.p.startYear;
    calendar.todayMonth = static_cast<std::int16_t>(c.todayMonth);
    calendar.todayDay = static_cast<std::int16_t>(c.todayDay);
    const PeriodDays days = CountPeriodDays(calendar, c.p, c.offset);
    EXPECT_EQ(days.periodDays, c.periodDays) << c.what;
    EXPECT_EQ(days.elapsedDays, c.elapsedDays) << c.what;
  }
}

// Hours are not wrapped into days, so long totals keep growing: 360000 seconds are 100 hours. 3725
// seconds are 3600 + 2 * 60 + 5, or 1:02:05.
TEST(SplitSeconds, HoursMinutesSeconds) {
  struct Case {
    std::int32_t seconds;
    int hours, minutes, secs;
  };
  const Case cases[] = {{3725, 1, 2, 5}, {0, 0, 0, 0}, {86399, 23, 59, 59}, {360000, 100, 0, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.seconds);
    const SplitTime time = splitSeconds(c.seconds);
    EXPECT_EQ(time.hours, c.hours);
    EXPECT_EQ(time.minutes, c.minutes);
    EXPECT_EQ(time.seconds, c.secs);
  }
}

}  // namespace
}  // namespace mibo::test
