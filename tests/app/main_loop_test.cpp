// The main loop driven through the whole program: scripted keys, a fixed date and a
// small set of files, with the screen and the view state checked after the last key.
//
// The fixture: closing day 20, today 5 February 1994, so the shown period is
// '94/1/21-'94/2/20 (31 + 20 - 21 + 1 = 31 days, 16 elapsed). Its calls: a weekday
// daytime call of 2000 yen (30 min), a weekday 20:00 call of 1000 (30 min, night) and a
// weekday 23:30 call of 1000 (10 min, late night): total 4000, 70 minutes, both shares
// 25.0 %. The period before ('93/12/21-'94/1/20) holds 6000 yen (one hour), the one
// before that ('93/11/21-'93/12/20) 500 yen, and earlier periods nothing.
// Nets (closing day as the main one): MyNet takes MYNET calls at 10 yen a minute,
// Other takes OTHER calls at 20 yen a minute.
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "app/app.h"
#include "platform/sjis.h"
#include "support/test_support.h"

namespace mibo {
namespace {

using test::textAt;

// A script key source that also counts how often the screen was shown without a key.
class CountingKeys : public ScriptKeySource {
 public:
  using ScriptKeySource::ScriptKeySource;
  void present() override { ++presents; }
  int presents = 0;
};

const char* const kConfig =
    "#C_DAY\n20\n#GRAPHMAX\n1000\n#GRAPHMX2\n120\n#GRAPHTYPE\n1\n"
    "#WORDCOLOR\n7\n#SPECIALPARAMETER\n6\n#TITLECOLOR\n3\n#WINDOWTITLECOLOR\n5\n";
const char* const kProgram = "@TERM(1,10,19,28,35,0,0,20,/-)\nterm.log\n";
const char* const kLog =
    "93/12/01 10:00:00 00:20:00    500 MYNET\n"
    "93/12/22 10:00:00 01:00:00   6000 MYNET\n"
    "94/01/24 10:00:00 00:30:00   2000 MYNET\n"
    "94/02/01 20:00:00 00:30:00   1000 OTHER\n"
    "94/02/03 23:30:00 00:10:00   1000 MYNET\n";

// Net definitions with the second net's title given.
std::string nets(const std::string& secondTitle) {
  return "#START\nTITLE:MyNet\nNAME1:MYNET\nFEE0:10/1\nC_DAY:\n#END\n"
         "#START\nTITLE:" +
         secondTitle + "\nNAME1:OTHER\nFEE0:20/1\nC_DAY:\n#END\n";
}

const std::string kBlank40(40, ' ');

class MainLoopTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir.writeSjis("mibo.cfg", std::string(kConfig) + kProgram);
    dir.writeSjis("term.log", kLog);
    dir.writeSjis("mibo.bil", nets("Other"));
  }

  // Runs the program on the fixture with the keys of a script and the options given.
  void run(const std::string& script, std::vector<std::string> options = {},
           CivilDate today = CivilDate{1994, 2, 5}, int secondsOfDay = 0) {
    std::vector<KeyCode> keys;
    std::string error;
    ASSERT_TRUE(parseKeyScript(script, keys, error)) << error;
    keyCount = keys.size();
    source = std::make_unique<CountingKeys>(std::move(keys));
    clock = std::make_unique<test::FakeClock>(today, secondsOfDay);
    ctx = std::make_unique<Context>();
    ctx->keys = source.get();
    ctx->clock = clock.get();
    options.insert(options.begin(), "mibo");
    test::ScopedCwd cwd(dir.path());
    runProgram(*ctx, options);
  }

  std::string at(int column, int row, int width) const {
    return textAt(ctx->screenAtEnd, column, row, width);
  }
  std::string periodLine() const { return at(3, 3, 36); }
  const ViewState& view() const { return ctx->view; }
  // True when columns 1-40 of rows 11-24 hold nothing.
  bool lowerWindowEmpty() const {
    for (int row = 11; row <= 24; ++row) {
      if (at(1, row, 40) != kBlank40) return false;
    }
    return true;
  }

  test::TempDir dir;
  std::unique_ptr<CountingKeys> source;
  std::unique_ptr<test::FakeClock> clock;
  std::unique_ptr<Context> ctx;
  std::size_t keyCount = 0;
};

