// --report on a fixture small enough to work out by hand: every figure of the JSON, for
// the current period and the one before, is the one worked out in the comments.
#include "report/gather.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <optional>

#include "config/config.h"
#include "support/memory_files.h"
#include "support/test_support.h"

namespace mibo {
namespace {

using nlohmann::json;

// Periods from the 21st; today 10 March 1994, so the current period is 21 February to
// 20 March 1994: 28 days (February counts 28), 18 elapsed. Course 1 of テレジョーズ.
constexpr const char* kConfig =
    "#C_DAY\n20\n#TELBASE\n1800\n#FEETARGET\n5000\n#TELEJAWSTYPE\n1\n#GRAPHMAX\n3000\n"
    "#GRAPHMX2\n600\n#GRAPHTYPE\n1\n"
    "@TERM(1,10,19,28,35,0,0,20,/-)\nterm.log\n"
    "@WTERM(1,10,19,28,35,0,0,20,/-)\nwterm.log\n";

// Net 3 has net 1's title and is folded into it. The tier net bills 10 yen a minute up
// to 60 minutes of the period and 5 yen after.
constexpr const char* kNets =
    "#START\nTITLE:Nifty\nNAME1:NIFTY\nC_DAY:\nFEE0:10/1\nTARGET:2000\nFEEMIN:3000\n#END\n"
    "#START\nTITLE:Tiers\nNAME1:ASAHI\nC_DAY:\nFEE0:10/1\nFEE1:10[0-60]\nFEE2:5/1[60-]\n"
    "TARGET:1000\n#END\n"
    "#START\nTITLE:Nifty\nNAME1:NIF2\nC_DAY:\nFEE0:20/1\n#END\n";

// Weekdays of 1994: 21 Feb Monday, 26 Feb and 5 Mar Saturdays.
constexpr const char* kTermLog =
    "=== TERM ===\n"
    "94/02/21 10:00:00 00:10:00    100 NIFTY\n"   // Mon day: NOON
    "94/02/22 20:00:00 00:30:00    200 NIFTY\n"   // Tue evening: NIGHT
    "94/02/23 23:30:00 00:20:00    300 ASAHI\n"   // Wed late: MIDNIGHT (and the plan part)
    "94/02/26 14:00:00 00:20:00    400 ASAHI\n"   // Sat: NIGHT and the plan part
    "94/03/01 22:10:00 00:30:00    150 NIF2\n"    // Tue 22:10: NIGHT and the plan part
    "94/01/25 10:00:00 00:05:00   1000 NIFTY\n"   // the period before
    "93/12/01 10:00:00 00:05:00     50 NIFTY\n";  // no period: the grand total only
constexpr const char* kWtermLog =
    "94/03/05 09:00:00 01:00:00    250 ASAHI\n"   // Sat: NIGHT and the plan part
    "94/03/07 06:00:00 00:30:00     80 OTHER\n"   // Mon early: MIDNIGHT and the plan part
    "94/02/10 21:00:00 00:10:00    500 ASAHI\n";  // the period before: NIGHT there
constexpr const char* kAdjustments =
    "94/02    TM    -100 NOON\n"
    "94/02    FM     200 Nifty\n"
    "94/02    FP     500 Nifty\n"
    "94/02    FG     100 Nifty\n"
    "94/01    TM     300 NIGHT\n"
    "94/02    XX     999 Nifty\n";

json gather(int offset) {
  test::TempDir dir;
  dir.writeSjis("mibo.cfg", kConfig);
  dir.writeSjis("mibo.bil", kNets);
  dir.writeSjis("term.log", kTermLog);
  dir.writeSjis("wterm.log", kWtermLog);
  dir.writeSjis("mibo.dat", kAdjustments);
  test::ScopedCwd cwd(dir.path());
  test::FakeClock clock(CivilDate{1994, 3, 10});
  auto ctx = std::make_unique<Context>();
  ctx->clock = &clock;
  EXPECT_FALSE(readMainConfig(*ctx).readError);
  readNetDefinitions(*ctx);
  const GatheredReport gathered = gatherPeriodReport(*ctx, offset);
  EXPECT_EQ(gathered.readErrors, 0);
  // Nothing is written.
  EXPECT_EQ(dir.read("mibo.dat"), test::crlf(kAdjustments));
  return json::parse(reportJson(gathered.report));
}

// The days of a period from its first date, all 0 but those given, null from `open` on.
json days(int year, int month, int first, int count, int monthLength,
          const std::map<int, std::pair<int, int>>& given, int open, const char* a, const char* b) {
  json out = json::array();
  int m = month;
  int d = first;
  int y = year;
  for (int i = 0; i < count; ++i) {
    char date[40];
    std::snprintf(date, sizeof date, "%04d-%02d-%02d", y, m, d);
    json day = {{"date", date}};
    const auto it = given.find(i);
    if (i >= open) {
      day[a] = nullptr;
      day[b] = nullptr;
    } else {
      day[a] = it != given.end() ? it->second.first : 0;
      day[b] = it != given.end() ? it->second.second : 0;
    }
    out.push_back(day);
    if (++d > monthLength) {
      d = 1;
      if (++m > 12) {
        m = 1;
        ++y;
      }
      monthLength = 31;  // only Februaries and Januaries are crossed here
    }
  }
  return out;
}

TEST(Gather, TheCurrentPeriodWorkedOutByHand) {
  // Telephone, after the logs: TERM 100+200+300+400+150 = 1150 yen in 600+1800+1200+
  // 1200+1800 = 6600 s; WTERM 250+80 = 330 yen in 3600+1800 = 5400 s; together 1480 yen,
  // 12000 s. Bands: NIGHT 200+400+150+250 = 1000, MIDNIGHT 300+80 = 380, the plan part
  // 300+400+150+250+80 = 1180. TM -100 NOON: 1380, not below 1000+380. The period before:
  // 1000+500, and TM +300 NIGHT: 1800. Every log's calls: 1150+1000+50+330+500 = 3030.
  // Forecast 1380 x 28 / 18 = 2146; against 1800: 2146000/1800 = 1192 tenths; against the
  // target 5000: 429. Shares 1000000/1380 = 724, 380000/1380 = 275.
  // Detail: per day 1380/18 = 76; plan forecast 1180 x 28 / 18 = 1835; course 1 at 1835
  // (not above 2000) costs 1750 < 1835, so the dial charge is 2146 + 1750 - 1835 = 2061;
  // subtotal 2061 + 1800 = 3861, tax 3861 x 3 / 100 = 115, total 3976.
  const json telephone = {{"total", 1380},
                          {"forecast", 2146},
                          {"previous_total", 1800},
                          {"ratio_to_previous", 119.2},
                          {"target", 5000},
                          {"ratio_to_target", 42.9},
                          {"connection_seconds", 12000},
                          {"night_share", 72.4},
                          {"late_night_share", 27.5},
                          {"detail",
                           {{"per_day", 76},
                            {"telejaws", 1180},
                            {"telejaws_forecast", 1835},
                            {"course", {{"number", 1}, {"included", 2000}, {"price", 1750}}},
                            {"base_fee", 1800},
                            {"dial_charge", 2061},
                            {"subtotal", 3861},
                            {"tax", 115},
                            {"total", 3976},
                            {"all_logs", 3030}}}};
  // Net 1: NIFTY 600 s -> 11 min 110 yen (21 Feb), 1800 s -> 31 min 310 yen (22 Feb);
  // net 3 folded in: NIF2 1800 s -> 31 min at 20 yen = 620 (1 Mar, day index 8). Fee
  // 110+310+620 = 1040, FM +200: 1240; minutes 73. The period before: 300 s -> 6 min, 60.
  // Forecast 1240 x 28 / 18 = 1928; against 60: 32133 tenths; against 2000: 964.
  // Per day 73/18 = 4. Taxable 1240+500-100 = 1640, tax 49, total 1689; -F1: 1640 x 103
  // / 100 = 1689.
  json nifty = {
      {"number", 1},
      {"title", "Nifty"},
      {"period",
       {{"start", "1994-02-21"}, {"end", "1994-03-20"}, {"days", 28}, {"elapsed_days", 18}}},
      {"fee", 1240},
      {"fee_with_tax", 1689},
      {"fee_min", 3000},
      {"minute_tiers", false},
      {"forecast", 1928},
      {"minutes_forecast", nullptr},
      {"ratio_to_previous", 3213.3},
      {"target", 2000},
      {"ratio_to_target", 96.4},
      {"billed_minutes", 73},
      {"minutes_per_day", 4},
      {"extra_info_fee", 500},
      {"special_discount", 100},
      {"tax", 49},
      {"total_payable", 1689}};
  nifty["days"] = days(1994, 2, 21, 28, 28, {{0, {110, 11}}, {1, {310, 31}}, {8, {620, 31}}}, 18,
                       "fee", "minutes");
  // Tiers: ASAHI 21 min (0-21: 210), 21 min (21-42: 210), 61 min (42-60 at 10 = 180, 60-103
  // at 5 = 215): 815 yen, 103 min; tier fees are no day fees. The period before: 11 min.
  // Minutes forecast 103 x 28 / 18 = 160; against 11: 14545 tenths; no target ratio in
  // the current period. Per day 103/18 = 5. Tax 815 x 3 / 100 = 24; -F1 815 x 103 / 100.
  json tiers = {
      {"number", 2},
      {"title", "Tiers"},
      {"period",
       {{"start", "1994-02-21"}, {"end", "1994-03-20"}, {"days", 28}, {"elapsed_days", 18}}},
      {"fee", 815},
      {"fee_with_tax", 839},
      {"fee_min", 0},
      {"minute_tiers", true},
      {"forecast", nullptr},
      {"minutes_forecast", 160},
      {"ratio_to_previous", 1454.5},
      {"target", 1000},
      {"ratio_to_target", nullptr},
      {"billed_minutes", 103},
      {"minutes_per_day", 5},
      {"extra_info_fee", 0},
      {"special_discount", 0},
      {"tax", 24},
      {"total_payable", 839}};
  tiers["days"] =
      days(1994, 2, 21, 28, 28, {{2, {0, 21}}, {5, {0, 21}}, {12, {0, 61}}}, 18, "fee", "minutes");
  const json expected = {{"version", 1},
                         {"period",
                          {{"start", "1994-02-21"},
                           {"end", "1994-03-20"},
                           {"days", 28},
                           {"elapsed_days", 18},
                           {"offset", 0}}},
                         {"telephone", telephone},
                         {"programs",
                          {{{"name", "TERM"}, {"charge", 1150}, {"connection_seconds", 6600}},
                           {{"name", "WTERM"}, {"charge", 330}, {"connection_seconds", 5400}}}},
                         // In the best-ten order: ASAHI 300+400+250, NIFTY 100+200, NIF2, OTHER.
                         {"destinations",
                          {{{"name", "ASAHI"}, {"charge", 950}},
                           {{"name", "NIFTY"}, {"charge", 300}},
                           {{"name", "NIF2"}, {"charge", 150}},
                           {{"name", "OTHER"}, {"charge", 80}}}},
                         {"nets", {nifty, tiers}},
                         // The telephone total with tax and both nets' total payable.
                         {"total_payable", 3976 + 1689 + 839},
                         {"days", days(1994, 2, 21, 28, 28,
                                       {{0, {100, 600}},
                                        {1, {200, 1800}},
                                        {2, {300, 1200}},
                                        {5, {400, 1200}},
                                        {8, {150, 1800}},
                                        {12, {250, 3600}},
                                        {14, {80, 1800}}},
                                       18, "charge", "connection_seconds")},
                         {"warnings", json::array()}};
  const json actual = gather(0);
  // Only the differences are shown when it fails.
  EXPECT_TRUE(actual == expected) << json::diff(actual, expected).dump(1);
}

TEST(Gather, ThePeriodBeforeWorkedOutByHand) {
  // 21 January to 20 February 1994, 31 days, all elapsed; the period before it holds no
  // call. TERM 1000 yen in 300 s, WTERM 500 yen in 600 s (21:00 on a Thursday: NIGHT);
  // TM +300 NIGHT: 1800, NIGHT 800. No forecast, no previous total to compare with;
  // against the target 1800000/5000 = 360. Shares 800000/1800 = 444 and 0.
  // Detail: per day 1800/31 = 58; no plan part, so course 1 (1750) saves nothing: dial
  // charge 1800, subtotal 3600, tax 108, total 3708.
  const json telephone = {{"total", 1800},
                          {"forecast", nullptr},
                          {"previous_total", 0},
                          {"ratio_to_previous", nullptr},
                          {"target", 5000},
                          {"ratio_to_target", 36.0},
                          {"connection_seconds", 900},
                          {"night_share", 44.4},
                          {"late_night_share", 0.0},
                          {"detail",
                           {{"per_day", 58},
                            {"telejaws", 0},
                            {"telejaws_forecast", nullptr},
                            {"course", {{"number", 1}, {"included", 2000}, {"price", 1750}}},
                            {"base_fee", 1800},
                            {"dial_charge", 1800},
                            {"subtotal", 3600},
                            {"tax", 108},
                            {"total", 3708},
                            {"all_logs", 3030}}}};
  const json actual = gather(-1);
  EXPECT_EQ(actual["period"], (json{{"start", "1994-01-21"},
                                    {"end", "1994-02-20"},
                                    {"days", 31},
                                    {"elapsed_days", 31},
                                    {"offset", -1}}));
  EXPECT_TRUE(actual["telephone"] == telephone)
      << json::diff(actual["telephone"], telephone).dump(1);
  EXPECT_EQ(actual["destinations"],
            (json{{{"name", "NIFTY"}, {"charge", 1000}}, {{"name", "ASAHI"}, {"charge", 500}}}));
  // Net 1: 6 min, 60 yen on 25 January; the adjustments of February are not this
  // period's. Against the target 60000/2000 = 30; tax 1, total 61.
  const json& nifty = actual["nets"][0];
  EXPECT_EQ(nifty["fee"], 60);
  EXPECT_EQ(nifty["fee_with_tax"], 61);
  EXPECT_TRUE(nifty["forecast"].is_null());
  EXPECT_TRUE(nifty["ratio_to_previous"].is_null());
  EXPECT_EQ(nifty["ratio_to_target"], 3.0);
  EXPECT_EQ(nifty["billed_minutes"], 6);
  EXPECT_EQ(nifty["minutes_per_day"], 0);
  EXPECT_EQ(nifty["tax"], 1);
  EXPECT_EQ(nifty["total_payable"], 61);
  EXPECT_EQ(nifty["days"][4], (json{{"date", "1994-01-25"}, {"fee", 60}, {"minutes", 6}}));
  // Tiers, a past period: the target ratio of the fee, 110000/1000 = 110.
  const json& tiers = actual["nets"][1];
  EXPECT_EQ(tiers["fee"], 110);
  EXPECT_TRUE(tiers["minutes_forecast"].is_null());
  EXPECT_EQ(tiers["ratio_to_target"], 11.0);
  EXPECT_EQ(tiers["total_payable"], 113);
  EXPECT_EQ(actual["days"].size(), 31u);
  EXPECT_EQ(actual["days"][4],
            (json{{"date", "1994-01-25"}, {"charge", 1000}, {"connection_seconds", 300}}));
  EXPECT_EQ(actual["days"][20],
            (json{{"date", "1994-02-10"}, {"charge", 500}, {"connection_seconds", 600}}));
  EXPECT_EQ(actual["days"][30]["date"], "1994-02-20");
}

// The first and last day a report gives for a period are the real ones, the days the
// loading counts in it, for the main period and a net's own, whatever the closing day.
TEST(Gather, EveryPeriodWithItsRealFirstAndLastDay) {
  struct Case {
    const char* closingDay;  // #C_DAY, nullptr for none; the net closes on its own 28th
    CivilDate today;
    int offset;
    const char* start;
    const char* end;
    std::size_t days;
    const char* netStart;
    const char* netEnd;
  };
  const Case cases[] = {
      // Closing on the 28th of a common year: 1 to 28 March, then 29 March to 28 April.
      {"28", {1994, 4, 10}, 0, "1994-03-29", "1994-04-28", 31, "1994-03-29", "1994-04-28"},
      {"28", {1994, 4, 10}, -1, "1994-03-01", "1994-03-28", 28, "1994-03-01", "1994-03-28"},
      // In a leap year the period after 28 February starts on the 29th.
      {"28", {1996, 2, 29}, 0, "1996-02-29", "1996-03-28", 29, "1996-02-29", "1996-03-28"},
      {"28", {1996, 2, 29}, -1, "1996-01-29", "1996-02-28", 31, "1996-01-29", "1996-02-28"},
      // Closing on the 30th: 1 to 30 March, 31 March to 30 April, 1 to 30 May.
      {"30", {1994, 4, 15}, -1, "1994-03-01", "1994-03-30", 30, "1994-03-01", "1994-03-28"},
      {"30", {1994, 5, 15}, 0, "1994-05-01", "1994-05-30", 30, "1994-04-29", "1994-05-28"},
      // Calendar months, without a closing day and with closing day 31.
      {nullptr, {1996, 2, 10}, 0, "1996-02-01", "1996-02-29", 29, "1996-01-29", "1996-02-28"},
      {"31", {1996, 2, 10}, 0, "1996-02-01", "1996-02-29", 29, "1996-01-29", "1996-02-28"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.closingDay ? c.closingDay : "none") + " " + c.start);
    test::TempDir dir;
    std::string config = "@TERM(1,10,19,28,35,0,0,20,/-)\nterm.log\n";
    if (c.closingDay != nullptr) config = "#C_DAY\n" + std::string(c.closingDay) + "\n" + config;
    dir.writeSjis("mibo.cfg", config);
    dir.writeSjis("mibo.bil", "#START\nTITLE:Own\nNAME1:OWN\nC_DAY:28\nFEE0:10/1\n#END\n");
    dir.writeSjis("term.log", "");
    test::ScopedCwd cwd(dir.path());
    test::FakeClock clock(c.today);
    auto ctx = std::make_unique<Context>();
    ctx->clock = &clock;
    readMainConfig(*ctx);
    readNetDefinitions(*ctx);
    const json actual = json::parse(reportJson(gatherPeriodReport(*ctx, c.offset).report));
    EXPECT_EQ(actual["period"]["start"], c.start);
    EXPECT_EQ(actual["period"]["end"], c.end);
    EXPECT_EQ(actual["days"].size(), c.days);
    if (!actual["days"].empty()) {
      EXPECT_EQ(actual["days"].front()["date"], c.start);
      EXPECT_EQ(actual["days"].back()["date"], c.end);
    }
    EXPECT_EQ(actual["nets"][0]["period"]["start"], c.netStart);
    EXPECT_EQ(actual["nets"][0]["period"]["end"], c.netEnd);
  }
}

}  // namespace
}  // namespace mibo
