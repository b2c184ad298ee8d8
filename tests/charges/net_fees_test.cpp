// Net fee tests: billed minutes, the default rule and its unit, name matching, time
// windows, minute tiers, the net's own periods, merging equal titles, base fee and cap.
#include <gtest/gtest.h>

#include "support/charges_fixture.h"

namespace mibo::test {
namespace {

// Today 20 March 1994, main and net periods from the 21st unless a net says otherwise:
// shown period 21 February to 20 March, the one before 21 January to 20 February.
struct NetFixture {
  explicit NetFixture(std::initializer_list<NetEntry> nets) : ctx({1994, 3, 20}) {
    int n = 0;
    for (const NetEntry& e : nets) {
      ctx->config.netTable[static_cast<std::size_t>(n)] = e;
      if (e.periodStartDay == 0) {
        ctx->config.netTable[static_cast<std::size_t>(n)].periodStartDay = 21;
      }
      ++n;
    }
    ctx->config.netCount = n;
    readToday(*ctx);
    computeNetPeriods(*ctx, 0);
  }
  // Bills a call of the shown period, 15 March, to every net.
  void bill(int start, int duration, const std::string& name = "MYNET", int keyLength = 20) {
    billCallToNets(*ctx, call(94, 3, 15, start, duration, 100, name), keyLength);
  }
  Totals& t() { return ctx->totals; }
  ChargesContext ctx;
};

constexpr std::size_t kDay15 = 22;  // 15 March in a period that starts 21 February

TEST(BillCallToNets, BilledMinutesAfterDeductions) {
  struct Case {
    int changeSec, fix, duration, minutes;
  };
  const Case cases[] = {
      {0, 30, 30, 1}, {0, 30, 45, 1},  {0, 30, 90, 2},  {0, 0, 120, 3},
      {0, 0, 0, 1},   {20, 10, 29, 1}, {20, 10, 90, 2}, {0, 0, 59, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.changeSec << "+" << c.fix << " of " << c.duration);
    NetEntry e = net("N", "MYNET");
    e.changeSec = static_cast<std::int16_t>(c.changeSec);
    e.fix = static_cast<std::int16_t>(c.fix);
    NetFixture f({e});
    f.bill(hms(12, 0), c.duration);
    EXPECT_EQ(f.t().netRuleMinutes[0][0][0], c.minutes);
    EXPECT_EQ(f.t().netDayMinutes[0][kDay15][0], c.minutes);
    EXPECT_EQ(f.t().netFee[0][0], 10 * c.minutes);
  }
}

TEST(BillCallToNets, DefaultRuleAndItsUnit) {
  struct Case {
    const char* what;
    FeeRule rule0;
    int billable, minutes;
    std::int32_t fee;
  };
  const Case cases[] = {
      {"10 yen a minute", rule(10, 1), 330, 6, 60},
      {"10 yen per 3 minutes", rule(10, 3), 330, 6, 20},
      {"10 yen per 3 minutes, 4 minutes", rule(10, 3), 200, 4, 13},
      {"300 minutes at 150 yen", rule(150, 1), 17999, 300, 45000},
      {"no FEE0 line: no unit, no fee", rule(0, 0, 0, 0), 330, 6, 0},
      {"a unit of 0 minutes bills nothing", rule(10, 0), 330, 6, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    NetEntry e = net("N", "MYNET");
    e.rules[0] = c.rule0;
    NetFixture f({e});
    f.bill(hms(12, 0), c.billable);
    EXPECT_EQ(f.t().netRuleMinutes[0][0][0], c.minutes);
    EXPECT_EQ(f.t().netFee[0][0], c.fee);
    EXPECT_EQ(f.t().netDayFee[0][kDay15][0], c.fee);
  }
}

TEST(BillCallToNets, NameMatchingOverTheKeyLength) {
  struct Case {
    const char* slot;
    int keyLength;
    const char* destination;
    bool billed;
  };
  const Case cases[] = {
      {"MYNET", 6, "MYNET2", true},
      {"MYNET", 6, "MYN", false},
      {"MYNET", 3, "MYNOTE", true},
      {"MYNET", 6, "MYNOTE", false},
      {"MYNET", 20, "MYNET", true},
      {"MYNET", 20, "", false},
      {"MYNET", 30, "MYNET", true},
      {"MYNET", 20, "mynet", false},
      // No significant characters: every named call matches, a call without a name none.
      {"MYNET", 0, "OTHER", true},
      {"MYNET", 0, "", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.slot << "/" << c.keyLength << "/" << c.destination);
    NetFixture f({net("N", c.slot)});
    f.bill(hms(12, 0), 30, c.destination, c.keyLength);
    EXPECT_EQ(f.t().netRuleMinutes[0][0][0], c.billed ? 1 : 0);
    EXPECT_EQ(f.t().netFee[0][0], c.billed ? 10 : 0);
  }
}

TEST(BillCallToNets, AnyNameSlotAndSeveralNets) {
  NetEntry first = net("ONE", "ALPHA");
  first.names[0] = "";
  first.names[4] = "BETA";
  first.names[8] = "GAMMA";
  NetFixture f({first, net("TWO", "GAM", 3), net("THREE", "DELTA")});
  f.bill(hms(12, 0), 30, "GAMMA-NET");
  f.bill(hms(12, 0), 30, "BETA");
  f.bill(hms(12, 0), 30, "ALPHA");
  EXPECT_EQ(f.t().netFee[0][0], 20);  // GAMMA-NET and BETA; slot 0 is empty
  EXPECT_EQ(f.t().netFee[0][1], 3);   // GAMMA-NET again, under its own rule
  EXPECT_EQ(f.t().netFee[0][2], 0);
}

TEST(BillCallToNets, TimeWindows) {
  // Rule 1: 23:00 to 24:00 at 5 yen; rule 2: 23:00 to 8:00, over midnight, at 8 yen; rule 3:
  // all day at 1 yen; rule 0: 10 yen.
  NetEntry e = net("N", "MYNET");
  e.ruleKind = RuleKind::TimeWindows;
  e.ruleCount = 3;
  e.rules[1] = rule(5, 1, 1380, 1440);
  e.rules[2] = rule(8, 1, 1380, 480);
  struct Case {
    const char* what;
    int start, duration, rule;
    std::int32_t fee;
  };
  const Case cases[] = {
      {"inside the first window", hms(23, 10), hms(0, 30), 1, 5 * 31},
      {"inside the over-midnight window only", hms(23, 50), hms(0, 20), 2, 8 * 21},
      {"early morning in the over-midnight window", hms(7, 0), hms(0, 30), 2, 8 * 31},
      {"past the over-midnight window's end", hms(7, 50), hms(0, 20), 0, 10 * 21},
      {"daytime", hms(12, 0), hms(0, 10), 0, 10 * 11},
      {"starts before the window", hms(22, 50), hms(0, 20), 0, 10 * 21},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    NetFixture f({e});
    f.bill(c.start, c.duration);
    const std::int32_t minutes = c.duration / 60 + 1;
    EXPECT_EQ(f.t().netFee[0][0], c.fee);
    EXPECT_EQ(f.t().netDayFee[0][kDay15][0], c.fee);
    EXPECT_EQ(f.t().netRuleMinutes[0][0][0], minutes);
    for (int r = 1; r <= 2; ++r) {
      EXPECT_EQ(f.t().netRuleMinutes[0][static_cast<std::size_t>(r)][0], r == c.rule ? minutes : 0);
    }
  }
}

TEST(BillCallToNets, TheWindowTestUsesBillableSeconds) {
  // 23:00 to 24:00: a call of 23:30 for 35 minutes less 10 deducted ends at 23:55.
  NetEntry e = net("N", "MYNET");
  e.ruleKind = RuleKind::TimeWindows;
  e.ruleCount = 2;
  e.rules[1] = rule(5, 1, 1380, 1440);
  e.fix = 600;
  NetFixture f({e});
  f.bill(hms(23, 30), hms(0, 35));
  EXPECT_EQ(f.t().netRuleMinutes[0][1][0], 26);
  EXPECT_EQ(f.t().netFee[0][0], 130);
}

TEST(BillCallToNets, MinuteTiers) {
  NetEntry e = net("N", "MYNET", 3);
  e.ruleKind = RuleKind::MinuteTiers;
  e.ruleCount = 3;
  e.rules[1] = rule(10, 1, 0, 60);
  e.rules[2] = rule(5, 1, 60, 32767);
  NetFixture f({e});
  f.bill(hms(12, 0), hms(0, 49, 30));  // 50 minutes: 500
  EXPECT_EQ(f.t().netFee[0][0], 500);
  f.bill(hms(13, 0), hms(0, 20, 30));  // 21 minutes: 10 at 10 yen, 11 at 5 yen
  EXPECT_EQ(f.t().netFee[0][0], 500 + 100 + 55);
  f.bill(hms(14, 0), hms(0, 4, 0));  // 5 minutes: 25
  EXPECT_EQ(f.t().netFee[0][0], 500 + 155 + 25);
  EXPECT_EQ(f.t().netRuleMinutes[0][0][0], 76);
  EXPECT_EQ(f.t().netRuleMinutes[0][1][0], 0);
  EXPECT_EQ(f.t().netRuleMinutes[0][2][0], 0);
  EXPECT_EQ(f.t().netDayMinutes[0][kDay15][0], 76);
  EXPECT_EQ(f.t().netDayFee[0][kDay15][0], 0);  // tier fees are kept out of the day table
}

TEST(BillCallToNets, TierCrossingsWithUnitsAndBeyondTheLastTier) {
  struct Case {
    const char* what;
    int ruleCount;
    FeeRule second;
    std::int32_t crossingFee;
  };
  const Case cases[] = {
      {"into the next tier with its own unit", 3, rule(6, 2, 60, 32767), 100 / 3 + 66 / 2},
      {"past the last tier: its own rate goes on", 2, rule(0, 0, 0, 0), 100 / 3 + 110 / 3},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    NetEntry e = net("N", "MYNET", 1);
    e.ruleKind = RuleKind::MinuteTiers;
    e.ruleCount = static_cast<std::int16_t>(c.ruleCount);
    e.rules[1] = rule(10, 3, 0, 60);
    e.rules[2] = c.second;
    NetFixture f({e});
    f.bill(hms(12, 0), hms(0, 49, 30));  // 50 minutes: 500 / 3
    f.bill(hms(13, 0), hms(0, 20, 30));  // 21 minutes across 60
    EXPECT_EQ(f.t().netFee[0][0], 500 / 3 + c.crossingFee);
  }
  // Past the last tier, later calls fit no tier and fall back to rule 0.
  NetEntry e = net("N", "MYNET", 1);
  e.ruleKind = RuleKind::MinuteTiers;
  e.ruleCount = 2;
  e.rules[1] = rule(10, 1, 0, 60);
  NetFixture f({e});
  f.bill(hms(12, 0), hms(1, 4, 0));  // 65 minutes from 0: 60 at 10 yen, 5 more at 10 yen
  EXPECT_EQ(f.t().netFee[0][0], 650);
  f.bill(hms(14, 0), hms(0, 4, 0));  // 5 minutes at rule 0's 1 yen
  EXPECT_EQ(f.t().netFee[0][0], 655);
}

TEST(BillCallToNets, TheNetsOwnPeriods) {
  // Net 0 closes on the 15th: shown period 16 March to 15 April, before it 16 February to
  // 15 March. Net 1 follows the main period.
  NetEntry own = net("OWN", "MYNET");
  own.periodStartDay = 16;
  NetFixture f({own, net("MAIN", "MYNET")});
  billCallToNets(*f.ctx, call(94, 3, 18, hms(12, 0), 30, 100, "MYNET"), 20);
  billCallToNets(*f.ctx, call(94, 2, 25, hms(12, 0), 90, 100, "MYNET"), 20);
  billCallToNets(*f.ctx, call(94, 2, 12, hms(12, 0), 150, 100, "MYNET"), 20);
  const Totals& t = f.t();
  EXPECT_EQ(t.netFee[0][0], 10);  // 18 March
  EXPECT_EQ(t.netDayMinutes[0][2][0], 1);
  EXPECT_EQ(t.netFee[1][0], 20);  // 25 February; 12 February lies in neither
  EXPECT_EQ(t.netDayMinutes[1][9][0], 2);
  EXPECT_EQ(t.netFee[0][1], 10 + 20);  // 18 March and 25 February
  EXPECT_EQ(t.netFee[1][1], 30);       // 12 February
  EXPECT_EQ(t.netDayMinutes[1][22][1], 3);
}

TEST(MergeNets, EqualTitlesAddIntoTheFirst) {
  NetFixture f({net("SAME", "A"), net("OTHER", "B"), net("SAME", "C")});
  Totals& t = f.t();
  for (std::size_t p = 0; p < 2; ++p) {
    for (std::size_t n = 0; n < 3; ++n) {
      const auto v = static_cast<std::int32_t>(10 * (p + 1) + n);
      t.netFee[p][n] = v;
      t.netRuleMinutes[p][5][n] = v;
      t.netDayMinutes[p][39][n] = v;
      t.netDayFee[p][0][n] = v;
    }
  }
  mergeNetsWithEqualTitle(*f.ctx);
  for (std::size_t p = 0; p < 2; ++p) {
    const auto first = static_cast<std::int32_t>(10 * (p + 1));
    EXPECT_EQ(t.netFee[p][0], first + first + 2);
    EXPECT_EQ(t.netRuleMinutes[p][5][0], first + first + 2);
    EXPECT_EQ(t.netDayMinutes[p][39][0], first + first + 2);
    EXPECT_EQ(t.netDayFee[p][0][0], first + first + 2);
    EXPECT_EQ(t.netFee[p][1], first + 1);
  }
  EXPECT_EQ(t.netMerged[0], 0);
  EXPECT_EQ(t.netMerged[1], 0);
  EXPECT_EQ(t.netMerged[2], 1);
}

TEST(MergeNets, ThreeEqualTitles) {
  NetFixture f({net("X", "A"), net("X", "B"), net("X", "C")});
  Totals& t = f.t();
  t.netFee[0] = {1, 20, 300};
  t.netMerged[0] = 1;  // left from an earlier loading: cleared first
  mergeNetsWithEqualTitle(*f.ctx);
  EXPECT_EQ(t.netFee[0][0], 321);
  EXPECT_EQ(t.netFee[0][1], 320);  // the third is also added to the second, not shown
  EXPECT_EQ(t.netFee[0][2], 300);
  EXPECT_EQ(t.netMerged[0], 0);
  EXPECT_EQ(t.netMerged[1], 1);
  EXPECT_EQ(t.netMerged[2], 1);
}

TEST(BaseFeeAndCap, CapsOnlyTheShownPeriod) {
  NetEntry capped = net("CAP", "A");
  capped.baseFee = 500;
  capped.feeMax = 2000;
  NetEntry open = net("OPEN", "B");
  open.baseFee = 500;
  NetEntry merged = net("CAP", "C");
  merged.baseFee = 700;
  NetFixture f({capped, open, merged});
  Totals& t = f.t();
  t.netFee[0] = {1800, 1800, 5};
  t.netFee[1] = {1800, 1800, 5};
  t.netMerged[2] = 1;
  applyBaseFeeAndCap(*f.ctx);
  EXPECT_EQ(t.netFee[0][0], 2000);
  EXPECT_EQ(t.netFee[1][0], 2300);
  EXPECT_EQ(t.netFee[0][1], 2300);
  EXPECT_EQ(t.netFee[1][1], 2300);
  EXPECT_EQ(t.netFee[0][2], 5);  // a merged net gets no base fee
}

}  // namespace
}  // namespace mibo::test