TEST_F(MainLoopTest, BasicDataWindowAndForecastOfTheCurrentPeriod) {
  run("");
  EXPECT_EQ(at(6, 1, 17), " MIBO! Ver.1.02c ");
  EXPECT_EQ(at(32, 1, 17), "Today : '94/ 2/ 5");
  EXPECT_EQ(at(10, 2, 18), "通話料金基本データ");
  EXPECT_EQ(periodLine(), "集計期間  :   '94/ 1/21 ～ '94/ 2/20");
  EXPECT_EQ(at(3, 4, 36), "合計                         4000 円");
  EXPECT_EQ(ctx->screenAtEnd.text.at(30, 4).colour, 6);
  // 4000 x 31 / 16 = 7750; 7750 x 1000 / 6000 = 1291 tenths.
  EXPECT_EQ(at(3, 5, 36), "今月分予想                   7750 円");
  EXPECT_EQ(at(3, 6, 36), "前月比                      129.1 ％");
  EXPECT_EQ(at(1, 7, 40), kBlank40);  // no #FEETARGET: no target row
  EXPECT_EQ(at(3, 8, 36), "総通信時間             1時間10分 0秒");
  EXPECT_EQ(at(3, 9, 36), "夜間率                       25.0 ％");
  EXPECT_EQ(at(3, 10, 36), "深夜率                       25.0 ％");
  EXPECT_EQ(at(56, 25, 21), "[H],[?],[HELP] ヘルプ");
  // The start view with nets: the net list, with MyNet 31 + 11 minutes at 10 yen.
  EXPECT_EQ(view().viewMode, ViewMode::NetList);
  EXPECT_EQ(view().shownGraphNet, 0);
  EXPECT_EQ(at(12, 12, 16), "ネット別課金一覧");
  EXPECT_EQ(at(2, 13, 28), "MyNet                  420円");
  EXPECT_EQ(at(56, 2, 8), "通話料金");
}

TEST_F(MainLoopTest, TargetRowAppearsWithAFeeTarget) {
  dir.writeSjis("mibo.cfg", std::string(kConfig) + "#FEETARGET\n10000\n" + kProgram);
  run("");
  EXPECT_EQ(at(3, 7, 36), "対目標金額率                 77.5 ％");
  run("ROLLDOWN");  // the period's own 6000 against 10000
  EXPECT_EQ(at(3, 7, 36), "対目標金額率                 60.0 ％");
}

TEST_F(MainLoopTest, PeriodWithoutCallsShowsZeroFigures) {
  run("", {}, CivilDate{1994, 6, 10});
  EXPECT_EQ(periodLine(), "集計期間  :   '94/ 5/21 ～ '94/ 6/20");
  EXPECT_EQ(at(3, 4, 36), "合計                            0 円");
  EXPECT_EQ(at(3, 5, 36), "今月分予想                      0 円");
  EXPECT_EQ(at(1, 6, 40), kBlank40);
  EXPECT_EQ(at(3, 8, 36), "総通信時間             0時間 0分 0秒");
  EXPECT_EQ(at(31, 9, 10), "  0.0 ％  ");
  EXPECT_EQ(at(31, 10, 10), "  0.0 ％  ");
}

TEST_F(MainLoopTest, PastPeriodShowsItsOwnTotalsWithoutForecast) {
  run("ROLLDOWN");
  EXPECT_EQ(view().periodOffset, -1);
  EXPECT_EQ(periodLine(), "集計期間  :   '93/12/21 ～ '94/ 1/20");
  EXPECT_EQ(at(3, 4, 36), "合計                         6000 円");
  EXPECT_EQ(at(1, 5, 40), kBlank40);
  // 6000 x 1000 / 500 = 12000 tenths.
  EXPECT_EQ(at(3, 6, 36), "前月比                     1200.0 ％");
  EXPECT_EQ(at(3, 8, 36), "総通信時間             1時間 0分 0秒");
  EXPECT_EQ(at(3, 9, 36), "夜間率                        0.0 ％");
}

TEST_F(MainLoopTest, LeftAtTheCurrentPeriodOpensTheWindowOnThePeriodBefore) {
  run("LEFT");  // the script ends while the window waits for its keys
  EXPECT_EQ(at(15, 12, 12), "集計期間変更");
  EXPECT_EQ(at(3, 14, 36), "集計期間  :   '93/12/21 ～ '94/ 1/20");
  // Nothing is loaded before RETURN: the basic-data window still shows today's period.
  EXPECT_EQ(periodLine(), "集計期間  :   '94/ 1/21 ～ '94/ 2/20");
  EXPECT_EQ(view().periodOffset, 0);
  EXPECT_EQ(source->consumed(), 1u);
}

