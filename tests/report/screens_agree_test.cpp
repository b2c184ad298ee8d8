// On the demo, for the current period and earlier ones, every figure of --report=json
// that a screen shows is the figure that screen shows: the basic-data window, the
// detailed telephone charge, the program list, the best ten, the net list (plain and
// with -F1) and every shown net's detail. Both come from the built program.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <optional>
#include <regex>
#include <sstream>

#include "support/test_support.h"

namespace mibo {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// One fixed day is handed both to the generator that writes the demo and to every mibo run, so the
// logs and the periods read from them line up whatever day the test runs.
constexpr const char* kToday = "2026-12-10";

// Runs a command in dir; its standard output, and the exit status.
std::string run(const fs::path& dir, const std::string& command, int* status = nullptr) {
  // Standard error is dropped, so a command that fails shows only in its status, when the caller
  // passes a pointer for one, or in output that is short or empty.
  return test::shellOutput(
      "cd " + test::shellQuoted(dir.string()) + " && " + command + " </dev/null 2>/dev/null",
      status);
}

// The 25 rows of the text screen after the keys, the period stepped back `back` times.
std::vector<std::string> screen(const fs::path& dir, int back, const std::string& keys,
                                const std::string& options = "") {
  // Keys are separated by spaces, so with back 3 and keys "I" the script is "ROLLDOWN ROLLDOWN
  // ROLLDOWN I". The period has to be stepped back before the key that opens the window.
  std::string script;
  for (int i = 0; i < back; ++i) script += "ROLLDOWN ";
  script += keys;
  // The script is quoted because it holds spaces and must arrive as one argument. The options go
  // in unquoted, so a caller may pass several or none.
  const std::string out =
      run(dir, test::shellQuoted(MIBO_BINARY) + " --today=" + kToday + " " + options +
                   " --keys=" + test::shellQuoted(script) + " --screen=-");
  std::vector<std::string> rows;
  std::istringstream lines(out);
  for (std::string row; std::getline(lines, row);) rows.push_back(row);
  EXPECT_EQ(rows.size(), 25u) << out;
  // The count above is only an EXPECT, since a function returning a value cannot use ASSERT.
  // Padding with empty rows keeps the callers' fixed row numbers in range after a short output,
  // and their labels are then simply not found.
  rows.resize(25);
  return rows;
}

// The number written after the label on a row (1-based), or nothing.
std::optional<long> after(const std::vector<std::string>& rows, int row, const std::string& label) {
  const std::string& text = rows[static_cast<std::size_t>(row - 1)];
  const auto at = text.find(label);
  if (at == std::string::npos) return std::nullopt;
  std::smatch m;
  // The search starts behind the label, so digits before or inside it do not count. The rest needs
  // a name of its own because the match keeps iterators into it, and they are read after the
  // search returns.
  const std::string rest = text.substr(at + label.size());
  if (!std::regex_search(rest, m, std::regex(R"(-?\d+)"))) return std::nullopt;
  return std::stol(m.str());
}

// A ratio "123.4" after the label, in tenths, or nothing.
std::optional<long> tenthsAfter(const std::vector<std::string>& rows, int row,
                                const std::string& label) {
  const std::string& text = rows[static_cast<std::size_t>(row - 1)];
  const auto at = text.find(label);
  if (at == std::string::npos) return std::nullopt;
  std::smatch m;
  const std::string rest = text.substr(at + label.size());
  if (!std::regex_search(rest, m, std::regex(R"((-?)(\d+)\.(\d))"))) return std::nullopt;
  // Whole numbers avoid comparing floating point: "123.4" gives 123 * 10 + 4 = 1234. The sign is
  // matched apart from the digits because "-0.5" has the integer part 0, which would lose it; here
  // it gives -5.
  const long magnitude = std::stol(m.str(2)) * 10 + std::stol(m.str(3));
  return m.str(1).empty() ? magnitude : -magnitude;
}

// The time "35時間25分 1秒" on a row, in seconds; -1 without one.
long secondsIn(const std::string& row) {
  std::smatch m;
  // Blanks may pad the minutes and seconds, hence the optional space. "35時間25分 1秒" gives 126000 +
  // 1500 + 1 = 127501.
  if (!std::regex_search(row, m, std::regex(R"((\d+)時間\s*(\d+)分\s*(\d+)秒)"))) return -1;
  return std::stol(m.str(1)) * 3600 + std::stol(m.str(2)) * 60 + std::stol(m.str(3));
}

// The JSON value as a screen figure: a number, or nothing for null.
std::optional<long> figure(const json& value) {
  // Null becomes an empty optional, the same value after() returns for a row without a number, so
  // a blank on the screen and a null in the JSON compare as equal.
  if (value.is_null()) return std::nullopt;
  return value.get<long>();
}
std::optional<long> tenths(const json& value) {
  if (value.is_null()) return std::nullopt;
  // The product of a decimal ratio and 10 can land a hair below the whole number, and a plain cast
  // would then be one tenth short. Rounding makes 123.4 into 1234, the scale tenthsAfter() uses.
  return std::lround(value.get<double>() * 10);
}

// "'26/11/21" for a JSON date "2026-11-21", as the screens write periods.
std::string screenDate(const std::string& iso) {
  char text[16];
  // Months and days are padded with a blank, not a zero: "2026-01-05" becomes "'26/ 1/ 5".
  std::snprintf(text, sizeof text, "'%2d/%2d/%2d", std::stoi(iso.substr(2, 2)),
                std::stoi(iso.substr(5, 2)), std::stoi(iso.substr(8, 2)));
  return text;
}

// The parameter counts periods back from the current one and is never negative. The screens take
// it as that many ROLLDOWN keys, the report as the negated offset, so 3 pairs three keys with
// --period=-3.
class ScreensAgree : public testing::TestWithParam<int> {
 protected:
  // The demo is generated once and shared by every test and parameter of the suite, so a test must
  // leave its input files as they are.
  static void SetUpTestSuite() {
    demo_ = std::make_unique<test::TempDir>();
    int status = 0;
    // The output directory is relative to the one run() changes into, which puts the demo in the
    // temporary directory.
    run(demo_->path(),
        test::shellQuoted(MIBO_GEN_BINARY) + " --demo --today=" + kToday + " --out=.", &status);
    ASSERT_EQ(status, 0);
  }
  static void TearDownTestSuite() { demo_.reset(); }
  static fs::path dir() { return demo_->path(); }

