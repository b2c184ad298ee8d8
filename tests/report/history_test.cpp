// Periods side by side in process: which periods "all" takes (from the first that holds a
// call, empty ones after it kept), and that each period handed on is the one a single
// report gathers.
#include "report/history.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "config/config.h"
#include "support/memory_files.h"
#include "support/test_support.h"

namespace mibo {
namespace {

// Periods from the 21st, today 10 March 1994: offset 0 is 21 February to 20 March, -4 is
// 21 October to 20 November 1993, which holds the first call.
constexpr const char* kConfig =
    "#C_DAY\n20\n#GRAPHMAX\n3000\n#GRAPHMX2\n600\n#GRAPHTYPE\n1\n"
    "@TERM(1,10,19,28,35,0,0,20,/-)\nterm.log\n";
constexpr const char* kLog =
    "94/03/01 21:00:00 00:10:00    120 NIFTY\n"
    "93/11/05 10:00:00 00:05:00     50 NIFTY\n";

struct Files {
  test::MemoryFiles files;
  test::FakeClock clock{CivilDate{1994, 3, 10}};
  std::unique_ptr<Context> ctx = test::freshContext();
  Files() {
    files.files["mibo.cfg"] = {test::crlf(kConfig), false};
    files.files["term.log"] = {test::crlf(kLog), false};
    files.install(*ctx);
    ctx->clock = &clock;
    EXPECT_TRUE(readMainConfig(*ctx).found);
    readNetDefinitions(*ctx);
  }
};

TEST(PeriodsSideBySide, AllStartsAtTheFirstPeriodThatHoldsACallAndKeepsTheEmptyOnesAfterIt) {
  Files s;
  std::vector<int> offsets;
  std::vector<std::int64_t> totals;
  const HistoryRun run = gatherHistory(*s.ctx, {0, 0, true}, [&](const PeriodReport& r) {
    offsets.push_back(r.offset);
    totals.push_back(r.telephone.total);
  });
  EXPECT_EQ(offsets, (std::vector<int>{-4, -3, -2, -1, 0}));
  EXPECT_EQ(totals, (std::vector<std::int64_t>{50, 0, 0, 0, 120}));
  EXPECT_EQ(run.periods, 5);
  EXPECT_EQ(run.readErrors, 0);
  EXPECT_TRUE(run.warnings.empty());
}

TEST(PeriodsSideBySide, EachPeriodIsTheOneASingleReportGathers) {
  Files s;
  std::vector<std::string> many;
  gatherHistory(*s.ctx, {-5, -1, false},
                [&](const PeriodReport& r) { many.push_back(reportJson(r)); });
  ASSERT_EQ(many.size(), 5u);
  for (int offset = -5; offset <= -1; ++offset) {
    Files one;
    EXPECT_EQ(many[static_cast<std::size_t>(offset + 5)],
              reportJson(gatherPeriodReport(*one.ctx, offset).report))
        << offset;
  }
}

TEST(PeriodsSideBySide, AMissingLogIsOneWarningForTheWholeRun) {
  Files s;
  s.files.files.erase("term.log");
  int periods = 0;
  const HistoryRun run = gatherHistory(*s.ctx, {-2, 0, false}, [&](const PeriodReport& r) {
    ++periods;
    ASSERT_EQ(r.warnings.size(), 1u);
    EXPECT_EQ(r.warnings[0].problem, LogProblem::Missing);
  });
  EXPECT_EQ(periods, 3);
  ASSERT_EQ(run.warnings.size(), 1u);
  EXPECT_EQ(run.warnings[0].name, "TERM");
  // With no call at all, "all" is the current period alone.
  Files none;
  none.files.files.erase("term.log");
  EXPECT_EQ(gatherHistory(*none.ctx, {0, 0, true}, [](const PeriodReport&) {}).periods, 1);
}

}  // namespace
}  // namespace mibo