TEST_F(MainLoopTest, PeriodKeysTable) {
  struct Case {
    const char* script;
    int offset;
    const char* period;
  };
  const std::vector<Case> cases = {
      {"LEFT RET", -1, "集計期間  :   '93/12/21 ～ '94/ 1/20"},
      {"BS RET", -1, "集計期間  :   '93/12/21 ～ '94/ 1/20"},
      {"- RET", -1, "集計期間  :   '93/12/21 ～ '94/ 1/20"},
      {"KP- RET", -1, "集計期間  :   '93/12/21 ～ '94/ 1/20"},
      {"LEFT RIGHT RET", 0, "集計期間  :   '94/ 1/21 ～ '94/ 2/20"},
      {"LEFT LEFT RET", -2, "集計期間  :   '93/11/21 ～ '93/12/20"},
      {"LEFT RET RIGHT RET", 0, "集計期間  :   '94/ 1/21 ～ '94/ 2/20"},
      {"LEFT RET + RET", 0, "集計期間  :   '94/ 1/21 ～ '94/ 2/20"},
      {"LEFT LEFT RET KP+ RET", -1, "集計期間  :   '93/12/21 ～ '94/ 1/20"},
      {"ROLLDOWN ROLLDOWN ROLLDOWN", -3, "集計期間  :   '93/10/21 ～ '93/11/20"},
      {"ROLLDOWN ROLLDOWN ROLLDOWN ROLLUP", -2, "集計期間  :   '93/11/21 ～ '93/12/20"},
      {"ROLLDOWN ROLLDOWN ROLLDOWN ROLLUP ROLLUP ROLLUP ROLLUP", 0,
       "集計期間  :   '94/ 1/21 ～ '94/ 2/20"},
      {"ROLLDOWN ROLLDOWN *", 0, "集計期間  :   '94/ 1/21 ～ '94/ 2/20"},
      {"ROLLDOWN KP*", 0, "集計期間  :   '94/ 1/21 ～ '94/ 2/20"},
  };
  for (const Case& c : cases) {
    run(c.script);
    EXPECT_EQ(view().periodOffset, c.offset) << c.script;
    EXPECT_EQ(periodLine(), c.period) << c.script;
    EXPECT_EQ(source->consumed(), keyCount) << c.script;
    // Every change of period ends in the start view: the net list and the period graph.
    EXPECT_EQ(view().viewMode, ViewMode::NetList) << c.script;
    EXPECT_EQ(at(12, 12, 16), "ネット別課金一覧") << c.script;
    EXPECT_EQ(at(56, 2, 8), "通話料金") << c.script;
    // The forecast row is written for the current period only.
    EXPECT_EQ(at(1, 5, 40) == kBlank40, c.offset != 0) << c.script;
  }
}

TEST_F(MainLoopTest, PeriodValuesFollowEachStep) {
  run("ROLLDOWN ROLLDOWN");
  EXPECT_EQ(at(3, 4, 36), "合計                          500 円");
  EXPECT_EQ(at(1, 6, 40), kBlank40);  // nothing in '93/10/21-'93/11/20
  run("ROLLDOWN ROLLDOWN ROLLDOWN");
  EXPECT_EQ(at(3, 4, 36), "合計                            0 円");
  EXPECT_EQ(at(31, 9, 10), "  0.0 ％  ");
}

TEST_F(MainLoopTest, KeysThatDoNotApplyInTheCurrentPeriodChangeNothing) {
  run("");
  const Screen before = ctx->screenAtEnd;
  for (const char* script : {"RIGHT", "+", "KP+", "ROLLUP", "*", "KP*", "X 1 UP"}) {
    run(script);
    EXPECT_EQ(source->consumed(), keyCount) << script;
    EXPECT_EQ(view().periodOffset, 0) << script;
    EXPECT_EQ(view().viewMode, ViewMode::NetList) << script;
    for (int row = 1; row <= kTextRows; ++row) {
      EXPECT_EQ(textAt(ctx->screenAtEnd, 1, row, 80), textAt(before, 1, row, 80))
          << script << " row " << row;
    }
    EXPECT_EQ(ctx->screenAtEnd.graphics.pixels, before.graphics.pixels) << script;
  }
}