  json report(int offset) {
    int status = 0;
    const std::string out = run(dir(),
                                test::shellQuoted(MIBO_BINARY) + " --today=" + kToday +
                                    " --report=json --period=" + std::to_string(offset),
                                &status);
    EXPECT_EQ(status, 0);
    // Empty or broken output makes the parser throw, which fails the test here instead of in later
    // comparisons.
    return json::parse(out);
  }

  static std::unique_ptr<test::TempDir> demo_;
};
std::unique_ptr<test::TempDir> ScreensAgree::demo_;

TEST_P(ScreensAgree, TheBasicDataAndTheTelephoneDetail) {
  const int back = GetParam();
  const json r = report(-back);
  const json& t = r["telephone"];
  const json& d = t["detail"];
  const auto rows = screen(dir(), back, "I");
  // Indexing rows directly counts from 0, while after() and tenthsAfter() count from 1: rows[2] is
  // row 3, and rows[7] below is row 8.
  EXPECT_NE(
      rows[2].find(screenDate(r["period"]["start"]) + " ～ " + screenDate(r["period"]["end"])),
      std::string::npos)
      << rows[2];
  EXPECT_EQ(after(rows, 4, "合計"), figure(t["total"]));
  EXPECT_EQ(after(rows, 5, "今月分予想"), figure(t["forecast"]));
  EXPECT_EQ(tenthsAfter(rows, 6, "前月比"), tenths(t["ratio_to_previous"]));
  EXPECT_EQ(tenthsAfter(rows, 7, "対目標金額率"), tenths(t["ratio_to_target"]));
  EXPECT_EQ(secondsIn(rows[7]), t["connection_seconds"].get<long>()) << rows[7];
  EXPECT_EQ(tenthsAfter(rows, 9, "夜間率"), tenths(t["night_share"]));
  EXPECT_EQ(tenthsAfter(rows, 10, "深夜率"), tenths(t["late_night_share"]));
  EXPECT_EQ(after(rows, 11, "１日当たり平均"), figure(d["per_day"]));
  EXPECT_EQ(after(rows, 13, "テレジョーズ"), figure(d["telejaws"]));
  EXPECT_EQ(after(rows, 14, "テレジョーズ予想"), figure(d["telejaws_forecast"]));
  // Looking up a key in a constant null value throws, so the test stops here if there is no
  // course.
  ASSERT_FALSE(d["course"].is_null());  // the demo takes a course
  // Row 15 carries two figures, each found behind its own label.
  EXPECT_EQ(after(rows, 15, "テレジョーズ"), figure(d["course"]["included"]));
  EXPECT_EQ(after(rows, 15, "使用時"), figure(d["course"]["price"]));
  EXPECT_EQ(after(rows, 17, "基本料金"), figure(d["base_fee"]));
  EXPECT_EQ(after(rows, 18, "ダイヤル通話料"), figure(d["dial_charge"]));
  EXPECT_EQ(after(rows, 19, "小計"), figure(d["subtotal"]));
  EXPECT_EQ(after(rows, 20, "消費税"), figure(d["tax"]));
  EXPECT_EQ(after(rows, 21, "合計"), figure(d["total"]));
  EXPECT_EQ(after(rows, 23, "総合計"), figure(d["all_logs"]));
}

TEST_P(ScreensAgree, TheProgramsAndTheBestTen) {
  const int back = GetParam();
  const json r = report(-back);
  const auto programs = screen(dir(), back, "S");
  long seconds = 0;
  long charges = 0;
  for (std::size_t k = 0; k < r["programs"].size(); ++k) {
    const json& p = r["programs"][k];
    // Programs stand one to a row from row 16, in the order of the JSON array.
    const int row = 16 + static_cast<int>(k);
    // Position 0 demands that the row begin with two blanks and the name, not merely contain it.
    EXPECT_EQ(programs[static_cast<std::size_t>(row - 1)].find("  " + p["name"].get<std::string>()),
              0u);
    EXPECT_EQ(after(programs, row, "："), figure(p["charge"]));
    EXPECT_EQ(secondsIn(programs[static_cast<std::size_t>(row - 1)]),
              p["connection_seconds"].get<long>());
    seconds += p["connection_seconds"].get<long>();
    charges += p["charge"].get<long>();
  }
  // The daily table adds up to the programs' figures.
  long daySeconds = 0;
  long dayCharges = 0;
  for (const json& day : r["days"]) {
    // A day without figures holds null, and reading null as a number throws.
    if (day["charge"].is_null()) continue;
    daySeconds += day["connection_seconds"].get<long>();
    dayCharges += day["charge"].get<long>();
  }
  EXPECT_EQ(daySeconds, seconds);
  EXPECT_EQ(dayCharges, charges);

  const auto best = screen(dir(), back, "N");
  const json& names = r["destinations"];
  // The JSON list may be longer than the ten places shown, or shorter; the places fill rows 14 to
  // 23 at most.
  for (std::size_t i = 0; i < std::min<std::size_t>(names.size(), 10); ++i) {
    const int row = 14 + static_cast<int>(i);
    const std::string place = std::to_string(i + 1) + "位 " + names[i]["name"].get<std::string>();
    EXPECT_NE(best[static_cast<std::size_t>(row - 1)].find(place), std::string::npos)
        << best[static_cast<std::size_t>(row - 1)];
    // The name alone is the label here, since a search from the start of the row could pick up the
    // place number before it.
    EXPECT_EQ(after(best, row, names[i]["name"].get<std::string>()), figure(names[i]["charge"]));
  }
}

TEST_P(ScreensAgree, TheNetListAndEveryNetsDetail) {
  const int back = GetParam();
  const json r = report(-back);
  const json& nets = r["nets"];
  ASSERT_EQ(nets.size(), 5u);  // six nets, one folded into the first
  const auto list = screen(dir(), back, "B");
  const auto withTax = screen(dir(), back, "B", "-F1");
  long total = 0;
  for (std::size_t i = 0; i < nets.size(); ++i) {
    const json& n = nets[i];
    // Each net takes two rows, title and fee on the first, its period on the second. The fifth net
    // has i = 4, so row 21, and list[row], counted from 0, is row 22.
    const int row = 13 + 2 * static_cast<int>(i);
    const std::string title = n["title"].get<std::string>();
    EXPECT_EQ(after(list, row, title), figure(n["fee"])) << title;
    EXPECT_EQ(after(withTax, row, title), figure(n["fee_with_tax"])) << title;
    EXPECT_NE(list[static_cast<std::size_t>(row)].find(screenDate(n["period"]["start"]) + "～" +
                                                       screenDate(n["period"]["end"])),
              std::string::npos)
        << list[static_cast<std::size_t>(row)];
    total += n["fee"].get<long>();
  }
  // The total is compared with the sum of the fees without tax, as the plain list shows them.
  EXPECT_EQ(after(list, 24, "課金総合計"), total);

  for (const json& n : nets) {
    const std::string title = n["title"].get<std::string>();
    SCOPED_TRACE(title);
    // The key is the last digit of the net's number, so a net numbered 10 would be opened with 0.
    const auto rows = screen(dir(), back, "M " + std::to_string(n["number"].get<int>() % 10));
    EXPECT_EQ(after(rows, 14, "課金合計"), figure(n["fee"]));
    // Rows 15 to 18 are laid out differently for a net with minute tiers, and its forecast is one
    // of minutes, not of the fee.
    if (!n["minute_tiers"].get<bool>()) {
      EXPECT_EQ(after(rows, 15, "今月分予想"), figure(n["forecast"]));
      EXPECT_EQ(tenthsAfter(rows, 16, "前月比"), tenths(n["ratio_to_previous"]));
      EXPECT_EQ(tenthsAfter(rows, 17, "対目標金額比"), tenths(n["ratio_to_target"]));
      EXPECT_EQ(after(rows, 18, "課金対象時間"), figure(n["billed_minutes"]));
    } else {
      EXPECT_EQ(tenthsAfter(rows, 15, "対目標金額比"), tenths(n["ratio_to_target"]));
      EXPECT_EQ(after(rows, 16, "課金対象時間"), figure(n["billed_minutes"]));
      EXPECT_EQ(after(rows, 17, "今月分予想"), figure(n["minutes_forecast"]));
      EXPECT_EQ(tenthsAfter(rows, 18, "前月比"), tenths(n["ratio_to_previous"]));
    }
    EXPECT_EQ(after(rows, 19, "１日当たり平均"), figure(n["minutes_per_day"]));
    EXPECT_EQ(after(rows, 21, "追加情報料"), figure(n["extra_info_fee"]));
    EXPECT_EQ(after(rows, 22, "各種特別割引"), figure(n["special_discount"]));
    EXPECT_EQ(after(rows, 23, "消費税"), figure(n["tax"]));
    EXPECT_EQ(after(rows, 24, "合計"), figure(n["total_payable"]));
    const bool marked = rows[13].find("(min:") != std::string::npos;
    // The mark on row 14 must appear exactly when the minimum exceeds the fee. With a minimum of
    // 2000, a fee of 1500 is marked and one of 2000 is not.
    EXPECT_EQ(marked, n["fee_min"].get<long>() > n["fee"].get<long>());
    // A net's days add up to its billed minutes.
    long minutes = 0;
    for (const json& day : n["days"]) {
      if (!day["minutes"].is_null()) minutes += day["minutes"].get<long>();
    }
    EXPECT_EQ(minutes, n["billed_minutes"].get<long>());
  }
}

// The current period, the one before, and one three months back.
INSTANTIATE_TEST_SUITE_P(Periods, ScreensAgree, testing::Values(0, 1, 3),
                         [](const testing::TestParamInfo<int>& info) {
                           // Test names may hold only letters, digits and underscores and must
                           // differ, so 1 and 3 become Back1 and Back3.
                           return info.param == 0 ? std::string("Current")
                                                  : "Back" + std::to_string(info.param);
                         });

}  // namespace
}  // namespace mibo
