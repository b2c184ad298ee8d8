// Printing at a position, blanking rows, reading keys and restoring the main screen's
// areas between reports.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "platform/sjis.h"
#include "screen/screen.h"
#include "support/screen_colours.h"
#include "support/test_support.h"

namespace mibo {
namespace {

using test::textAt;

class TextOutputTest : public ::testing::Test {
 protected:
  // A context whose planes are covered with a marker, so every cell and pixel that an
  // operation leaves alone can be told from one it wrote.
  void SetUp() override {
    ctx.config.settings.wordColor = test::kWordColour;
    ctx.config.settings.windowTitleColor = test::kWindowTitleColour;
    for (int row = 1; row <= kTextRows; ++row) {
      for (int column = 1; column <= kTextColumns; ++column) {
        ctx.screen.text.at(column, row) = TextCell{'x', 1};
      }
    }
    ctx.screen.graphics.pixels.fill(3);
  }

  // True when the cell still holds the marker.
  bool untouched(int column, int row) const {
    const TextCell& cell = ctx.screen.text.at(column, row);
    return cell.byte == 'x' && cell.colour == 1;
  }
  // True when the cell is a blank in the word colour.
  bool blanked(int column, int row) const {
    const TextCell& cell = ctx.screen.text.at(column, row);
    return cell.byte == ' ' && cell.colour == test::kWordColour;
  }

