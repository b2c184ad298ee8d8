// The best ten of the built program, on the screen (N) and in --report: a hundred one-yen
// destinations met first and five of 5,002 yen after them; the ten shown are the five,
// then the first five of one yen, under a total of 25,110 yen.
#include <gtest/gtest.h>

#include <cstdio>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "support/test_support.h"

namespace mibo {
namespace {

constexpr const char* kConfig = "#C_DAY\n20\n@TERM(1,10,19,28,35,0,0,20,/-)\nterm.log\n";

// The log: ONE-001 to ONE-100 at one yen, then BIG-1 to BIG-5 at 5,002 yen, in March 1994.
std::string log() {
  std::string text;
  char line[96];
  for (int i = 1; i <= 105; ++i) {
    const bool big = i > 100;
    char name[16];
    std::snprintf(name, sizeof name, big ? "BIG-%d" : "ONE-%03d", big ? i - 100 : i);
    std::snprintf(line, sizeof line, "94/03/%02d 10:00:00 00:01:00 %6d %s\n", 21 + i % 10,
                  big ? 5002 : 1, name);
    text += line;
  }
  return text;
}

struct BestTen : ::testing::Test {
  BestTen() {
    dir.writeSjis("mibo.cfg", kConfig);
    dir.writeSjis("term.log", log());
  }
  // The standard output of mibo run in the directory, today 25 March 1994.
  std::string run(const std::string& args) const {
    return test::shellOutput("cd " + test::shellQuoted(dir.path().string()) + " && " +
                             test::shellQuoted(MIBO_BINARY) + " --today=1994-03-25 " + args +
                             " </dev/null 2>/dev/null");
  }
  test::TempDir dir;
};

// " 1位 BIG-1" and its charge, as the best ten writes a place from column 2 (in UTF-8).
std::string place(int n, const std::string& name, int charge) {
  char figure[32];
  std::snprintf(figure, sizeof figure, " %5d円", charge);
  char number[16];
  std::snprintf(number, sizeof number, "%2d", n);
  return std::string(number) + "位 " + name + std::string(25 - name.size(), ' ') + figure;
}

const std::vector<std::pair<std::string, int>> kExpected = {
    {"BIG-1", 5002}, {"BIG-2", 5002}, {"BIG-3", 5002}, {"BIG-4", 5002}, {"BIG-5", 5002},
    {"ONE-001", 1},  {"ONE-002", 1},  {"ONE-003", 1},  {"ONE-004", 1},  {"ONE-005", 1}};

TEST_F(BestTen, TheScreenShowsTheHighestOfEveryDestination) {
  std::vector<std::string> rows;
  std::istringstream lines(run("--keys=N --screen=-"));
  for (std::string row; std::getline(lines, row);) rows.push_back(row);
  ASSERT_EQ(rows.size(), 25U);
  EXPECT_NE(rows[3].find("25110 円"), std::string::npos) << rows[3];
  for (std::size_t i = 0; i < kExpected.size(); ++i) {
    const std::string expected =
        place(static_cast<int>(i) + 1, kExpected[i].first, kExpected[i].second);
    EXPECT_EQ(rows[13 + i].substr(1, expected.size()), expected) << rows[13 + i];
  }
}

TEST_F(BestTen, TheReportListsTheSameTen) {
  const nlohmann::json report = nlohmann::json::parse(run("--report=json"));
  EXPECT_EQ(report["telephone"]["total"], 25110);
  const nlohmann::json& names = report["destinations"];
  ASSERT_EQ(names.size(), kExpected.size());
  for (std::size_t i = 0; i < kExpected.size(); ++i) {
    EXPECT_EQ(names[i]["name"], kExpected[i].first);
    EXPECT_EQ(names[i]["charge"], kExpected[i].second);
  }
}

}  // namespace
}  // namespace mibo
