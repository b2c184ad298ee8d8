// Periods around the closing days whose periods the months cut short: the program run on
// small logs with a fixed date, its basic-data window and a net's detail checked against
// figures worked out by hand.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "app/app.h"
#include "support/watching_keys.h"

namespace mibo {
namespace {

using test::shows;
using test::WatchingKeys;

// One log line of the layout @TERM(1,10,19,28,35,0,0,20,/-).
std::string callLine(const char* date, const char* duration, int charge) {
  char text[80];
  std::snprintf(text, sizeof text, "%s 10:00:00 %s %6d NIFTY\n", date, duration, charge);
  return text;
}

// Runs the program to the end of a key script in a directory of its own, on one
// program's log, #C_DAY (nullptr for none) and a net that bills NIFTY at 10 yen a minute
// with its C_DAY line (nullptr for none); `dir` keeps the files for a look afterwards.
void runOn(test::TempDir& dir, Context& ctx, const char* closingDay, const char* netClosingDay,
           CivilDate today, const std::string& log, const char* script) {
  test::ScopedCwd cwd(dir.path());
  std::string config =
      "#WORDCOLOR\n7\n#SPECIALPARAMETER\n6\n#WINDOWTITLECOLOR\n5\n"
      "#GRAPHMAX\n5000\n#GRAPHMX2\n600\n#GRAPHTYPE\n1\n"
      "@TERM(1,10,19,28,35,0,0,20,/-)\nterm.log\n";
  if (closingDay != nullptr) config = "#C_DAY\n" + std::string(closingDay) + "\n" + config;
  dir.writeSjis("mibo.cfg", config);
  dir.writeSjis("mibo.bil", std::string("#START\nTITLE:NIFTY-Serve\nNAME1:NIFTY\nFEE0:10/1\n") +
                                (netClosingDay ? netClosingDay : "") + "#END\n");
  dir.writeSjis("term.log", log);
  test::FakeClock clock(today, 12 * 3600);
  WatchingKeys keys(ctx, script);
  ctx.keys = &keys;
  ctx.clock = &clock;
  runProgram(ctx, {(dir.path() / "mibo").string()});
  EXPECT_EQ(keys.consumed(), keys.size());
  ctx.keys = nullptr;
  ctx.clock = nullptr;
}

struct Expected {
  int column, row;
  const char* text;
};

struct Case {
  const char* what;
  const char* closingDay;     // the #C_DAY value, nullptr for none
  const char* netClosingDay;  // the net's C_DAY line, nullptr for none
  CivilDate today;
  std::string log;
  const char* keys;
  std::vector<Expected> shown;  // at the end
};

TEST(ClosingDays, PeriodsTotalsAndForecastsWorkedOutByHand) {
  const std::string kMarch =
      callLine("94/03/10", "00:05:00", 20) + callLine("94/03/30", "00:05:00", 10);
  const Case cases[] = {
      // Closing on the 28th, a leap year's 29 February starts the next period: the call of
      // that day counts there, and on that day the period has run 1 of its 28 counted
      // days (February counts 28): 100 x 28 / 1.
      {"29 February after closing day 28",
       "28",
       "C_DAY:\n",
       {1996, 2, 29},
       callLine("96/02/29", "00:05:00", 100),
       "q",
       {{3, 3, "集計期間  :   '96/ 2/29 ～ '96/ 3/28"},
        {30, 4, "   100 円"},
        {3, 5, "今月分予想                   2800 円"}}},
      // Closing on the 28th of a common year, the period from 1 March ends on the 28th:
      // the call of 30 March counts in the next period only. Shown 29 March to 28 April
      // on 10 April: 13 of 31 days, forecast 10 x 31 / 13 = 23, 115.0 % of the 20 yen of
      // the period before.
      {"the days after a period that starts on the 1st",
       "28",
       "C_DAY:\n",
       {1994, 4, 10},
       kMarch,
       "q",
       {{3, 3, "集計期間  :   '94/ 3/29 ～ '94/ 4/28"},
        {30, 4, "    10 円"},
        {3, 5, "今月分予想                     23 円"},
        {3, 6, "前月比                      115.0 ％"}}},
      {"... and that period holds only its own days",
       "28",
       "C_DAY:\n",
       {1994, 4, 10},
       kMarch,
       "ROLLDOWN q",
       {{3, 3, "集計期間  :   '94/ 3/ 1 ～ '94/ 3/28"}, {30, 4, "    20 円"}}},
      // Without a closing day, on the last day of March all 31 days have passed: the
      // forecast is the total.
      {"the last day of a calendar month",
       nullptr,
       "C_DAY:\n",
       {1994, 3, 31},
       callLine("94/03/05", "00:05:00", 600) + callLine("94/03/31", "00:05:00", 400),
       "q",
       {{30, 4, "  1000 円"}, {3, 5, "今月分予想                   1000 円"}}},
      // ... and on the 10th, 10 of 31 days.
      {"the 10th of a calendar month",
       nullptr,
       "C_DAY:\n",
       {1994, 3, 10},
       callLine("94/03/05", "00:05:00", 600),
       "q",
       {{30, 4, "   600 円"}, {3, 5, "今月分予想                   1860 円"}}},
      // A net without a C_DAY line has calendar months whatever #C_DAY says. 11 minutes
      // bill 12 at 10 yen; on 30 September all 30 days of its period have passed.
      {"a net without a closing day on the last day",
       "20",
       nullptr,
       {1994, 9, 30},
       callLine("94/09/12", "00:11:00", 40),
       "m 1 q",
       {{3, 13, "集計期間  :   '94/ 9/ 0 ～ '94/10/-1"},
        {3, 14, "課金合計                      120 円"},
        {3, 15, "今月分予想                    120 円"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    test::TempDir dir;
    Context ctx;
    runOn(dir, ctx, c.closingDay, c.netClosingDay, c.today, c.log, c.keys);
    for (const Expected& e : c.shown) {
      EXPECT_TRUE(shows(ctx.screenAtEnd.text, e.column, e.row, e.text));
    }
  }
}

// Closing on the 30th, 1 to 30 March and 31 March to 30 April both start in March. A
// correction made in either lands in that one only, now and at every later loading.
TEST(ClosingDays, ACorrectionLandsInThePeriodItWasMadeFor) {
  struct Case {
    const char* keys;
    const char* line;    // what the dialog appends
    const char* period;  // the period shown at the end
    const char* total;   // and its total
  };
  const Case cases[] = {
      {"e 1 1 1000 RET y ROLLDOWN q", "94/03    TM    1000 NOON\r\n",
       "集計期間  :   '94/ 3/ 1 ～ '94/ 3/30", "    10 円"},
      {"e 1 1 1000 RET y ROLLDOWN ROLLUP q", "94/03    TM    1000 NOON\r\n",
       "集計期間  :   '94/ 3/31 ～ '94/ 4/30", "  1020 円"},
      {"ROLLDOWN e 1 1 500 RET y ROLLUP q", "94/02    TM     500 NOON\r\n",
       "集計期間  :   '94/ 3/31 ～ '94/ 4/30", "    20 円"},
      {"ROLLDOWN e 1 1 500 RET y ROLLUP ROLLDOWN q", "94/02    TM     500 NOON\r\n",
       "集計期間  :   '94/ 3/ 1 ～ '94/ 3/30", "   510 円"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    test::TempDir dir;
    Context ctx;
    runOn(dir, ctx, "30", "C_DAY:\n", {1994, 4, 15},
          callLine("94/03/10", "00:05:00", 10) + callLine("94/04/10", "00:05:00", 20), c.keys);
    EXPECT_EQ(dir.read("mibo.dat"), c.line);
    EXPECT_TRUE(shows(ctx.screenAtEnd.text, 3, 3, c.period));
    EXPECT_TRUE(shows(ctx.screenAtEnd.text, 30, 4, c.total));
  }
}

}  // namespace
}  // namespace mibo
