// A whole period loading over a fixture directory: two programs with different layouts,
// three nets (two sharing a title) and an adjustment file, every total worked out by hand.
//
// Today is Sunday 20 March 1994 and the closing day the 20th: the shown period runs from
// 21 February to 20 March, the one before from 21 January to 20 February.
//
// term.log (numeric dates, start times, names to the line end, key length 8):
//   T1 94/03/15 12:00 10 min   80 PCNET        shown, day 22, daytime
//   T2 94/03/15 23:10 30 min  160 PCNET        shown, day 22, late night
//   T3 94/02/25 20:00  5 min   40 NIFTY-SERVE  shown, day 4, evening
//   T4 94/02/10 10:00 60 min  200 PCNET        before, day 20
//   T5 93/12/01 10:00  1 min   30 PCNET        in no period: grand total only
//   a blank line and a line without a time are skipped
//   T8 94/03/18 09:00 59:30   120 NIFTY        shown, day 25, daytime
//   T9 94/03/19 14:00 20 min  100 NIFTY        shown, day 26, a Saturday
// host.log (month names, end times, trimmed names, key length 5), start times worked out:
//   H1 94/02/28 23:50 30 min   90 PCVAN-BBS    ends 00:20 on 1 March; shown, day 7
//   H2 94/03/20 15:00 10 min 1050 PCNET TOKYO  shown, day 27, a Sunday
//   H3 94/04/02 10:00  5 min 12000 NIFTY       the charge shifts the name; no main period
//   H4 month "Xyz"     1 min   10 ODD          month 13: grand total only
//   H5 94/03/10 09:50 10 min   70 NIFTY        shown, day 17, daytime
// Nets: 0 "PC-NET" (PCNET, 10 yen a minute, 23:00-24:00 at 5 yen, base fee 300); 1 "NIFTY"
// (closing day 15, tiers 0-60 at 10 yen and 60- at 5 yen, 30 seconds unbilled, cap 700);
// 2 "PC-NET" (PCVAN, 8 yen a minute, base fee 100), merged into net 0.
#include <gtest/gtest.h>

#include "platform/sjis.h"
#include "support/charges_fixture.h"

