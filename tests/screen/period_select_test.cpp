// The period-selection window: its texts, the step keys and RETURN.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "charges/charges.h"
#include "screen/screen.h"
#include "support/test_support.h"

namespace mibo {
namespace {

using test::textAt;

// Feeds SelectPeriod a scripted row of keys and checks the offset it returns, the period line it
// leaves on the screen and how many keys it took. The fixture fixes today and the period's start
// day, and open() lends the context a key script for one call. The shown period lives in that
// context and moves with every step, so a test that opens the window again from the current period
// has to call readToday first.
constexpr KeyCode kRet = makeKey(scan::Return, 0x0D);
constexpr KeyCode kLeft = makeKey(scan::Left, 0);
constexpr KeyCode kRight = makeKey(scan::Right, 0);
constexpr KeyCode kBs = makeKey(scan::Bs, 0x08);
constexpr KeyCode kMinus = makeKey(scan::Minus, '-');
// Same character as the main key but another scan code, so both have to be tried.
constexpr KeyCode kPadMinus = makeKey(scan::KeypadMinus, '-');
constexpr KeyCode kPlus = makeKey(scan::Semicolon, '+');
constexpr KeyCode kPadPlus = makeKey(scan::KeypadPlus, '+');
constexpr KeyCode kEsc = makeKey(scan::Esc, 0x1B);
constexpr KeyCode kQ = makeKey(scan::Q, 'q');

class PeriodSelectTest : public ::testing::Test {
 protected:
  // Closing day 20, today 10 March 1994: the shown period is '94/2/21 to '94/3/20.
  void SetUp() override {
    // The setting holds a period's first day, so closing day 20 is stored as 21.
    ctx.config.settings.periodStartDay = 21;
    ctx.config.settings.wordColor = 7;
    ctx.config.settings.windowTitleColor = 5;
    ctx.clock = &clock;
    // Comes last because it works from the clock and the start day set above.
    readToday(ctx);
  }
  // Opens the window as the main loop does for a key that stepped by delta first.
  int open(int offset, int delta, std::vector<KeyCode> keys) {
    ScriptKeySource source(std::move(keys));
    ctx.keys = &source;
    // The stepped period and the offset handed over must agree: offset 0 with delta -1 moves the
    // period to 21 January and passes -1.
    if (delta != 0) stepShownPeriod(ctx, delta);
    const int result = SelectPeriod(ctx, offset + delta);
    consumed = source.consumed();
    // The source ends with this call, so the context must not keep its address.
    ctx.keys = nullptr;
    return result;
  }
  std::string periodLine() { return textAt(ctx.screen, 3, 14, 36); }

  test::FakeClock clock{CivilDate{1994, 3, 10}};
  std::unique_ptr<Context> owned = std::make_unique<Context>();
  Context& ctx = *owned;
  std::size_t consumed = 0;
};

TEST_F(PeriodSelectTest, WindowShowsItsTitleKeysAndThePeriodOpenedWith) {
  EXPECT_EQ(open(0, -1, {kRet}), -1);
  EXPECT_EQ(textAt(ctx.screen, 15, 12, 12), "集計期間変更");
  EXPECT_EQ(ctx.screen.text.at(15, 12).colour, 5);
  EXPECT_EQ(textAt(ctx.screen, 6, 16, 24), "[→],[+]      翌月に進む");
  EXPECT_EQ(textAt(ctx.screen, 6, 17, 24), "[←],[-],[BS] 前月に戻る");
  EXPECT_EQ(textAt(ctx.screen, 6, 18, 18), "[RET]         確定");
  EXPECT_EQ(ctx.screen.text.at(6, 18).colour, 7);
  EXPECT_EQ(periodLine(), "集計期間  :   '94/ 1/21 ～ '94/ 2/20");
  EXPECT_EQ(ctx.screen.text.at(3, 14).colour, 7);
  EXPECT_EQ(consumed, 1u);
}

TEST_F(PeriodSelectTest, KeySequencesTable) {
  struct Case {
    const char* what;
    int offset, delta;
    std::vector<KeyCode> keys;
    int result;
    const char* line;
  };
  // Results count from the current period, not from the opening one: opened at -1, four back keys
  // give -5, and the start goes from 21 January 1994 to 21 September 1993.
  const std::vector<Case> cases = {
      {"forward in the window back to today",
       0,
       -1,
       {kRight, kRet},
       0,
       "集計期間  :   '94/ 2/21 ～ '94/ 3/20"},
      {"forward keys at offset 0 do nothing",
       0,
       0,
       {kRight, kPlus, kPadPlus, kRet},
       0,
       "集計期間  :   '94/ 2/21 ～ '94/ 3/20"},
      {"ESC and other keys are ignored",
       0,
       -1,
       {kEsc, kQ, kEsc, kRet},
       -1,
       "集計期間  :   '94/ 1/21 ～ '94/ 2/20"},
      {"every back key, across the year",
       0,
       -1,
       {kLeft, kBs, kMinus, kPadMinus, kRet},
       -5,
       "集計期間  :   '93/ 9/21 ～ '93/10/20"},
      {"forward stops at the current period",
       0,
       -1,
       {kPlus, kPadPlus, kRight, kRet},
       0,
       "集計期間  :   '94/ 2/21 ～ '94/ 3/20"},
  };
  for (const Case& c : cases) {
    // The case before left the shown period moved; this brings it back to offset 0.
    readToday(ctx);
    const std::size_t keyCount = c.keys.size();
    EXPECT_EQ(open(c.offset, c.delta, c.keys), c.result) << c.what;
    EXPECT_EQ(periodLine(), c.line) << c.what;
    // RETURN is the last key of each script, so equal counts show that ignored keys were read and
    // that nothing ended the window early.
    EXPECT_EQ(consumed, keyCount) << c.what;
  }
}

TEST_F(PeriodSelectTest, TheShownPeriodIsLeftWhereTheWindowWasConfirmed) {
  // From -1, two steps back and one forward end at -2, the period from 21 December to 20 January.
  EXPECT_EQ(open(0, -1, {kLeft, kLeft, kRight, kRet}), -2);
  const AggregationPeriod& shown = ctx.calendar.periodTable[0][0];
  EXPECT_EQ(shown.startYear, 93);
  EXPECT_EQ(shown.startMonth, 12);
  EXPECT_EQ(shown.startDay, 21);
  EXPECT_EQ(shown.endMonth, 1);
  EXPECT_EQ(shown.endDay, 20);
}

TEST_F(PeriodSelectTest, OnlyReturnLeavesTheWindow) {
  // Set up by hand, because open() would not get as far as storing the count once the exception
  // passes through it.
  ScriptKeySource source({kEsc, kLeft});
  ctx.keys = &source;
  // The script holds no RETURN, so the window asks for a third key and the source throws.
  EXPECT_THROW(SelectPeriod(ctx, 0), InputEnded);
  EXPECT_EQ(source.consumed(), 2u);
  ctx.keys = nullptr;
}

}  // namespace
}  // namespace mibo
