// Periods of real size, loaded from logs in memory as the program loads them: tens of
// thousands of destinations in one period, each named call its own entry under key length
// 0, and names met first in the period before. The destination table and its best ten are
// worked out from how each log is made.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "support/charges_fixture.h"
#include "support/memory_files.h"

namespace mibo::test {
namespace {

// A numeric log line: date, start time, one minute, six-character charge, name.
std::string logLine(int month, int day, int charge, const std::string& name) {
  char text[96];
  std::snprintf(text, sizeof text, "94/%02d/%02d 10:00:00 00:01:00 %6d %s\r\n", month, day, charge,
                name.c_str());
  return text;
}

// One program reading "term.log" from memory, with the key length given; today 25 March
// 1994 and periods from the 21st: shown 21 March to 20 April, before it from 21 February.
struct LargeFixture {
  explicit LargeFixture(int keyLength) : ctx({1994, 3, 25}, 21) {
    ctx->config.softwareTable[0] = layout(1, 10, 19, 28, 35, 0, 0, keyLength, 0, "/-");
    ctx->config.softwareTable[0].logPath = "term.log";
    ctx->config.softwareCount = 1;
    files.install(*ctx);
  }
  void load(const std::string& log) {
    files.files["term.log"] = {log};
    readToday(*ctx);
    computeNetPeriods(*ctx, 0);
    loadPeriod(*ctx);
  }
  // The destination table in the order first met.
  std::vector<std::pair<std::string, std::int32_t>> table() {
    return tableEntries(ctx->totals.callNames);
  }
  ChargesContext ctx;
  MemoryFiles files;
};

// The charge of the i-th named call of a log.
int chargeOf(int i) {
  return 10 + i % 50;
}

// Under key length 0 every named call is an entry of its own, cut to nothing, and a call
// without a name counts under the first entry: the first entry holds the first call's
// charge and those of the calls without a name; of the others only the ten highest are
// kept, all there is to show. With enough calls the places of the entries pass 32767 and
// 65535.
TEST(LargePeriod, KeyLengthZeroEveryNamedCallAnEntryThenCallsWithoutAName) {
  for (const int named : {33000, 70000}) {
    SCOPED_TRACE(named);
    LargeFixture f(0);
    std::string log;
    for (int i = 0; i < named; ++i) {
      log += logLine(3, 22 + i % 9, chargeOf(i), "NET" + std::to_string(i % 5));
    }
    for (const int charge : {7, 8, 9}) log += logLine(3, 31, charge, "");
    f.load(log);
    // The highest charge, 59, first at calls 49, 99, ...
    std::vector<std::pair<std::string, std::int32_t>> expected = {{"", chargeOf(0) + 7 + 8 + 9}};
    for (int i = 0; i < 10; ++i) expected.emplace_back("", 59);
    EXPECT_EQ(f.table(), expected);
    EXPECT_EQ(rankCallNames(f.ctx->totals.callNames, kBestTen),
              std::vector<RankedCallName>(10, RankedCallName{"", 59}));
  }
}

// 400 names met first in the period before, then many calls to fifty others in the shown
// period and two calls to one of the first: that one follows the fifty with both charges.
TEST(LargePeriod, ANameOfThePeriodBeforeMetAgainAfterManyCalls) {
  for (const int calls : {33000, 70000}) {
    SCOPED_TRACE(calls);
    LargeFixture f(20);
    std::string log;
    for (int i = 0; i < 400; ++i) log += logLine(3, 1 + i % 20, 5, "EARLY-" + std::to_string(i));
    std::vector<std::pair<std::string, std::int32_t>> expected;
    for (int i = 0; i < calls; ++i) {
      char name[16];
      std::snprintf(name, sizeof name, "LATE-%02d", i % 50);
      log += logLine(3, 21 + i % 10, chargeOf(i), name);
      if (i < 50) expected.emplace_back(std::string(name), 0);
      expected[static_cast<std::size_t>(i % 50)].second += chargeOf(i);
    }
    log += logLine(3, 31, 70, "EARLY-7") + logLine(3, 31, 80, "EARLY-7");
    expected.emplace_back("EARLY-7", 150);
    f.load(log);
    EXPECT_EQ(f.table(), expected);
  }
}

// 70,000 distinct names in one period, each called twice, the second time after all the
// others, ten of them (every 7,000th, far past the first hundred) with 500 yen more: every
// name is an entry with both its charges, and those ten are the best ten.
TEST(LargePeriod, SeventyThousandDistinctNames) {
  LargeFixture f(20);
  std::string log;
  char name[16];
  const auto high = [](int i) { return i % 7000 == 6999; };
  for (int round = 0; round < 2; ++round) {
    for (int i = 0; i < 70000; ++i) {
      std::snprintf(name, sizeof name, "DEST-%05d", i);
      const int charge = round == 0 ? chargeOf(i) : (high(i) ? 500 : 1);
      log += logLine(3, round == 0 ? 22 : 30, charge, name);
    }
  }
  f.load(log);
  const auto table = f.table();
  ASSERT_EQ(table.size(), 70000U);
  for (const int i : {0, 1, 99, 100, 6999, 69999}) {
    std::snprintf(name, sizeof name, "DEST-%05d", i);
    EXPECT_EQ(table[static_cast<std::size_t>(i)],
              std::make_pair(std::string(name), chargeOf(i) + (high(i) ? 500 : 1)));
  }
  std::vector<std::string> best;
  for (const RankedCallName& entry : rankCallNames(f.ctx->totals.callNames, kBestTen)) {
    EXPECT_EQ(entry.charge, 59 + 500);
    best.emplace_back(entry.name);
  }
  EXPECT_EQ(best, (std::vector<std::string>{"DEST-06999", "DEST-13999", "DEST-20999", "DEST-27999",
                                            "DEST-34999", "DEST-41999", "DEST-48999", "DEST-55999",
                                            "DEST-62999", "DEST-69999"}));
}

// One month of 160,000 calls to 80,000 distinct names (each twice, the second time on a
// later day), with lines of more than one 255-byte piece and lines ended by LF alone among
// them, and a Ctrl-Z after which calls of the same month follow that no reading sees: a
// segment many times a part long, read in parts cut inside it on four threads, gives the
// totals and the destination table of one reading line after line.
TEST(LargePeriod, ALongMonthReadInPartsGivesTheTotalsOfOneReading) {
  LargeFixture f(20);
  f.ctx->config.netTable[0] = net("DEST", "DEST-1", 10);
  f.ctx->config.netCount = 1;
  f.ctx->logReaders = 4;
  std::string log;
  char name[16];
  for (int round = 0; round < 2; ++round) {
    for (int i = 0; i < 80000; ++i) {
      std::snprintf(name, sizeof name, "DEST-%05d", i);
      std::string line =
          logLine(3, round == 0 ? 22 + i % 4 : 27 + i % 4, chargeOf(i + round), name);
      if (i % 13 == 0) line.erase(line.size() - 2, 1);
      log += line;
      if (i % 1000 == 999) log += "=== " + std::string(600, '=') + "\r\n";
    }
  }
  log += "\x1A";
  for (int i = 0; i < 10000; ++i) log += logLine(3, 30, 999, "AFTER-" + std::to_string(i));
  f.load(log);

  const auto file = openProgramLogFile(*f.ctx, 0);
  ASSERT_TRUE(file);
  const LogParts parts = programLogParts(*f.ctx, 0, f.ctx->logMemos[0].index, {&f.ctx->calendar, 1},
                                         kSumPartBytes, file.get());
  EXPECT_GT(parts.parts.size(), 20U);

  const auto table = f.table();
  ASSERT_EQ(table.size(), 80000U);
  for (const int i : {0, 12, 13, 998, 999, 79999}) {
    std::snprintf(name, sizeof name, "DEST-%05d", i);
    EXPECT_EQ(table[static_cast<std::size_t>(i)],
              std::make_pair(std::string(name), chargeOf(i) + chargeOf(i + 1)));
  }
  ChargesContext plain({1994, 3, 25}, 21);
  plain->config = f.ctx->config;
  f.files.install(*plain);
  readToday(*plain);
  computeNetPeriods(*plain, 0);
  loadPlainly(*plain);
  EXPECT_EQ(f.table(), tableEntries(plain->totals.callNames));
  EXPECT_TRUE(f.ctx->totals == plain->totals);
}

// A net billed in minute tiers, whose fees hang on the minutes before each call, called
// 10,000 times in one month: more tier calls than a part keeps, so the part is added the
// plain way; the fees are those of the calls one after another.
TEST(LargePeriod, ManyCallsOfANetOfMinuteTiers) {
  LargeFixture f(8);
  NetEntry tiers = net("TIERS", "TIER", 10);
  tiers.ruleKind = RuleKind::MinuteTiers;
  tiers.rules[1] = rule(10, 1, 0, 300);
  tiers.rules[2] = rule(5, 1, 300, 32767);
  tiers.ruleCount = 3;
  f.ctx->config.netTable[0] = tiers;
  f.ctx->config.netCount = 1;
  std::string log;
  for (int i = 0; i < 10000; ++i)
    log += logLine(3, 21 + i % 10, chargeOf(i), "TIER-" + std::to_string(i % 7));
  f.load(log);
  // One minute a call billed as two (the billable seconds and one more minute): 300 at 10
  // yen a minute, then 5 yen.
  EXPECT_EQ(f.ctx->totals.netRuleMinutes[0][0][0], 20000);
  EXPECT_EQ(f.ctx->totals.netFee[0][0], 300 * 10 + (20000 - 300) * 5);
  ChargesContext plain({1994, 3, 25}, 21);
  plain->config = f.ctx->config;
  f.files.install(*plain);
  readToday(*plain);
  computeNetPeriods(*plain, 0);
  loadPlainly(*plain);
  EXPECT_TRUE(f.ctx->totals == plain->totals);
}

}  // namespace
}  // namespace mibo::test
