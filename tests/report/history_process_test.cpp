// Periods side by side on the demo, through the binary: every figure of the CSV, each
// period object of the JSON and each row of the text equal what --report=json --period=N
// prints for that period alone; the single-period tables name their columns by the same
// paths. The CSV's columns are looked up in the JSON by their names.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <regex>
#include <sstream>

#include "support/test_support.h"

namespace mibo {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

constexpr const char* kToday = "2026-12-20";

// Runs a command in dir under the C locale; its standard output, and its exit status.
std::string run(const fs::path& dir, const std::string& command, int* status) {
  const std::string line = "cd " + test::shellQuoted(dir.string()) + " && env LANG=C LC_ALL=C " +
                           command + " </dev/null 2>err.txt";
  return test::shellOutput(line, status);
}

// The fields of RFC 4180 lines (CR LF ends, quotes doubled).
std::vector<std::vector<std::string>> parseCsv(const std::string& text) {
  std::vector<std::vector<std::string>> rows(1);
  std::string field;
  bool quoted = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (quoted) {
      if (c == '"' && i + 1 < text.size() && text[i + 1] == '"') {
        field += '"';
        ++i;
      } else if (c == '"') {
        quoted = false;
      } else {
        field += c;
      }
    } else if (c == '"') {
      quoted = true;
    } else if (c == ',') {
      rows.back().push_back(field);
      field.clear();
    } else if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
      rows.back().push_back(field);
      field.clear();
      rows.emplace_back();
      ++i;
    } else {
      field += c;
    }
  }
  if (rows.back().empty()) rows.pop_back();
  return rows;
}

// The value a CSV column names in a period's JSON: keys joined by '.', a program or net
// standing by its name or title between the first and the last dot.
json lookUp(const json& period, const std::string& path) {
  for (const char* array : {"programs", "nets"}) {
    const std::string prefix = std::string(array) + ".";
    if (path.rfind(prefix, 0) != 0) continue;
    const auto lastDot = path.rfind('.');
    const std::string name = path.substr(prefix.size(), lastDot - prefix.size());
    const std::string key = path.substr(lastDot + 1);
    for (const json& entry : period[array]) {
      if (entry.value("name", entry.value("title", "")) == name) return entry[key];
    }
    ADD_FAILURE() << "no " << array << " entry " << name;
    return nullptr;
  }
  const json* at = &period;
  std::size_t start = 0;
  while (true) {
    const auto dot = path.find('.', start);
    const std::string key = path.substr(start, dot - start);
    if (!at->contains(key)) {
      ADD_FAILURE() << "the JSON has no " << path;
      return nullptr;
    }
    at = &(*at)[key];
    if (dot == std::string::npos) return *at;
    start = dot + 1;
  }
}

// A CSV field against its JSON value: empty for null, numbers alike, text alike.
void expectSame(const std::string& field, const json& value, const std::string& what) {
  if (value.is_null()) {
    EXPECT_EQ(field, "") << what;
  } else if (value.is_boolean()) {
    EXPECT_EQ(field, value.get<bool>() ? "true" : "false") << what;
  } else if (value.is_number_integer()) {
    EXPECT_EQ(field, std::to_string(value.get<long long>())) << what;
  } else if (value.is_number()) {
    EXPECT_NEAR(std::stod(field), value.get<double>(), 1e-9) << what;
    EXPECT_EQ(std::count(field.begin(), field.end(), '.'), 1) << what << ": " << field;
  } else {
    EXPECT_EQ(field, value.get<std::string>()) << what;
  }
}

class History : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    demo_ = std::make_unique<test::TempDir>();
    int status = 0;
    run(demo_->path(),
        test::shellQuoted(MIBO_GEN_BINARY) + " --demo --today=" + kToday + " --out=.", &status);
    ASSERT_EQ(status, 0);
  }
  static void TearDownTestSuite() { demo_.reset(); }
  static std::string mibo(const std::string& args, int expectedStatus = 0) {
    int status = 0;
    const std::string out = run(
        demo_->path(), test::shellQuoted(MIBO_BINARY) + " --today=" + kToday + " " + args, &status);
    EXPECT_EQ(status, expectedStatus) << args << ": " << demo_->read("err.txt");
    return out;
  }
  static json single(int offset) {
    return json::parse(mibo("--report=json --period=" + std::to_string(offset)));
  }
  static std::unique_ptr<test::TempDir> demo_;
};
std::unique_ptr<test::TempDir> History::demo_;