TEST_F(MainLoopTest, ReportKeysSetTheViewAndDrawTheirReport) {
  struct Case {
    const char* script;
    ViewMode viewMode;
    int column;
    const char* title;  // at row 12
  };
  const std::vector<Case> cases = {
      {"S", ViewMode::ProgramList, 10, "通信ソフト別料金"},
      {"N", ViewMode::BestTen, 8, "ネット別通話料金ベスト１０"},
      {"H", ViewMode::Help, 17, "ヘルプ"},
      {"?", ViewMode::Help, 17, "ヘルプ"},
      {"HELP", ViewMode::Help, 17, "ヘルプ"},
      {"S B", ViewMode::NetList, 12, "ネット別課金一覧"},
      {"M 2", ViewMode::NetDetail, 11, "Other 課金データ"},
      {"N H S", ViewMode::ProgramList, 10, "通信ソフト別料金"},
  };
  for (const Case& c : cases) {
    run(c.script);
    EXPECT_EQ(view().viewMode, c.viewMode) << c.script;
    EXPECT_EQ(at(c.column, 12, test::columnsOf(c.title)), c.title) << c.script;
    // Only the telephone detail changes the window title; the divider stays.
    EXPECT_EQ(at(10, 2, 18), "通話料金基本データ") << c.script;
    EXPECT_EQ(ctx->screenAtEnd.graphics.get(100, 168), 8) << c.script;
  }
}

TEST_F(MainLoopTest, TelephoneDetailKeyAndBackToAnotherReport) {
  run("I");
  EXPECT_EQ(view().viewMode, ViewMode::TelephoneDetail);
  EXPECT_EQ(view().shownGraphNet, 0);
  EXPECT_EQ(at(10, 2, 18), "通話料金詳細データ");
  EXPECT_EQ(ctx->screenAtEnd.graphics.get(100, 168), 0);  // its first line is row 11
  EXPECT_EQ(at(56, 2, 8), "通話料金");
  run("I S");
  EXPECT_EQ(view().viewMode, ViewMode::ProgramList);
  EXPECT_EQ(at(10, 2, 18), "通話料金基本データ");
  EXPECT_EQ(ctx->screenAtEnd.graphics.get(100, 168), 8);
}

TEST_F(MainLoopTest, NetDetailKeyRemembersTheChosenNet) {
  run("M 1");
  EXPECT_EQ(view().viewMode, ViewMode::NetDetail);
  EXPECT_EQ(view().detailNet, 0);
  EXPECT_EQ(view().shownGraphNet, 1);
  run("M 2");
  EXPECT_EQ(view().detailNet, 1);
  EXPECT_EQ(view().shownGraphNet, 2);
  // The chooser draws the chosen net's graph: Other's type 0 is drawn as its fee.
  EXPECT_EQ(at(55, 2, 10), "Other 課金");
}

TEST_F(MainLoopTest, TabSwitchesTheGraphOnScreen) {
  struct Case {
    const char* script;
    int mainType, netType;  // net 2's type
    int column;
    const char* caption;  // at row 2
    const char* unit;     // at column 42, row 3
  };
  const std::vector<Case> cases = {
      {"TAB", 2, 0, 56, "通話時間", "単位（分）"},
      {"TAB TAB", 1, 0, 56, "通話料金", "単位（円）"},
      {"I TAB", 2, 0, 56, "通話時間", "単位（分）"},
      {"M 2 TAB", 1, 1, 53, "Other 通話時間", "単位（分）"},
      {"M 2 TAB TAB", 1, 2, 55, "Other 課金", "単位（円）"},
      // After B or S the graph window and the TAB target stay as they were.
      {"M 2 B TAB", 1, 1, 53, "Other 通話時間", "単位（分）"},
      {"M 2 S TAB", 1, 1, 53, "Other 通話時間", "単位（分）"},
      {"M 2 I TAB", 2, 0, 56, "通話時間", "単位（分）"},
  };
  for (const Case& c : cases) {
    run(c.script);
    EXPECT_EQ(ctx->config.settings.graphType, c.mainType) << c.script;
    EXPECT_EQ(ctx->config.netTable[1].graphType, c.netType) << c.script;
    EXPECT_EQ(at(c.column, 2, test::columnsOf(c.caption)), c.caption) << c.script;
    EXPECT_EQ(at(42, 3, 10), c.unit) << c.script;
    // The graph window was cleared first: the caption is all that row 2 holds there.
    const int width = test::columnsOf(c.caption);
    EXPECT_EQ(at(42, 2, 37), std::string(static_cast<std::size_t>(c.column - 42), ' ') + c.caption +
                                 std::string(static_cast<std::size_t>(79 - c.column - width), ' '))
        << c.script;
  }
}