  std::unique_ptr<Context> owned = std::make_unique<Context>();
  Context& ctx = *owned;
};

TEST_F(TextOutputTest, PrintAtWritesTheFormattedShiftJisAtColumnAndRowInItsColour) {
  PrintFormatted(ctx, 5, 3, 6, sjis("%-4s|合計%3d").c_str(), "ab", 7);
  // "ab  |" takes 5 columns, 合計 two columns per character, then "  7".
  EXPECT_EQ(textAt(ctx.screen, 5, 3, 12), "ab  |合計  7");
  EXPECT_EQ(ctx.screen.text.at(5, 3).colour, 6);
  EXPECT_EQ(ctx.screen.text.at(16, 3).colour, 6);
  EXPECT_EQ(static_cast<unsigned char>(ctx.screen.text.at(10, 3).byte), 0x8D);  // 合 lead
  EXPECT_TRUE(untouched(4, 3));
  EXPECT_TRUE(untouched(17, 3));
  EXPECT_TRUE(untouched(5, 2));
}

TEST_F(TextOutputTest, BlankRowsBlanksExactlyItsColumnsOnItsRows) {
  BlankRows(ctx, 3, 5, 5, 36);
  for (int column = 3; column <= 38; ++column) EXPECT_TRUE(blanked(column, 5)) << column;
  EXPECT_TRUE(untouched(1, 5));
  EXPECT_TRUE(untouched(2, 5));
  EXPECT_TRUE(untouched(39, 5));
  EXPECT_TRUE(untouched(40, 5));
  for (int column = 1; column <= kTextColumns; ++column) {
    EXPECT_TRUE(untouched(column, 4)) << column;
    EXPECT_TRUE(untouched(column, 6)) << column;
  }
}

TEST_F(TextOutputTest, BlankRowsCoversEveryRowOfARange) {
  BlankRows(ctx, 10, 2, 4, 1);
  for (int row = 2; row <= 4; ++row) {
    EXPECT_TRUE(blanked(10, row)) << row;
    EXPECT_TRUE(untouched(9, row)) << row;
    EXPECT_TRUE(untouched(11, row)) << row;
  }
  EXPECT_TRUE(untouched(10, 1));
  EXPECT_TRUE(untouched(10, 5));
}

TEST_F(TextOutputTest, ReadKeyGivesScanCodeCharacterCodeOrTheWholeKey) {
  struct Case {
    KeyCode key;
    KeyPart part;
    int expected;
  };
  const std::vector<Case> cases = {
      {makeKey(scan::Esc, 0x1B), KeyPart::ScanCode, 0x00},
      {makeKey(scan::Esc, 0x1B), KeyPart::CharacterCode, 0x1B},
      {makeKey(scan::Return, 0x0D), KeyPart::WholeKey, 0x1C0D},
      {makeKey(scan::Return, 0x0D), KeyPart::ScanCode, 0x1C},
      {makeKey(scan::Q, 'q'), KeyPart::CharacterCode, 'q'},
      {makeKey(scan::Q, 'q'), KeyPart::ScanCode, 0x10},
  };
  std::vector<KeyCode> keys;
  for (const Case& c : cases) keys.push_back(c.key);
  ScriptKeySource source(keys);
  ctx.keys = &source;
  for (const Case& c : cases) {
    EXPECT_EQ(ReadKey(ctx, c.part), c.expected) << static_cast<int>(c.part);
  }
  EXPECT_THROW(ReadKey(ctx, KeyPart::ScanCode), InputEnded);
}

TEST_F(TextOutputTest, DrawDividerFillsOnlyItsStripe) {
  DrawDivider(ctx, 8);
  const GraphicPlane& g = ctx.screen.graphics;
  EXPECT_EQ(g.get(4, 167), 8);
  EXPECT_EQ(g.get(317, 170), 8);
  EXPECT_EQ(g.get(160, 168), 8);
  EXPECT_EQ(g.get(3, 167), 3);
  EXPECT_EQ(g.get(318, 167), 3);
  EXPECT_EQ(g.get(4, 166), 3);
  EXPECT_EQ(g.get(4, 171), 3);
  DrawDivider(ctx, 0);
  EXPECT_EQ(g.get(4, 167), 0);
  EXPECT_EQ(g.get(317, 170), 0);
}

TEST_F(TextOutputTest, ClearLowerWindowKeepingDetailLeavesDividerAndTitleAlone) {
  ClearLowerWindow(ctx, Divider::Leave);
  for (int row = 11; row <= 24; ++row) {
    for (int column = 1; column <= 40; ++column) EXPECT_TRUE(blanked(column, row));
    EXPECT_TRUE(untouched(41, row)) << row;
  }
  for (int column = 1; column <= kTextColumns; ++column) {
    EXPECT_TRUE(untouched(column, 2)) << column;
    EXPECT_TRUE(untouched(column, 10)) << column;
  }
  // Row 25's left half goes too (a list of ten programs ends there); the hint stays.
  for (int column = 1; column <= 40; ++column) EXPECT_TRUE(blanked(column, 25)) << column;
  for (int column = 41; column <= kTextColumns; ++column) EXPECT_TRUE(untouched(column, 25));
  EXPECT_EQ(ctx.screen.graphics.get(4, 167), 3);
  EXPECT_EQ(ctx.screen.graphics.get(317, 170), 3);
}

TEST_F(TextOutputTest, ClearLowerWindowRestoresDividerAndTheBasicTitleWord) {
  ClearLowerWindow(ctx, Divider::Restore);
  for (int column = 1; column <= 40; ++column) {
    EXPECT_TRUE(blanked(column, 11));
    EXPECT_TRUE(blanked(column, 24));
  }
  EXPECT_EQ(ctx.screen.graphics.get(4, 167), 8);
  EXPECT_EQ(ctx.screen.graphics.get(317, 170), 8);
  EXPECT_EQ(ctx.screen.graphics.get(4, 171), 3);
  EXPECT_EQ(textAt(ctx.screen, 18, 2, 4), "基本");
  EXPECT_EQ(ctx.screen.text.at(18, 2).colour, test::kWindowTitleColour);
  EXPECT_EQ(ctx.screen.text.at(21, 2).colour, test::kWindowTitleColour);
  EXPECT_TRUE(untouched(17, 2));
  EXPECT_TRUE(untouched(22, 2));
}

TEST_F(TextOutputTest, ClearGraphWindowEmptiesThePlotAreaAndTheLabelRowsOnly) {
  ClearGraphWindow(ctx);
  const GraphicPlane& g = ctx.screen.graphics;
  EXPECT_EQ(g.get(330, 16), 0);
  EXPECT_EQ(g.get(635, 383), 0);
  EXPECT_EQ(g.get(480, 200), 0);
  EXPECT_EQ(g.get(329, 200), 3);
  EXPECT_EQ(g.get(636, 200), 3);
  EXPECT_EQ(g.get(480, 15), 3);
  EXPECT_EQ(g.get(480, 384), 3);
  for (int row : {2, 3, 6, 15, 24}) {
    for (int column = 42; column <= 78; ++column) EXPECT_TRUE(blanked(column, row)) << row;
    EXPECT_TRUE(untouched(41, row)) << row;
    EXPECT_TRUE(untouched(79, row)) << row;
  }
  for (int row : {4, 5, 7, 14, 16, 23, 25}) EXPECT_TRUE(untouched(50, row)) << row;
}

TEST_F(TextOutputTest, AFigureStaysAtItsColumnUnlessItWouldReachTheGraphWindow) {
  struct Case {
    long value;
    int width;
    std::string line;  // columns 3-40 as written
  };
  // "%6ld 円" starts at column 30 and "%4d 円" at 32 (both end in 35 at their width); a
  // figure moves left only as far as it must to end in column 40.
  const Case cases[] = {
      {123456, 6, "合計" + std::string(23, ' ') + "123456 円  "},          // 30-35, 円 37-38
      {1000469, 6, "合計" + std::string(23, ' ') + "1000469 円 "},         // 30-36, 円 38-39
      {12345678, 6, "合計" + std::string(23, ' ') + "12345678 円"},        // 30-37, 円 39-40
      {123456789, 6, "合計" + std::string(22, ' ') + "123456789 円"},      // 29-37
      {-2147483647, 6, "合計" + std::string(20, ' ') + "-2147483647 円"},  // 27-37
      {7, 4, "合計" + std::string(25, ' ') + "   7 円  "},                 // 32-35
      {123456, 4, "合計" + std::string(25, ' ') + "123456 円"},            // 32-37
      {1234567, 4, "合計" + std::string(24, ' ') + "1234567 円"},          // 31-37
  };
  for (const Case& c : cases) {
    PrintAmountLine(ctx, 4, 6, "合計", c.width, c.value, " 円");
    EXPECT_EQ(textAt(ctx.screen, 3, 4, 38), c.line) << c.value;
    EXPECT_TRUE(untouched(2, 4)) << c.value;
    EXPECT_TRUE(untouched(41, 4)) << c.value;
  }
}

TEST_F(TextOutputTest, AFigureBlanksWhatAWiderOneLeftBeforeAndAfterIt) {
  const std::string label = sjis("予想");
  PrintFigureLine(ctx, 5, 6, label, 6, sjis("123456789 円"));  // 29-37, 円 39-40
  PrintFigureLine(ctx, 5, 6, label, 6, sjis("  4000 円"));     // 30-35, 円 37-38
  EXPECT_EQ(textAt(ctx.screen, 3, 5, 38), "予想" + std::string(25, ' ') + "4000 円  ");
  // No half of the wide figure's 円 is left at columns 39-40: both are plain blanks, the
  // ones after the figure in the word colour.
  for (int column = 39; column <= 40; ++column) {
    EXPECT_TRUE(blanked(column, 5)) << column;
    EXPECT_EQ(ctx.screen.text.at(column, 5).half, CellHalf::Single) << column;
  }
  EXPECT_EQ(ctx.screen.text.at(29, 5).colour, 6);
  EXPECT_EQ(ctx.screen.text.at(38, 5).colour, 6);
}

}  // namespace
}  // namespace mibo
