// The title screen: palette, frame and columns, title line, labels and hint.
#include <gtest/gtest.h>

#include <memory>

#include "screen/screen.h"
#include "support/test_support.h"

namespace mibo {
namespace {

using test::textAt;

// Draws the title screen, or just its date line, into a new context and reads the result back as
// palette entries, pixels and text cells. Colours are taken from the settings while drawing, so a
// test fills in the settings before it calls DrawTitleScreen or DrawToday. Edges are checked by
// pixels on both sides of them, and texts by their content and the colour of their cells.
class TitleScreenTest : public ::testing::Test {
 protected:
  std::unique_ptr<Context> owned = std::make_unique<Context>();
  // Bound to the object owned holds, so owned has to stay declared first.
  Context& ctx = *owned;
};

TEST_F(TitleScreenTest, PaletteEntriesComeFromTheColourLinesCutToFourBits) {
  auto& palette = ctx.config.settings.paletteSettings;
  palette[0] = {15, 15, 0};   // yellow background
  // The upper bits are dropped, not limited to 15: 17 is 10001 in binary and leaves 0001.
  palette[1] = {16, 17, 31};  // 0, 1, 15 once cut
  palette[2] = {1, 2, 3};
  palette[3] = {7, 0, 9};
  DrawTitleScreen(ctx);
  const auto& entries = ctx.screen.graphics.palette;
  EXPECT_EQ(entries[0], (Rgb4{15, 15, 0}));
  EXPECT_EQ(entries[8], (Rgb4{0, 1, 15}));
  EXPECT_EQ(entries[9], (Rgb4{1, 2, 3}));
  EXPECT_EQ(entries[10], (Rgb4{7, 0, 9}));
}

TEST_F(TitleScreenTest, TodayIsPrintedOnTheTitleRowInTheWordColour) {
  ctx.config.settings.wordColor = 5;
  ctx.calendar.todayYear = 94;
  ctx.calendar.todayMonth = 3;
  ctx.calendar.todayDay = 10;
  DrawToday(ctx);
  EXPECT_EQ(textAt(ctx.screen, 32, 1, 17), "Today : '94/ 3/10");
  EXPECT_EQ(ctx.screen.text.at(32, 1).colour, 5);
  // The text is 17 columns wide, so column 48 is its last cell.
  EXPECT_EQ(ctx.screen.text.at(48, 1).colour, 5);

  // Drawn over the first date without clearing. Year, month and day are padded with a blank to two
  // columns, so the shorter numbers still cover the old digits.
  ctx.calendar.todayYear = 5;
  ctx.calendar.todayMonth = 11;
  ctx.calendar.todayDay = 7;
  DrawToday(ctx);
  EXPECT_EQ(textAt(ctx.screen, 32, 1, 17), "Today : ' 5/11/ 7");
}

TEST_F(TitleScreenTest, WithoutColourKeysEveryEntryUsedIsBlackAndEveryTextColourZero) {
  // No setting is filled in here, so the context's own starting values decide the colours.
  DrawTitleScreen(ctx);
  for (int entry : {0, 8, 9, 10}) {
    EXPECT_EQ(ctx.screen.graphics.palette[static_cast<std::size_t>(entry)], (Rgb4{0, 0, 0}));
  }
  // One cell from each text: title, credit line, hint, window title and total label.
  EXPECT_EQ(ctx.screen.text.at(6, 1).colour, 0);
  EXPECT_EQ(ctx.screen.text.at(55, 1).colour, 0);
  EXPECT_EQ(ctx.screen.text.at(56, 25).colour, 0);
  EXPECT_EQ(ctx.screen.text.at(10, 2).colour, 0);
  EXPECT_EQ(ctx.screen.text.at(3, 4).colour, 0);
}

TEST_F(TitleScreenTest, FrameLeavesTwoColumnsInBackground) {
  DrawTitleScreen(ctx);
  const GraphicPlane& g = ctx.screen.graphics;
  EXPECT_TRUE(g.visible);
  EXPECT_FALSE(ctx.screen.text.cursorVisible);
  struct Pixel {
    int x, y, colour;
  };
  // Each edge has a pair of neighbouring pixels, 8 on the frame and 0 inside. The left column
  // spans x 4 to 317, the right one 323 to 635, and both span y 16 to 383.
  const Pixel pixels[] = {
      {0, 0, 8},     {639, 399, 8}, {320, 8, 8},   {320, 392, 8},  // top and bottom
      {3, 100, 8},   {4, 100, 0},   {317, 100, 0}, {318, 100, 8},  // left column
      {322, 100, 8}, {323, 100, 0}, {635, 100, 0}, {636, 100, 8},  // right column
      {100, 15, 8},  {100, 16, 0},  {100, 383, 0}, {100, 384, 8},
      {500, 15, 8},  {500, 16, 0},  {500, 383, 0}, {500, 384, 8},
  };
  for (const Pixel& p : pixels) EXPECT_EQ(g.get(p.x, p.y), p.colour) << p.x << "," << p.y;
}

TEST_F(TitleScreenTest, TextsStandAtTheirPlacesInTheirColours) {
  // Four different colours, so a text drawn with the wrong setting's colour shows up.
  MainSettings& s = ctx.config.settings;
  s.titleColor = 3;
  s.wordColor = 7;
  s.windowTitleColor = 5;
  s.specialParameter = 6;
  DrawTitleScreen(ctx);
  struct Text {
    int column, row;
    const char* text;
    int colour;
  };
  const Text texts[] = {
      {6, 1, " MIBO! Ver.1.02c ", 3},
      {10, 2, "通話料金基本データ", 5},
      {3, 4, "合計                              円", 6},
      {3, 8, "総通信時間              時間  分  秒", 7},
      {3, 9, "夜間率                            ％", 7},
      {3, 10, "深夜率                            ％", 7},
      {56, 25, "[H],[?],[HELP] ヘルプ", 7},
  };
  for (const Text& t : texts) {
    // Counted in screen columns, not bytes: the nine full-width characters of the window title
    // take 18.
    const int width = test::columnsOf(t.text);
    EXPECT_EQ(textAt(ctx.screen, t.column, t.row, width), t.text);
    EXPECT_EQ(ctx.screen.text.at(t.column, t.row).colour, t.colour) << t.text;
    // The last cell is checked too, which for a full-width character is its second half: the
    // window title runs from column 10 to 27.
    EXPECT_EQ(ctx.screen.text.at(t.column + width - 1, t.row).colour, t.colour) << t.text;
  }
  // The labels are 36 columns wide, so column 39 stays free for the figures' overflow.
  EXPECT_EQ(ctx.screen.text.at(39, 4).byte, ' ');
  // The credit line starts at column 55 in the word colour and fits the row.
  EXPECT_NE(ctx.screen.text.at(55, 1).byte, ' ');
  EXPECT_EQ(ctx.screen.text.at(55, 1).colour, 7);
  // A blank here pins the credit line's start, since a text beginning further left would also fill
  // column 55.
  EXPECT_EQ(ctx.screen.text.at(54, 1).byte, ' ');
  // Rows 5 to 7 are left for the forecast lines.
  for (int row = 5; row <= 7; ++row)
    EXPECT_EQ(test::rowText(ctx.screen, row), std::string(80, ' '));
}

}  // namespace
}  // namespace mibo