TEST_F(MainLoopTest, SwitchedGraphKindLastsIntoTheNextPeriod) {
  run("TAB ROLLDOWN");
  EXPECT_EQ(ctx->config.settings.graphType, 2);
  EXPECT_EQ(at(56, 2, 8), "通話時間");
}

TEST_F(MainLoopTest, EscAndQEndTheLoopAtOnce) {
  struct Case {
    const char* script;
    std::size_t consumed;
    ViewMode viewMode;
  };
  const std::vector<Case> cases = {
      {"ESC S", 1, ViewMode::NetList},         {"Q S", 1, ViewMode::NetList},
      {"H ESC S", 2, ViewMode::Help},          {"N Q B", 2, ViewMode::BestTen},
      {"I ESC", 2, ViewMode::TelephoneDetail},
  };
  for (const Case& c : cases) {
    run(c.script);
    EXPECT_EQ(source->consumed(), c.consumed) << c.script;
    EXPECT_EQ(view().viewMode, c.viewMode) << c.script;
  }
}

TEST_F(MainLoopTest, StartViewWithTelephoneDetail) {
  for (const std::vector<std::string>& options :
       {std::vector<std::string>{"-I"}, std::vector<std::string>{"-I", "-M2"}}) {
    run("", options);
    EXPECT_EQ(view().viewMode, ViewMode::TelephoneDetail);
    EXPECT_EQ(view().shownGraphNet, 0);
    EXPECT_EQ(at(10, 2, 18), "通話料金詳細データ");
    EXPECT_EQ(at(56, 2, 8), "通話料金");
  }
  run("S ROLLDOWN", {"-I"});  // every change of period shows the detail again
  EXPECT_EQ(view().viewMode, ViewMode::TelephoneDetail);
  EXPECT_EQ(view().periodOffset, -1);
  EXPECT_EQ(at(10, 2, 18), "通話料金詳細データ");
}

TEST_F(MainLoopTest, StartViewWithAStartNet) {
  run("", {"-M2"});
  EXPECT_EQ(view().viewMode, ViewMode::NetDetail);
  EXPECT_EQ(view().detailNet, 1);
  EXPECT_EQ(view().shownGraphNet, 2);
  EXPECT_EQ(at(11, 12, 16), "Other 課金データ");
  EXPECT_EQ(at(55, 2, 10), "Other 課金");
  run("S ROLLDOWN", {"-M2"});
  EXPECT_EQ(view().viewMode, ViewMode::NetDetail);
  EXPECT_EQ(view().detailNet, 1);
  EXPECT_EQ(at(11, 12, 16), "Other 課金データ");
  EXPECT_EQ(at(3, 13, 36), "集計期間  :   '93/12/21 ～ '94/ 1/20");
  run("TAB", {"-M2"});
  EXPECT_EQ(ctx->config.netTable[1].graphType, 1);
  EXPECT_EQ(ctx->config.settings.graphType, 1);
}

TEST_F(MainLoopTest, StartNetMergedIntoAnEarlierNetFallsBackToTheList) {
  dir.writeSjis("mibo.bil", nets("MyNet"));
  run("ROLLDOWN ROLLUP", {"-M2"});
  EXPECT_EQ(ctx->options.startNet, 0);
  EXPECT_EQ(view().viewMode, ViewMode::NetList);
  EXPECT_EQ(view().shownGraphNet, 0);
  // Net 2 is folded into net 1: one row of 420 + 620 yen.
  EXPECT_EQ(at(2, 13, 28), "MyNet                 1040円");
  EXPECT_EQ(at(1, 15, 40), kBlank40);
  EXPECT_EQ(at(56, 2, 8), "通話料金");
}

TEST_F(MainLoopTest, StartNetThatNamesNoNetFallsBackToTheViewWithoutIt) {
  run("TAB", {"-M5"});
  EXPECT_EQ(ctx->options.startNet, 0);
  EXPECT_EQ(view().viewMode, ViewMode::NetList);
  EXPECT_EQ(view().shownGraphNet, 0);
  EXPECT_EQ(ctx->config.settings.graphType, 2);
  EXPECT_EQ(at(56, 2, 8), "通話時間");

  std::remove((dir.path() / "mibo.bil").c_str());
  run("TAB", {"-M3"});
  EXPECT_EQ(view().viewMode, ViewMode::None);
  EXPECT_EQ(view().shownGraphNet, 0);
  EXPECT_EQ(ctx->config.settings.graphType, 2);
  EXPECT_EQ(at(56, 2, 8), "通話時間");
  EXPECT_TRUE(lowerWindowEmpty());
}

