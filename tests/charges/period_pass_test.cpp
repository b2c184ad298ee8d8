// Periods side by side: loadPeriods, which reads the logs once for several periods, gives
// each period the totals loadPeriod gives it alone, on logs that exercise what the order
// and the place of the calls decide: the destination table's first-met order and ties,
// minute tiers billed in log order, totals near the 32-bit limits, key length 0, nets
// with closing days of their own, end times that move a call into the month before,
// adjustments, logs out of date order, read errors and missing logs.
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "support/charges_fixture.h"
#include "support/memory_files.h"

namespace mibo::test {
namespace {

// A numeric log line: date, start (or end) time, duration, six-character charge, name.
std::string logLine(int year, int month, int day, int seconds, int duration, int charge,
                    const std::string& name) {
  char text[128];
  std::snprintf(text, sizeof text, "%02d/%02d/%02d %02d:%02d:%02d %02d:%02d:%02d %6d %s\r\n", year,
                month, day, seconds / 3600, seconds / 60 % 60, seconds % 60, duration / 3600,
                duration / 60 % 60, duration % 60, charge, name.c_str());
  return text;
}

// A small generator of the same numbers on every run.
struct Numbers {
  std::uint32_t state;
  int below(int n) {
    state = state * 1103515245U + 12345U;
    return static_cast<int>((state >> 8) % static_cast<std::uint32_t>(n));
  }
};

// What a log of the fixtures holds.
struct LogShape {
  int months = 30;                 // up to the month of today, 1996-03
  int callsPerMonth = 60;          // spread over the days 1-31 (impossible dates too)
  std::vector<std::string> names;  // the destinations, drawn at random
  int largestCharge = 400;
  bool shuffled = false;  // months in no order: parts of one log hold far-apart periods
  std::uint32_t seed = 1;
};

std::string makeLog(const LogShape& shape) {
  Numbers numbers{shape.seed};
  std::vector<std::string> months;
  for (int m = 0; m < shape.months; ++m) {
    // Back from March 1996, through the leap day of February 1996.
    const int index = 1996 * 12 + 2 - (shape.months - 1 - m);
    const int year = index / 12 % 100;
    const int month = index % 12 + 1;
    std::string text;
    for (int c = 0; c < shape.callsPerMonth; ++c) {
      const int day = 1 + numbers.below(31);
      const int start = numbers.below(86400);
      const int duration = numbers.below(5400);
      const int charge = 10 + numbers.below(shape.largestCharge);
      const std::string& name =
          shape
              .names[static_cast<std::size_t>(numbers.below(static_cast<int>(shape.names.size())))];
      text += logLine(year, month, day, start, duration, charge, name);
    }
    months.push_back(text);
  }
  if (shape.shuffled) {
    for (std::size_t i = months.size(); i > 1; --i) {
      std::swap(months[i - 1],
                months[static_cast<std::size_t>(numbers.below(static_cast<int>(i)))]);
    }
  }
  std::string log = "=== log ===\r\n";
  for (const std::string& m : months) log += m;
  return log;
}

// What a loading of one period gave.
struct Loaded {
  int offset = 0;
  Calendar calendar;
  Totals totals;
  PeriodLoad load;
};

std::string periodText(const AggregationPeriod& p) {
  char text[64];
  std::snprintf(text, sizeof text, "%d/%d/%d-%d/%d/%d", p.startYear, p.startMonth, p.startDay,
                p.endYear, p.endMonth, p.endDay);
  return text;
}

void expectSameCalendar(const Calendar& a, const Calendar& b) {
  for (std::size_t p = 0; p < 2; ++p) {
    for (std::size_t slot = 0; slot < kPeriodSlots; ++slot) {
      EXPECT_EQ(periodText(a.periodTable[p][slot]), periodText(b.periodTable[p][slot]))
          << "p " << p << " slot " << slot;
    }
  }
}

// Steps the calendar to the period `from` as the screen steps there from today's.
void showFrom(Context& ctx, int from) {
  readToday(ctx);
  for (int step = 0; step > from; --step) stepShownPeriod(ctx, -1);
}

std::vector<Loaded> eachAlone(Context& ctx, int from, int to) {
  std::vector<Loaded> out;
  showFrom(ctx, from);
  for (int offset = from; offset <= to; ++offset) {
    if (offset > from) stepShownPeriod(ctx, 1);
    computeNetPeriods(ctx, offset);
    const PeriodLoad load = loadPeriod(ctx);
    out.push_back({offset, ctx.calendar, ctx.totals, load});
  }
  return out;
}

std::vector<Loaded> inPasses(Context& ctx, int from, int to) {
  std::vector<Loaded> out;
  showFrom(ctx, from);
  loadPeriods(ctx, from, to, [&](int offset, const PeriodLoad& load) {
    out.push_back({offset, ctx.calendar, ctx.totals, load});
  });
  return out;
}

// Every period of the range loaded alone and in passes, by a fresh context each.
void expectPassesLoadAsAlone(const std::function<void(Context&, MemoryFiles&)>& configure, int from,
                             int to, int expectedWithErrors = 0) {
  ChargesContext alone({1996, 3, 20});
  ChargesContext passes({1996, 3, 20});
  MemoryFiles aloneFiles;
  MemoryFiles passesFiles;
  configure(*alone, aloneFiles);
  configure(*passes, passesFiles);
  const std::vector<Loaded> a = eachAlone(*alone, from, to);
  const std::vector<Loaded> b = inPasses(*passes, from, to);
  ASSERT_EQ(a.size(), b.size());
  int withErrors = 0;
  for (std::size_t i = 0; i < a.size(); ++i) {
    SCOPED_TRACE("offset " + std::to_string(a[i].offset));
    EXPECT_EQ(b[i].offset, a[i].offset);
    expectSameCalendar(a[i].calendar, b[i].calendar);
    const Totals& x = a[i].totals;
    const Totals& y = b[i].totals;
    // The figures a difference shows first, then all of them.
    EXPECT_EQ(y.periodTelCharge, x.periodTelCharge);
    EXPECT_EQ(y.logGrandTotal, x.logGrandTotal);
    EXPECT_EQ(y.netFee, x.netFee);
    EXPECT_EQ(tableEntries(y.callNames), tableEntries(x.callNames));
    EXPECT_TRUE(y == x);
    EXPECT_EQ(b[i].load.logReadErrors, a[i].load.logReadErrors);
    EXPECT_EQ(b[i].load.logReadError, a[i].load.logReadError);
    EXPECT_EQ(b[i].load.adjustmentReadError, a[i].load.adjustmentReadError);
    if (a[i].load.logReadErrors > 0) ++withErrors;
  }
  EXPECT_EQ(withErrors, expectedWithErrors);
}

// Two programs reading the fixtures' files a.log and b.log: numeric dates, the second
// with end times (a call ending after midnight on the 1st starts in the month before).
void installPrograms(Context& ctx, MemoryFiles& files, int keyLength0, int keyLength1) {
  Configuration& c = ctx.config;
  c.softwareTable[0] = layout(1, 10, 19, 28, 35, 0, 0, keyLength0, 0, "/");
  c.softwareTable[0].logPath = "a.log";
  c.softwareTable[1] = layout(1, 10, 19, 28, 35, 0, 1, keyLength1, 0, "/");
  c.softwareTable[1].logPath = "b.log";
  c.softwareCount = 2;
  files.install(ctx);
}

const std::vector<std::string> kNames = {
    "PCNET", "PCNET-2", "NIFTY-SERVE", "NIFTY",   "PCVAN", "ASAHI-NET",
    "MYNET", "MYNET-2", "BBS-001",     "BBS-002", "",      "PC"};

// Nets of every kind: time windows, minute tiers (in the periods of a closing day of
// their own), two with one title, caps and base fees.
void addNets(Context& ctx) {
  Configuration& c = ctx.config;
  NetEntry windows = net("PC-NET", "PCNET", 10);
  windows.ruleKind = RuleKind::TimeWindows;
  windows.ruleCount = 3;
  windows.rules[1] = rule(5, 1, 1380, 1440);
  windows.rules[2] = rule(6, 1, 0, 480);
  windows.baseFee = 300;
  windows.periodStartDay = 21;
  NetEntry tiers = net("NIFTY", "NIFTY", 20);
  tiers.ruleKind = RuleKind::MinuteTiers;
  tiers.ruleCount = 3;
  tiers.rules[1] = rule(10, 1, 0, 60);
  tiers.rules[2] = rule(5, 1, 60, 32767);
  tiers.changeSec = 30;
  tiers.feeMax = 3000;
  tiers.periodStartDay = 16;
  NetEntry sameTitle = net("PC-NET", "PCVAN", 8);
  sameTitle.baseFee = 100;
  sameTitle.periodStartDay = 21;
  NetEntry late = net("ASAHI", "ASAHI", 10, 3);
  late.ruleKind = RuleKind::MinuteTiers;
  late.ruleCount = 2;
  late.rules[1] = rule(4, 1, 0, 90);
  late.periodStartDay = 30;  // closing day 29: a start moved to 1 March
  NetEntry monthly = net("MY", "MY", 7);
  monthly.periodStartDay = 1;  // calendar months
  c.netTable = {windows, tiers, sameTitle, late, monthly};
  c.netCount = 5;
}

TEST(LoadPeriods, DestinationsTiersAndNetPeriodsAsEachAlone) {
  expectPassesLoadAsAlone(
      [](Context& ctx, MemoryFiles& files) {
        files.files["a.log"] = {makeLog({30, 60, kNames, 400, false, 1}), false};
        files.files["b.log"] = {makeLog({30, 50, kNames, 900, false, 2}), false};
        installPrograms(ctx, files, 8, 5);
        addNets(ctx);
      },
      -27, 0);
}

TEST(LoadPeriods, SmallPartsOnThreadsAndLogsOutOfDateOrderAsEachAlone) {
  for (const bool shuffled : {false, true}) {
    SCOPED_TRACE(shuffled ? "shuffled" : "in order");
    expectPassesLoadAsAlone(
        [shuffled](Context& ctx, MemoryFiles& files) {
          files.files["a.log"] = {makeLog({30, 80, kNames, 400, shuffled, 3}), false};
          files.files["b.log"] = {makeLog({30, 40, kNames, 900, shuffled, 4}), false};
          installPrograms(ctx, files, 8, 25);
          addNets(ctx);
          ctx.logPartBytes = 700;
          ctx.logReaders = 3;
        },
        -29, 0);
  }
}

TEST(LoadPeriods, KeyLengthZeroAsEachAlone) {
  expectPassesLoadAsAlone(
      [](Context& ctx, MemoryFiles& files) {
        files.files["a.log"] = {makeLog({24, 70, kNames, 500, false, 5}), false};
        files.files["b.log"] = {makeLog({24, 70, {"", "X", ""}, 500, true, 6}), false};
        installPrograms(ctx, files, 0, 0);
        addNets(ctx);
        ctx.logPartBytes = 900;
        ctx.logReaders = 2;
      },
      -22, 0);
}

// Charges of up to 999,999 yen: the totals of a period pass the 32-bit limit, so the
// parts near it are added the plain way, and the figures held at the limit.
TEST(LoadPeriods, TotalsAtTheLimitsAsEachAlone) {
  expectPassesLoadAsAlone(
      [](Context& ctx, MemoryFiles& files) {
        LogShape shape{14, 4000, {"PCNET", "NIFTY"}, 999989, false, 7};
        files.files["a.log"] = {makeLog(shape), false};
        shape.seed = 8;
        shape.callsPerMonth = 300;
        files.files["b.log"] = {makeLog(shape), false};
        installPrograms(ctx, files, 8, 8);
        addNets(ctx);
        ctx.logPartBytes = 4096;
      },
      -13, 0);
}

TEST(LoadPeriods, AdjustmentsAsEachAlone) {
  std::string adjustments;
  for (int m = 0; m < 30; ++m) {
    const int index = 1996 * 12 + 2 - m;
    char text[400];
    std::snprintf(text, sizeof text,
                  "%02d/%02d    TM %7d NOON\r\n%02d/%02d    TM %7d MIDNIGHT\r\n"
                  "%02d/%02d    FM %7d PC-NET\r\n%02d/%02d    FP %7d NIFTY\r\n"
                  "%02d/%02d    FG %7d ASAHI\r\n%02d/%02d    XX %7d NOON\r\n",
                  index / 12 % 100, index % 12 + 1, -300 * (m % 4), index / 12 % 100,
                  index % 12 + 1, 40 * m - 500, index / 12 % 100, index % 12 + 1, 200 - 30 * m,
                  index / 12 % 100, index % 12 + 1, 15 * m, index / 12 % 100, index % 12 + 1,
                  -7 * m, index / 12 % 100, index % 12 + 1, m);
    adjustments += text;
  }
  expectPassesLoadAsAlone(
      [&](Context& ctx, MemoryFiles& files) {
        files.files["a.log"] = {makeLog({30, 60, kNames, 400, false, 9}), false};
        files.files["b.log"] = {makeLog({30, 30, kNames, 400, false, 10}), false};
        files.files["mibo.dat"] = {adjustments, true};  // a read error after the lines
        installPrograms(ctx, files, 8, 5);
        addNets(ctx);
      },
      -28, 0);
}

// A log whose end gives a read error (every loading reads it from its start, as its index
// is not kept) and one that is missing: the loadings in passes meet them as each alone.
TEST(LoadPeriods, ReadErrorsAndMissingLogsAsEachAlone) {
  expectPassesLoadAsAlone(
      [](Context& ctx, MemoryFiles& files) {
        files.files["a.log"] = {makeLog({30, 60, kNames, 400, false, 11}), true};
        installPrograms(ctx, files, 8, 5);
        addNets(ctx);
        ctx.config.softwareTable[2] = ctx.config.softwareTable[0];
        ctx.config.softwareTable[2].logPath = "c.log";
        ctx.config.softwareTable[3] = ctx.config.softwareTable[1];
        ctx.config.softwareCount = 4;
        files.files["c.log"] = {makeLog({30, 40, kNames, 300, false, 12}), false};
      },
      -20, 0, 21);
}

// A main closing day of 30 (first day 31): starts moved to the 1st where a month is
// shorter, through the leap February of 1996; the nets' closing days as before.
TEST(LoadPeriods, MovedStartsAndLeapDaysAsEachAlone) {
  for (const int first : {31, 30, 1, 0}) {
    SCOPED_TRACE("first day " + std::to_string(first));
    expectPassesLoadAsAlone(
        [first](Context& ctx, MemoryFiles& files) {
          files.files["a.log"] = {makeLog({30, 60, kNames, 400, false, 13}), false};
          files.files["b.log"] = {makeLog({30, 60, kNames, 400, true, 14}), false};
          installPrograms(ctx, files, 8, 5);
          addNets(ctx);
          ctx.config.settings.periodStartDay = static_cast<std::int16_t>(first);
        },
        -27, 0);
  }
}

// At a real size: two logs of 30,000 calls a month over fourteen months, 2,000 names.
TEST(LoadPeriods, ARealSizeAsEachAlone) {
  std::vector<std::string> names;
  for (int i = 0; i < 2000; ++i)
    names.push_back((i % 3 == 0 ? "NIFTY-" : "BBS-") + std::to_string(i));
  expectPassesLoadAsAlone(
      [&](Context& ctx, MemoryFiles& files) {
        files.files["a.log"] = {makeLog({14, 30000, names, 400, false, 15}), false};
        files.files["b.log"] = {makeLog({14, 30000, names, 400, false, 16}), false};
        installPrograms(ctx, files, 12, 8);
        addNets(ctx);
      },
      -12, 0);
}

}  // namespace
}  // namespace mibo::test