TEST_F(History, EveryCsvFigureOfAllPeriodsIsThatPeriodsOwn) {
  const auto rows = parseCsv(mibo("--report=csv --period=all"));
  // The demo holds 100 days of calls up to today: four periods with closing day 20.
  ASSERT_EQ(rows.size(), 5u);
  const std::vector<std::string>& header = rows[0];
  EXPECT_EQ(header[0], "period.offset");
  EXPECT_EQ(header.back(), "total_payable");
  for (std::size_t r = 1; r < rows.size(); ++r) {
    ASSERT_EQ(rows[r].size(), header.size());
    const int offset = std::stoi(rows[r][0]);
    EXPECT_EQ(offset, static_cast<int>(r) - 4);
    const json period = single(offset);
    for (std::size_t c = 0; c < header.size(); ++c) {
      expectSame(rows[r][c], lookUp(period, header[c]),
                 header[c] + " of period " + std::to_string(offset));
    }
    // What the period costs: the telephone total with tax and each net's total payable.
    long long payable = period["telephone"]["detail"]["total"].get<long long>();
    for (const json& net : period["nets"]) payable += net["total_payable"].get<long long>();
    EXPECT_EQ(period["total_payable"].get<long long>(), payable);
  }
}

TEST_F(History, EachJsonPeriodIsTheSinglePeriodsObjectAndTheTotalAddsThemUp) {
  const json all = json::parse(mibo("--report=json --period=-3..0"));
  EXPECT_EQ(all["version"], 1);
  ASSERT_EQ(all["periods"].size(), 4u);
  long long telephone = 0;
  long long payable = 0;
  std::map<std::string, long long> fees;
  for (int offset = -3; offset <= 0; ++offset) {
    const json& period = all["periods"][static_cast<std::size_t>(offset + 3)];
    EXPECT_EQ(period, single(offset)) << offset;
    telephone += period["telephone"]["total"].get<long long>();
    payable += period["total_payable"].get<long long>();
    for (const json& net : period["nets"]) fees[net["title"]] += net["fee"].get<long long>();
  }
  const json& total = all["total"];
  EXPECT_EQ(total["periods"], 4);
  EXPECT_EQ(total["start"], all["periods"][0]["period"]["start"]);
  EXPECT_EQ(total["end"], all["periods"][3]["period"]["end"]);
  EXPECT_EQ(total["telephone"]["total"], telephone);
  EXPECT_EQ(total["total_payable"], payable);
  for (const json& net : total["nets"]) EXPECT_EQ(net["fee"], fees[net["title"]]) << net["title"];
  // "all" is the same four periods on the demo.
  EXPECT_EQ(json::parse(mibo("--report=json --period=all")), all);
}

