// Time-band tests: which accumulators each kind of call reaches and the band it shows in.
#include <gtest/gtest.h>

#include <array>

#include "support/charges_fixture.h"

namespace mibo::test {
namespace {

struct BandCase {
  const char* what;
  int year, month, day;
  int start, duration;
  bool night, midnight, teleJaws;
  std::array<int, 4> bands;  // NOON, NIGHT, NIGHTJAWS, MIDNIGHT of a 100-yen call
};

TEST(ClassifyCallBands, EveryKindOfCall) {
  // 15 March 1994 was a Tuesday, 12 and 13 March a Saturday and a Sunday; 3 May and
  // 23 November are holidays; 16 January 1995 is the Monday after a Sunday holiday.
  const BandCase cases[] = {
      {"weekday evening", 94, 3, 15, hms(20, 0), hms(0, 30), true, false, false, {0, 100, 0, 0}},
      {"weekday from 22:00", 94, 3, 15, hms(22, 10), hms(0, 30), true, false, true, {0, 0, 100, 0}},
      {"weekday over midnight",
       94,
       3,
       15,
       hms(23, 30),
       hms(0, 40),
       false,
       true,
       true,
       {0, 0, 0, 100}},
      {"weekday early morning",
       94,
       3,
       15,
       hms(6, 0),
       hms(0, 30),
       false,
       true,
       true,
       {0, 0, 0, 100}},
      {"weekday across 19:00",
       94,
       3,
       15,
       hms(18, 50),
       hms(0, 20),
       false,
       false,
       false,
       {100, 0, 0, 0}},
      {"weekday across 8:00",
       94,
       3,
       15,
       hms(7, 50),
       hms(0, 20),
       false,
       false,
       false,
       {100, 0, 0, 0}},
      // Eligible for the plan but in neither night band: the derived NIGHT band goes
      // below zero by the call's charge.
      {"weekday 22:30 to 23:30",
       94,
       3,
       15,
       hms(22, 30),
       hms(1, 0),
       false,
       false,
       true,
       {100, -100, 100, 0}},
      {"weekday from exactly 19:00",
       94,
       3,
       15,
       hms(19, 0),
       hms(0, 10),
       true,
       false,
       false,
       {0, 100, 0, 0}},
      {"weekday from 18:59:59",
       94,
       3,
       15,
       hms(18, 59, 59),
       hms(0, 10),
       false,
       false,
       false,
       {100, 0, 0, 0}},
      {"weekday afternoon", 94, 3, 15, hms(14, 0), hms(0, 20), false, false, false, {100, 0, 0, 0}},
      {"Sunday afternoon", 94, 3, 13, hms(14, 0), hms(0, 20), true, false, true, {0, 0, 100, 0}},
      {"Saturday afternoon", 94, 3, 12, hms(14, 0), hms(0, 20), true, false, true, {0, 0, 100, 0}},
      {"3 May afternoon", 94, 5, 3, hms(14, 0), hms(0, 20), true, false, true, {0, 0, 100, 0}},
      {"23 November afternoon",
       94,
       11,
       23,
       hms(14, 0),
       hms(0, 20),
       true,
       false,
       true,
       {0, 0, 100, 0}},
      {"substitute holiday afternoon",
       95,
       1,
       16,
       hms(14, 0),
       hms(0, 20),
       true,
       false,
       true,
       {0, 0, 100, 0}},
      {"a plain Monday afternoon",
       95,
       1,
       23,
       hms(14, 0),
       hms(0, 20),
       false,
       false,
       false,
       {100, 0, 0, 0}},
      {"Sunday late night", 94, 3, 13, hms(23, 30), hms(0, 20), false, true, true, {0, 0, 0, 100}},
      {"Sunday early morning", 94, 3, 13, hms(7, 0), hms(0, 30), false, true, true, {0, 0, 0, 100}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ChargesContext ctx({1994, 3, 20});
    const int charge = 100;
    classifyCallBands(*ctx, call(c.year, c.month, c.day, c.start, c.duration, charge));
    Totals& t = ctx->totals;
    EXPECT_EQ(t.nightCharge, c.night ? charge : 0);
    EXPECT_EQ(t.midnightChargeRaw, c.midnight ? charge : 0);
    EXPECT_EQ(t.teleJawsCharge, c.teleJaws ? charge : 0);
    // As a period loading leaves them: the raw late-night sum taken over, the call in the
    // period total.
    t.midnightCharge = t.midnightChargeRaw;
    t.periodTelCharge[0] = charge;
    EXPECT_EQ(bandTotal(*ctx, TimeBand::Noon), c.bands[0]);
    EXPECT_EQ(bandTotal(*ctx, TimeBand::Night), c.bands[1]);
    EXPECT_EQ(bandTotal(*ctx, TimeBand::NightJaws), c.bands[2]);
    EXPECT_EQ(bandTotal(*ctx, TimeBand::Midnight), c.bands[3]);
  }
}

TEST(BandTotal, DerivedFromTheAccumulators) {
  ChargesContext ctx({1994, 3, 20});
  Totals& t = ctx->totals;
  t.periodTelCharge[0] = 10000;
  t.nightCharge = 3000;
  t.midnightCharge = 1000;
  t.teleJawsCharge = 2500;
  EXPECT_EQ(bandTotal(*ctx, TimeBand::Noon), 6000);
  EXPECT_EQ(bandTotal(*ctx, TimeBand::Night), 1500);
  EXPECT_EQ(bandTotal(*ctx, TimeBand::NightJaws), 1500);
  EXPECT_EQ(bandTotal(*ctx, TimeBand::Midnight), 1000);
}

}  // namespace
}  // namespace mibo::test
