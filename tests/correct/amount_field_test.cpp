// The calculator-style amount field and the chooser of the net to correct.
#include <gtest/gtest.h>

#include "correct/correct.h"
#include "platform/sjis.h"
#include "support/watching_keys.h"

namespace mibo {
namespace {

using test::seenAt;
using test::textAt;
using test::WatchingKeys;

struct AmountCase {
  const char* keys;  // typed before RETURN (or ESC)
  AmountSign sign;
  const char* field;    // the seven columns of the field while RETURN is awaited
  std::int32_t result;  // what the field returns
};

class AmountField : public ::testing::TestWithParam<AmountCase> {};

TEST_P(AmountField, ShowsAndReturnsTheAmount) {
  const AmountCase& c = GetParam();
  Context ctx;
  ctx.config.settings.wordColor = 5;
  WatchingKeys keys(ctx, c.keys);
  ctx.keys = &keys;
  const std::int32_t result = EnterAmount(ctx, 21, 18, c.sign);
  EXPECT_EQ(result, c.result);
  EXPECT_EQ(keys.consumed(), keys.size());
  // The field as it stood when the last key (RETURN or ESC) was read.
  ASSERT_FALSE(keys.seen.empty());
  EXPECT_EQ(seenAt(keys.seen.back(), 21, 18, 7), c.field);
  EXPECT_FALSE(ctx.screen.text.cursorVisible);
}

INSTANTIATE_TEST_SUITE_P(Keys, AmountField,
                         ::testing::Values(
                             // A seventh digit pushes the first one out.
                             AmountCase{"1234567 RET", AmountSign::Signed, " 234567", 234567},
                             AmountCase{"- 123 BS RET", AmountSign::Signed, "    -12", -12},
                             AmountCase{"- 123 BS 4 RET", AmountSign::Signed, "   -124", -124},
                             // SPACE clears the amount but keeps the sign mode.
                             AmountCase{"- 5 SPC 3 RET", AmountSign::Signed, "     -3", -3},
                             AmountCase{"5 - - RET", AmountSign::Signed, "     -5", -5},
                             AmountCase{"5 - - + RET", AmountSign::Signed, "      5", 5},
                             AmountCase{"- 1234567 RET", AmountSign::Signed, "-234567", -234567},
                             AmountCase{"- 9 BS BS 7 RET", AmountSign::Signed, "     -7", -7},
                             AmountCase{"12 SPC RET", AmountSign::Signed, "      0", 0},
                             // Without sign keys '-' and '+' change nothing, not even the field.
                             AmountCase{"- 12 + 3 - RET", AmountSign::UnsignedOnly, "    123", 123},
                             AmountCase{"- RET", AmountSign::UnsignedOnly, "       ", 0},
                             // RETURN at once and ESC both mean nothing is to be done.
                             AmountCase{"RET", AmountSign::Signed, "       ", 0},
                             AmountCase{"350 ESC", AmountSign::Signed, "    350", 0},
                             // Keys the field does not know are ignored.
                             AmountCase{"4 a y 2 RET", AmountSign::Signed, "     42", 42}));

TEST(AmountFieldCursor, ShownOnTheUnitsDigitWhileWaitingAndHiddenAfter) {
  Context ctx;
  WatchingKeys keys(ctx, "7 - BS 3 SPC RET");
  ctx.keys = &keys;
  ctx.kit.SetCursorVisible(0);
  EnterAmount(ctx, 21, 18, AmountSign::Signed);
  ASSERT_EQ(keys.seen.size(), 6u);
  for (const TextPlane& plane : keys.seen) {
    EXPECT_TRUE(plane.cursorVisible);
    EXPECT_EQ(plane.cursorColumn, 27);
    EXPECT_EQ(plane.cursorRow, 18);
  }
  EXPECT_FALSE(ctx.screen.text.cursorVisible);
}

TEST(AmountFieldCursor, EscHidesTheCursor) {
  Context ctx;
  WatchingKeys keys(ctx, "ESC");
  ctx.keys = &keys;
  EXPECT_EQ(EnterAmount(ctx, 10, 5, AmountSign::UnsignedOnly), 0);
  ASSERT_EQ(keys.seen.size(), 1u);
  EXPECT_TRUE(keys.seen[0].cursorVisible);
  EXPECT_EQ(keys.seen[0].cursorColumn, 16);
  EXPECT_FALSE(ctx.screen.text.cursorVisible);
}

TEST(AmountFieldColour, FieldIsWrittenInTheWordColour) {
  Context ctx;
  ctx.config.settings.wordColor = 3;
  WatchingKeys keys(ctx, "8 RET");
  ctx.keys = &keys;
  EnterAmount(ctx, 21, 18, AmountSign::Signed);
  for (int column = 21; column <= 27; ++column) {
    EXPECT_EQ(ctx.screen.text.at(column, 18).colour, 3) << column;
  }
  // Nothing beyond the seven columns: the unit the caller wrote stays.
  EXPECT_EQ(ctx.screen.text.at(28, 18).byte, ' ');
}

// Nets with the given titles; the titles are ASCII here.
void defineNets(Context& ctx, const std::vector<std::string>& titles) {
  ctx.config.netCount = static_cast<int>(titles.size());
  for (std::size_t i = 0; i < titles.size(); ++i) ctx.config.netTable[i].title = titles[i];
}

TEST(NetChooser, MergedNetLeavesItsRowEmptyAndCannotBeChosen) {
  Context ctx;
  ctx.config.settings.wordColor = 6;
  defineNets(ctx, {"PC-VAN", "PC-VAN", "NIFTY"});
  ctx.totals.netMerged[1] = 1;
  WatchingKeys keys(ctx, "2 3");
  ctx.keys = &keys;
  EXPECT_EQ(ChooseCorrectionNet(ctx), 2);
  EXPECT_EQ(keys.consumed(), 2u);
  EXPECT_EQ(textAt(ctx.screen, 3, 14, 34), "どのネットのデータを修正しますか？");
  EXPECT_EQ(textAt(ctx.screen, 3, 15, 11), "1: PC-VAN  ");
  EXPECT_EQ(textAt(ctx.screen, 1, 16, 40), std::string(40, ' '));
  EXPECT_EQ(textAt(ctx.screen, 3, 17, 9), "3: NIFTY ");
  EXPECT_EQ(ctx.screen.text.at(3, 15).colour, 6);
}

TEST(NetChooser, IgnoresKeysThatSelectNoNet) {
  Context ctx;
  defineNets(ctx, {"A", "B"});
  WatchingKeys keys(ctx, "3 9 0 a ESC RET 2");
  ctx.keys = &keys;
  EXPECT_EQ(ChooseCorrectionNet(ctx), 1);
  EXPECT_EQ(keys.consumed(), keys.size());
}

TEST(NetChooser, ZeroChoosesTheTenthNetOnlyWhenThereAreTen) {
  const std::vector<std::string> ten = {"N1", "N2", "N3", "N4", "N5",
                                        "N6", "N7", "N8", "N9", "N10"};
  {
    Context ctx;
    defineNets(ctx, ten);
    WatchingKeys keys(ctx, "0");
    ctx.keys = &keys;
    EXPECT_EQ(ChooseCorrectionNet(ctx), 9);
    EXPECT_EQ(textAt(ctx.screen, 3, 24, 7), "10: N10");
    EXPECT_EQ(textAt(ctx.screen, 3, 23, 5), "9: N9");
  }
  {
    Context ctx;
    defineNets(ctx, std::vector<std::string>(ten.begin(), ten.begin() + 9));
    WatchingKeys keys(ctx, "0 9");
    ctx.keys = &keys;
    EXPECT_EQ(ChooseCorrectionNet(ctx), 8);
    EXPECT_EQ(keys.consumed(), 2u);
    EXPECT_EQ(textAt(ctx.screen, 1, 24, 40), std::string(40, ' '));
  }
}

TEST(NetChooser, TitlesGoOutAsTheyStandInShiftJis) {
  Context ctx;
  ctx.config.netCount = 1;
  ctx.config.netTable[0].title = sjis("アスキーネット");
  WatchingKeys keys(ctx, "1");
  ctx.keys = &keys;
  EXPECT_EQ(ChooseCorrectionNet(ctx), 0);
  EXPECT_EQ(textAt(ctx.screen, 3, 15, 17), "1: アスキーネット");
}

}  // namespace
}  // namespace mibo