TEST_F(MainLoopTest, WithoutNetsOnlyThePeriodGraphAndNoNetKeys) {
  std::remove((dir.path() / "mibo.bil").c_str());
  for (const char* script : {"", "B", "M 1", "B M 1 ROLLDOWN ROLLUP"}) {
    run(script);
    EXPECT_EQ(view().viewMode, ViewMode::None) << script;
    EXPECT_EQ(view().shownGraphNet, 0) << script;
    EXPECT_TRUE(lowerWindowEmpty()) << script;
    EXPECT_EQ(at(56, 2, 8), "通話料金") << script;
    EXPECT_EQ(source->consumed(), keyCount) << script;
  }
  struct Case {
    const char* script;
    ViewMode viewMode;
    int column;
    const char* title;
  };
  const std::vector<Case> cases = {
      {"S", ViewMode::ProgramList, 10, "通信ソフト別料金"},
      {"N", ViewMode::BestTen, 8, "ネット別通話料金ベスト１０"},
      {"H", ViewMode::Help, 17, "ヘルプ"},
  };
  for (const Case& c : cases) {
    run(c.script);
    EXPECT_EQ(view().viewMode, c.viewMode) << c.script;
    EXPECT_EQ(at(c.column, 12, test::columnsOf(c.title)), c.title) << c.script;
  }
  run("I");
  EXPECT_EQ(view().viewMode, ViewMode::TelephoneDetail);
  EXPECT_EQ(at(10, 2, 18), "通話料金詳細データ");
}

TEST_F(MainLoopTest, CorrectionWhileHelpIsOpenRedrawsHelpAfterThePause) {
  run("H E ESC");
  EXPECT_EQ(view().viewMode, ViewMode::Help);
  EXPECT_EQ(at(17, 12, 6), "ヘルプ");
  // The dialog's last message is gone: row 20 is the help's again.
  EXPECT_EQ(at(1, 20, 40), "     [M] ネット別課金詳細データ表示     ");
  EXPECT_EQ(source->consumed(), keyCount);
  // The pause showed the screen once and slept between its looks at the clock: seconds
  // 0 (t), 1 (t + 1) and 2, which ends it.
  EXPECT_EQ(source->presents, 1);
  EXPECT_EQ(clock->seconds_, 3);
  EXPECT_GT(clock->millis_, 0);
}

TEST_F(MainLoopTest, PauseEndsAtTheNextMinuteWhenStartedAtSecond59) {
  run("H E ESC", {}, CivilDate{1994, 2, 5}, 59);
  EXPECT_EQ(clock->seconds_, 61);  // 59, then 00 of the next minute
  EXPECT_EQ(view().viewMode, ViewMode::Help);
}

TEST_F(MainLoopTest, CorrectionInTheViewWithoutReportLeavesTheLowerWindowEmpty) {
  std::remove((dir.path() / "mibo.bil").c_str());
  run("E ESC");
  EXPECT_EQ(view().viewMode, ViewMode::None);
  EXPECT_TRUE(lowerWindowEmpty());
  EXPECT_EQ(source->presents, 1);
}

TEST_F(MainLoopTest, InputEndingInsideTheDialogEndsTheProgram) {
  run("E");
  EXPECT_EQ(at(12, 12, 14), "各種データ修正");
  EXPECT_EQ(source->presents, 0);  // no pause: the dialog never returned
}

TEST_F(MainLoopTest, TenthProgramRowIsClearedWhenAnotherReportOpens) {
  std::string config = kConfig;
  for (int k = 0; k < 10; ++k) {
    config += "@P" + std::to_string(k) + "(1,10,19,28,35,0,0,20,/-)\nmissing" + std::to_string(k) +
              ".log\n";
  }
  dir.writeSjis("mibo.cfg", config);
  run("S");
  EXPECT_EQ(at(3, 25, 2), "P9");  // the list reaches row 25
  for (const char* script : {"S B", "S H", "S ROLLDOWN", "S I", "S M 1"}) {
    run(script);
    EXPECT_EQ(at(1, 25, 40), kBlank40) << script;
    EXPECT_EQ(at(56, 25, 21), "[H],[?],[HELP] ヘルプ") << script;
  }
}

}  // namespace
}  // namespace mibo
