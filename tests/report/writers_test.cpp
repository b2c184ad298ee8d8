// The three forms of --report on a small period built by hand: JSON keys and nulls, the
// CSV table with its quoting and its net columns by date, and the text's widths.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <sstream>

#include "report/period_report.h"
#include "report/text.h"

namespace mibo {
namespace {

// A past period of three days, with one net whose own period starts a day later and
// whose title needs quoting in CSV, and a second net with a wide Japanese title.
PeriodReport smallPeriod() {
  PeriodReport r;
  r.offset = -1;
  r.period = {{1994, 3, 21}, {1994, 3, 23}, 3, 3};
  r.telephone.total = 1234;
  r.telephone.previousTotal = 1000;
  r.telephone.ratioToPrevious = 1234;
  r.telephone.connectionSeconds = 3723;
  r.telephone.nightShare = 5;
  r.programs = {{"TERM", 1234, 3723}};
  r.destinations = {{"NIFTY", 1000}, {"PC-VAN", 234}};
  NetReport a;
  a.number = 1;
  a.title = "Net, \"A\"";
  a.period = {{1994, 3, 22}, {1994, 4, 21}, 31, 31};
  a.fee = 500;
  a.days = {{{1994, 3, 22}, 40, 4}, {{1994, 3, 23}, 0, 0}, {{1994, 3, 24}, 10, 1}};
  NetReport b;
  b.number = 3;
  b.title = "ニフティサーブ・ニフティサーブ・ニフティサーブ・ニフティサーブ";
  b.period = r.period;
  b.fee = 1500;
  b.feeMin = 2000;
  b.days = {{{1994, 3, 21}, 5, 1}, {{1994, 3, 22}, std::nullopt, std::nullopt}};
  r.nets = {a, b};
  r.days = {
      {{1994, 3, 21}, 100, 60}, {{1994, 3, 22}, 0, 0}, {{1994, 3, 23}, std::nullopt, std::nullopt}};
  return r;
}

TEST(ReportJson, KeysNullsAndOneDecimalRatios) {
  const auto j = nlohmann::json::parse(reportJson(smallPeriod()));
  EXPECT_EQ(j["version"], 1);
  EXPECT_EQ(j["period"]["start"], "1994-03-21");
  EXPECT_EQ(j["period"]["offset"], -1);
  EXPECT_EQ(j["telephone"]["total"], 1234);
  EXPECT_TRUE(j["telephone"]["forecast"].is_null());
  EXPECT_TRUE(j["telephone"]["ratio_to_target"].is_null());
  EXPECT_DOUBLE_EQ(j["telephone"]["ratio_to_previous"].get<double>(), 123.4);
  EXPECT_DOUBLE_EQ(j["telephone"]["night_share"].get<double>(), 0.5);
  EXPECT_TRUE(j["telephone"]["detail"]["course"].is_null());
  EXPECT_EQ(j["programs"][0]["connection_seconds"], 3723);
  EXPECT_EQ(j["destinations"][1]["name"], "PC-VAN");
  EXPECT_EQ(j["nets"][1]["number"], 3);
  EXPECT_EQ(j["nets"][0]["title"], "Net, \"A\"");
  EXPECT_TRUE(j["nets"][1]["days"][1]["fee"].is_null());
  EXPECT_TRUE(j["days"][2]["charge"].is_null());
  // One decimal as written, not a long binary fraction.
  EXPECT_NE(reportJson(smallPeriod()).find("\"ratio_to_previous\": 123.4,"), std::string::npos);
}

TEST(ReportCsv, OneRowPerDayAndNetFeesByDate) {
  EXPECT_EQ(reportCsv(smallPeriod()),
            "date,charge,connection_seconds,\"nets.Net, \"\"A\"\".fee\","
            "nets.ニフティサーブ・ニフティサーブ・ニフティサーブ・ニフティサーブ.fee\r\n"
            "1994-03-21,100,60,,5\r\n"
            "1994-03-22,0,0,40,\r\n"
            "1994-03-23,,,0,\r\n");
}

TEST(ReportText, NoLineWiderThanEightyColumns) {
  PeriodReport r = smallPeriod();
  r.programs.push_back({std::string(100, 'P'), 1, 1});
  r.destinations.push_back({"ニフティサーブ・ニフティサーブ・ニフティサーブ", 99999999});
  const std::string text = reportText(r);
  std::istringstream lines(text);
  int count = 0;
  for (std::string line; std::getline(lines, line); ++count) {
    EXPECT_LE(displayWidth(line), 80) << line;
    EXPECT_TRUE(line.empty() || line.back() != ' ') << line;
  }
  EXPECT_GT(count, 20);
  // Figures end in one column (44) whatever the width of the name before them.
  for (const char* line :
       {"  total", "  TERM", "  PPPP", "   1  NIFTY", "   3  ニフティ", "    fee"}) {
    const std::size_t at = text.find(std::string("\n") + line);
    ASSERT_NE(at, std::string::npos) << line;
    const std::string row = text.substr(at + 1, text.find('\n', at + 1) - at - 1);
    EXPECT_EQ(displayWidth(row.substr(0, row.find(" yen"))), 44) << row;
  }
  EXPECT_NE(text.find("\n  ニフティサーブ・ニフティサーブ・ニフティサーブ・ニフ  "
                      "1994-03-21 to 1994-03-23\n"),
            std::string::npos)
      << text;
  EXPECT_NE(text.find(" 1,500 yen  (below the minimum 2,000 yen)\n"), std::string::npos) << text;
}

TEST(ReportDates, FourDigitYearsAndYearsBeyond) {
  EXPECT_EQ(isoDate({1994, 3, 1}), "1994-03-01");
  EXPECT_EQ(isoDate({812, 12, 31}), "0812-12-31");
  EXPECT_EQ(isoDate({-705, 1, 21}), "-0705-01-21");
}

}  // namespace
}  // namespace mibo