TEST_F(History, EachTextRowShowsThePeriodsFiguresWithinEightyColumns) {
  const std::string text = mibo("--report --period=-3..0");
  std::istringstream lines(text);
  std::string line;
  std::map<std::string, std::string> rowOf;  // the first row of each period, by its dates
  int widest = 0;
  while (std::getline(lines, line)) {
    // Columns: one a character, two for the wide ones (three-byte UTF-8 from E3h).
    int width = 0;
    for (const char c : line) {
      const auto b = static_cast<unsigned char>(c);
      if ((b & 0xC0) != 0x80) width += b >= 0xE3 ? 2 : 1;
    }
    widest = std::max(widest, width);
    if (line.size() > 24 && line[4] == '-' && line.substr(10, 4) == " to " &&
        !rowOf.count(line.substr(0, 24))) {
      rowOf[line.substr(0, 24)] = line;
    }
  }
  EXPECT_LE(widest, 80) << text;
  EXPECT_EQ(text.rfind("mibo: 4 periods, 2026-08-21 to 2026-12-20\n", 0), 0u) << text;
  const auto grouped = [](long long v) {
    std::string digits = std::to_string(v < 0 ? -v : v);
    for (int i = static_cast<int>(digits.size()) - 3; i > 0; i -= 3) {
      digits.insert(static_cast<std::size_t>(i), 1, ',');
    }
    if (v < 0) digits.insert(0, 1, '-');
    return digits;
  };
  long long telephone = 0;
  for (int offset = -3; offset <= 0; ++offset) {
    const json period = single(offset);
    const std::string dates = period["period"]["start"].get<std::string>() + " to " +
                              period["period"]["end"].get<std::string>();
    ASSERT_TRUE(rowOf.count(dates)) << dates << "\n" << text;
    std::smatch m;
    const std::string row = rowOf[dates];
    ASSERT_TRUE(
        std::regex_search(row, m, std::regex(R"(^\S+ to \S+ +(\d+) +([\d,-]+) +([\d,-]+)  (#*)$)")))
        << row;
    EXPECT_EQ(m.str(1), std::to_string(period["period"]["days"].get<int>())) << row;
    EXPECT_EQ(m.str(2), grouped(period["telephone"]["total"].get<long long>())) << row;
    EXPECT_EQ(m.str(3), grouped(period["total_payable"].get<long long>())) << row;
    EXPECT_FALSE(m.str(4).empty()) << row;
    telephone += period["telephone"]["total"].get<long long>();
  }
  EXPECT_NE(text.find("\nTotal (4 periods)          122       " + grouped(telephone)),
            std::string::npos)
      << text;
  EXPECT_NE(text.find("\n  2026 (4 periods)"), std::string::npos) << text;
  // The nets' fees: the first net's column on the first period's row of the fee table.
  const json first = single(-3);
  const std::string feeRow = first["period"]["start"].get<std::string>() + " to " +
                             first["period"]["end"].get<std::string>() + " ";
  const auto feeTable = text.find("Net fees (yen)");
  ASSERT_NE(feeTable, std::string::npos);
  const auto at = text.find(feeRow, feeTable);
  ASSERT_NE(at, std::string::npos);
  const std::string rowText = text.substr(at, text.find('\n', at) - at);
  EXPECT_NE(rowText.find(" " + grouped(first["nets"][0]["fee"].get<long long>()) + " "),
            std::string::npos)
      << rowText;
}

TEST_F(History, TheSinglePeriodTablesNameTheirColumnsAsTheJsonDoes) {
  const json period = single(-1);
  struct Table {
    const char* name;
    const char* array;
  };
  for (const Table& t : {Table{"programs", "programs"}, Table{"destinations", "destinations"},
                         Table{"nets", "nets"}}) {
    const auto rows = parseCsv(mibo(std::string("--report=csv --period=-1 --table=") + t.name));
    const json& entries = period[t.array];
    ASSERT_EQ(rows.size(), entries.size() + 1) << t.name;
    for (std::size_t r = 1; r < rows.size(); ++r) {
      for (std::size_t c = 0; c < rows[0].size(); ++c) {
        expectSame(rows[r][c], lookUp(entries[r - 1], rows[0][c]),
                   std::string(t.name) + " " + rows[0][c]);
      }
    }
  }
  const auto days = parseCsv(mibo("--report=csv --period=-1 --table=days"));
  EXPECT_EQ(days[0][0], "date");
  EXPECT_EQ(days[0][1], "charge");
  EXPECT_EQ(days[0][3], "nets." + period["nets"][0]["title"].get<std::string>() + ".fee");
  EXPECT_EQ(days, parseCsv(mibo("--report=csv --period=-1")));
}

TEST_F(History, OutputGoesToTheFileNamedAndBadRangesAreRefused) {
  const std::string json = mibo("--report=json --period=-1..0");
  EXPECT_EQ(mibo("--report=json --period=-1..0 --output=periods.json"), "");
  EXPECT_EQ(demo_->read("periods.json"), json);
  mibo("--report --period=0..-1", 2);
  EXPECT_NE(demo_->read("err.txt").find("--period: 0..-1 runs backwards"), std::string::npos);
  mibo("--report=csv --period=-2..0 --table=nets", 2);
  mibo("--report=json --table=nets", 2);
  mibo("--check --output=x", 2);
}

}  // namespace
}  // namespace mibo