namespace mibo::test {
namespace {

const std::string kFixture = std::string(MIBO_TEST_DATA) + "/charges/load";

struct LoadFixture {
  LoadFixture() : cwd(kFixture), ctx({1994, 3, 20}, 21) {
    Configuration& c = ctx->config;
    c.softwareTable[0] = layout(1, 10, 19, 28, 35, 0, 0, 8, 0, "/");
    c.softwareTable[0].logPath = kFixture + "/term.log";
    c.softwareTable[1] = layout(8, 11, 20, 29, 36, 1, 1, 5, 1);
    c.softwareTable[1].logPath = kFixture + "/host.log";
    c.softwareCount = 2;

    NetEntry pcNet = net("PC-NET", "PCNET");
    pcNet.ruleKind = RuleKind::TimeWindows;
    pcNet.ruleCount = 2;
    pcNet.rules[1] = rule(5, 1, 1380, 1440);
    pcNet.baseFee = 300;
    pcNet.periodStartDay = 21;
    NetEntry nifty = net("NIFTY", "NIFTY", 20);
    nifty.ruleKind = RuleKind::MinuteTiers;
    nifty.ruleCount = 3;
    nifty.rules[1] = rule(10, 1, 0, 60);
    nifty.rules[2] = rule(5, 1, 60, 32767);
    nifty.changeSec = 30;
    nifty.feeMax = 700;
    nifty.periodStartDay = 16;
    NetEntry pcVan = net("PC-NET", "PCVAN", 8);
    pcVan.baseFee = 100;
    pcVan.periodStartDay = 21;
    c.netTable[0] = pcNet;
    c.netTable[1] = nifty;
    c.netTable[2] = pcVan;
    c.netCount = 3;
  }
  // The start-up order: today, the nets' periods, the loading.
  void load(int offset = 0) {
    if (offset == 0) readToday(*ctx);
    computeNetPeriods(*ctx, offset);
    loadPeriod(*ctx);
  }
  ScopedCwd cwd;
  ChargesContext ctx;
};

TEST(LoadPeriod, EveryTotalOfTheFixture) {
  LoadFixture f;
  f.load();
  const Totals& t = f.ctx->totals;

  EXPECT_EQ(t.logGrandTotal, 730 + 13220);
  EXPECT_EQ(t.softwareCharge[0][0], 80 + 160 + 40 + 120 + 100);
  EXPECT_EQ(t.softwareSeconds[0][0], 600 + 1800 + 300 + 3570 + 1200);
  EXPECT_EQ(t.softwareCharge[0][1], 90 + 1050 + 70);
  EXPECT_EQ(t.softwareSeconds[0][1], 1800 + 600 + 600);
  EXPECT_EQ(t.softwareCharge[1][0], 200);
  EXPECT_EQ(t.softwareSeconds[1][0], 3600);
  EXPECT_EQ(t.softwareCharge[1][1], 0);
  EXPECT_EQ(t.softwareSeconds[1][1], 0);
  // 1710 from the logs, -100 NOON and +30 MIDNIGHT; the period before 200 and +50 NIGHT.
  EXPECT_EQ(t.periodTelCharge[0], 1640);
  EXPECT_EQ(t.periodTelCharge[1], 250);
  EXPECT_EQ(t.periodSeconds[0], 10470);
  EXPECT_EQ(t.periodSeconds[1], 3600);

  // Per day: index 22 is 15 March, 4 is 25 February, 7 is 28 February and so on.
  for (std::size_t d = 0; d < kDaySlots; ++d) {
    SCOPED_TRACE(d);
    std::int32_t charge = 0, seconds = 0;
    switch (d) {
      case 4:
        charge = 40, seconds = 300;
        break;
      case 7:
        charge = 90, seconds = 1800;
        break;
      case 17:
        charge = 70, seconds = 600;
        break;
      case 22:
        charge = 240, seconds = 2400;
        break;
      case 25:
        charge = 120, seconds = 3570;
        break;
      case 26:
        charge = 100, seconds = 1200;
        break;
      case 27:
        charge = 1050, seconds = 600;
        break;
      default:
        break;
    }
    EXPECT_EQ(t.dayCharge[d][0], charge);
    EXPECT_EQ(t.daySeconds[d][0], seconds);
    EXPECT_EQ(t.dayCharge[d][1], d == 20 ? 200 : 0);
    EXPECT_EQ(t.daySeconds[d][1], d == 20 ? 3600 : 0);
  }

  // Night: T3, T9, H2; late night: T2, H1 and +30; the plan: T2, T9, H1, H2 and +30.
  EXPECT_EQ(t.nightCharge, 40 + 100 + 1050);
  EXPECT_EQ(t.midnightChargeRaw, 160 + 90);
  EXPECT_EQ(t.midnightCharge, 160 + 90 + 30);
  EXPECT_EQ(t.teleJawsCharge, 160 + 100 + 90 + 1050 + 30);
  EXPECT_EQ(bandTotal(*f.ctx, TimeBand::Noon), 80 + 120 + 70 - 100);
  EXPECT_EQ(bandTotal(*f.ctx, TimeBand::Night), 40);
  EXPECT_EQ(bandTotal(*f.ctx, TimeBand::NightJaws), 100 + 1050);
  EXPECT_EQ(bandTotal(*f.ctx, TimeBand::Midnight), 160 + 90 + 30);

  // H5 (key length 5) counts under NIFTY-SE; T8 (key length 8) could not.
  using Entries = std::vector<std::pair<std::string, std::int32_t>>;
  EXPECT_EQ(
      tableEntries(t.callNames),
      (Entries{
          {"PCNET", 80 + 160 + 1050}, {"NIFTY-SE", 40 + 70}, {"NIFTY", 120 + 100}, {"PCVAN", 90}}));

  // Net 0 with net 2 merged in: T1 11 min 110, T2 31 min in the window 155, H2 11 min 110,
  // H1 31 min 248 from net 2, base fee 300; before: T4 61 min 610, base 300, FM -10.
  EXPECT_EQ(t.netFee[0][0], 110 + 155 + 110 + 248 + 300);
  EXPECT_EQ(t.netFee[1][0], 610 + 300 - 10);
  EXPECT_EQ(t.netRuleMinutes[0][0][0], 11 + 31 + 11 + 31);
  EXPECT_EQ(t.netRuleMinutes[0][1][0], 31);
  EXPECT_EQ(t.netRuleMinutes[1][0][0], 61);
  EXPECT_EQ(t.netDayMinutes[0][22][0], 42);
  EXPECT_EQ(t.netDayFee[0][22][0], 265);
  EXPECT_EQ(t.netDayMinutes[0][27][0], 11);
  EXPECT_EQ(t.netDayFee[0][27][0], 110);
  EXPECT_EQ(t.netDayMinutes[0][7][0], 31);
  EXPECT_EQ(t.netDayFee[0][7][0], 248);
  EXPECT_EQ(t.netDayMinutes[1][20][0], 61);
  EXPECT_EQ(t.netDayFee[1][20][0], 610);
  EXPECT_EQ(t.netSpecialDiscount[0], -150);

  // Net 1, periods 16 March to 15 April and 16 February to 15 March: T8 60 min 600,
  // T9 20 min crossing 60: 0 + 100, H3 5 min at 5 yen 25; capped at 700, then FM +200.
  // Before: T3 5 min 50, H5 10 min 100.
  EXPECT_EQ(t.netFee[0][1], 700 + 200);
  EXPECT_EQ(t.netFee[1][1], 150);
  EXPECT_EQ(t.netRuleMinutes[0][0][1], 85);
  EXPECT_EQ(t.netRuleMinutes[1][0][1], 15);
  EXPECT_EQ(t.netDayMinutes[0][2][1], 60);
  EXPECT_EQ(t.netDayMinutes[0][3][1], 20);
  EXPECT_EQ(t.netDayMinutes[0][17][1], 5);  // 2 April
  EXPECT_EQ(t.netDayMinutes[1][9][1], 5);
  EXPECT_EQ(t.netDayMinutes[1][22][1], 10);  // 10 March
  EXPECT_EQ(t.netDayFee[0][2][1], 0);
  EXPECT_EQ(t.netExtraInfoFee[1], 300);
  EXPECT_EQ(t.netSpecialDiscount[1], 0);

  // Net 2 keeps its own figures, marked merged, without its base fee; FM -10 stops at 0.
  EXPECT_EQ(t.netFee[0][2], 248);
  EXPECT_EQ(t.netFee[1][2], 0);
  EXPECT_EQ(t.netMerged[0], 0);
  EXPECT_EQ(t.netMerged[1], 0);
  EXPECT_EQ(t.netMerged[2], 1);
  EXPECT_EQ(t.netSpecialDiscount[2], -150);

  EXPECT_EQ(f.ctx->search.adjustmentDirIndex, -1);
  EXPECT_EQ(f.ctx->console.transcript(), "");
}

TEST(LoadPeriod, ReloadingRebuildsTheSameTotals) {
  LoadFixture f;
  f.load();
  const auto first = std::make_unique<Totals>(f.ctx->totals);
  f.load();
  EXPECT_TRUE(f.ctx->totals == *first);
}

TEST(LoadPeriod, AMissingLogLeavesTheOtherProgramsFigures) {
  LoadFixture f;
  f.load();
  const auto complete = std::make_unique<Totals>(f.ctx->totals);
  LoadFixture g;
  g.ctx->config.softwareTable[2] = g.ctx->config.softwareTable[0];
  g.ctx->config.softwareTable[2].logPath = kFixture + "/missing.log";
  g.ctx->config.softwareCount = 3;
  g.load();
  EXPECT_TRUE(g.ctx->totals == *complete);
  EXPECT_EQ(g.ctx->console.transcript(), "");
}

TEST(LoadPeriod, ThePeriodBefore) {
  // One step back: 21 January to 20 February shown, 21 December to 20 January before it.
  LoadFixture f;
  f.load();
  stepShownPeriod(*f.ctx, -1);
  f.load(-1);
  const Totals& t = f.ctx->totals;
  EXPECT_EQ(t.logGrandTotal, 730 + 13220);
  EXPECT_EQ(t.periodTelCharge[0], 200 + 50);  // T4 and the NIGHT line of 94/01
  EXPECT_EQ(t.nightCharge, 50);
  EXPECT_EQ(t.periodTelCharge[1], 0);
  ASSERT_EQ(callNameCount(t.callNames), 1U);
  EXPECT_EQ(t.callNames.entries.name(0), "PCNET");
  EXPECT_EQ(t.netFee[0][0], 610 + 300 - 10);
  EXPECT_EQ(t.netFee[0][1], 50 + 100);  // T3 and H5; the FP line of 94/02 is no fee
  EXPECT_EQ(t.netExtraInfoFee[1], 500);
  EXPECT_EQ(t.netSpecialDiscount[0], 0);
}

}  // namespace
}  // namespace mibo::test
