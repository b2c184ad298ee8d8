// The console kit over the planes: text wrap and clipping, boxes, lines, palette, modes.
#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "platform/console_kit.h"
#include "platform/display.h"
#include "platform/sjis.h"

namespace mibo {
namespace {

// The colour numbers of a row of pixels that are set (non-zero), as x positions.
std::vector<int> setColumns(const Screen& screen, int y) {
  std::vector<int> xs;
  // Scanning from left to right gives the positions in ascending order, so tests can compare them
  // directly with a sorted list.
  for (int x = 0; x < kGraphicWidth; ++x) {
    if (screen.graphics.get(x, y) != 0) xs.push_back(x);
  }
  return xs;
}

// Number of non-zero pixels on the whole plane.
int setPixels(const Screen& screen) {
  int n = 0;
  for (auto p : screen.graphics.pixels) n += p != 0 ? 1 : 0;
  return n;
}

// Locate takes the row first and at() takes the column first, both counted from 1. From column 79
// the three bytes go to columns 79 and 80 of row 1 and column 1 of row 2, which leaves the cursor
// at column 2.
TEST(PlaneKit, PutStringWrapsAtColumn80) {
  Screen screen;
  PlaneKit kit(screen);
  kit.Locate(1, 79);
  kit.PutString("ABC");
  EXPECT_EQ(screen.text.at(79, 1).byte, 'A');
  EXPECT_EQ(screen.text.at(80, 1).byte, 'B');
  EXPECT_EQ(screen.text.at(1, 2).byte, 'C');
  EXPECT_EQ(screen.text.cursorColumn, 2);
  EXPECT_EQ(screen.text.cursorRow, 2);
}

TEST(PlaneKit, PutStringWritesInTheTextColourAndMovesTheCursor) {
  Screen screen;
  PlaneKit kit(screen);
  // The colour is stored in each cell as it is written. Column 12, where the cursor stops,
  // therefore keeps the default 7.
  kit.SetTextColour(13);
  kit.Locate(4, 10);
  kit.PutString("xy");
  EXPECT_EQ(screen.text.at(10, 4).byte, 'x');
  EXPECT_EQ(screen.text.at(10, 4).colour, 13);
  EXPECT_EQ(screen.text.at(11, 4).colour, 13);
  EXPECT_EQ(screen.text.at(12, 4).colour, 7);  // untouched
  EXPECT_EQ(screen.text.cursorColumn, 12);
  EXPECT_EQ(screen.text.cursorRow, 4);
}

// The wrap takes place as soon as column 80 is filled and is not put off until the next byte. Two
// bytes from column 79 would give column 81, so the cursor goes to column 1 of row 8.
TEST(PlaneKit, TextEndingAtColumn80PutsTheCursorOnTheNextRow) {
  Screen screen;
  PlaneKit kit(screen);
  kit.Locate(7, 79);
  kit.PutString("AB");
  EXPECT_EQ(screen.text.cursorColumn, 1);
  EXPECT_EQ(screen.text.cursorRow, 8);
}

TEST(PlaneKit, DoubleByteCharacterAtColumn80IsCutAndShownBlank) {
  Screen screen;
  PlaneKit kit(screen);
  // ア is 83 41: its trail byte alone would read as 'A'.
  kit.Locate(3, 79);
  // PutString wraps byte by byte and does not move a pair to the next row as a unit. Both bytes
  // stay in the text plane; it is displayRow that shows the two separated halves as blanks.
  kit.PutString(sjis("Xア").c_str());
  EXPECT_EQ(screen.text.at(79, 3).byte, 'X');
  EXPECT_EQ(screen.text.at(80, 3).byte, 0x83);
  EXPECT_EQ(screen.text.at(1, 4).byte, 0x41);
  EXPECT_EQ(screen.text.cursorColumn, 2);
  EXPECT_EQ(screen.text.cursorRow, 4);
  // A DisplayRow is indexed from 0 and the text plane from 1, so upper[79] is column 80.
  const DisplayRow upper = displayRow(screen.text, 3);
  const DisplayRow lower = displayRow(screen.text, 4);
  EXPECT_EQ(upper[78].kind, CellKind::Single);
  EXPECT_EQ(upper[79].kind, CellKind::Blank);
  EXPECT_EQ(lower[0].kind, CellKind::Blank);

  // Text written later at column 1 is shown as itself again.
  kit.Locate(4, 1);
  // The byte in this cell is 0x41 before and after. What changes is its record of being a trail
  // byte, so display must go by that record and not by the byte value.
  kit.PutString("A");
  EXPECT_EQ(displayRow(screen.text, 4)[0].kind, CellKind::Single);
  EXPECT_EQ(displayRow(screen.text, 4)[0].codePoint, U'A');
}

TEST(PlaneKit, RecordsWhichCellsItWroteTogetherAsOneCharacter) {
  Screen screen;
  PlaneKit kit(screen);
  kit.Locate(2, 1);
  // A, 円 (89 7E), a lead byte before a digit, ｱ (B1), and a lead byte at the end.
  kit.PutString(
      "A\x89\x7e\x82"
      "1\xb1\x82");
  // The pairing is decided while writing. 0x89 0x7E form a Lead and a Trail, but 0x82 before '1'
  // stays Single because 0x31 is not a valid Shift-JIS trail byte, and the last 0x82 has nothing
  // after it.
  const CellHalf expected[] = {CellHalf::Single, CellHalf::Lead,   CellHalf::Trail,
                               CellHalf::Single, CellHalf::Single, CellHalf::Single,
                               CellHalf::Single};
  for (int column = 1; column <= 7; ++column) {
    EXPECT_EQ(screen.text.at(column, 2).half, expected[column - 1]) << column;
  }
  EXPECT_TRUE(screen.text.pairStartsAt(2, 2));
  EXPECT_FALSE(screen.text.pairStartsAt(3, 2));
  // A lead byte at column 80: its trail goes on to the next row, and no row pairs them.
  kit.Locate(3, 80);
  kit.PutString("\x89\x7e");
  EXPECT_EQ(screen.text.at(80, 3).half, CellHalf::Lead);
  EXPECT_EQ(screen.text.at(1, 4).half, CellHalf::Trail);
  EXPECT_FALSE(screen.text.pairStartsAt(80, 3));
  // The trail at column 1 would need its lead at column 0, which is off the grid. The answer must
  // be false and not come from the last cell of row 3, which a plain linear index could reach.
  EXPECT_FALSE(screen.text.pairStartsAt(0, 4));
  // Overwriting one half leaves the other unpaired; clearing forgets every pair.
  kit.Locate(2, 3);
  kit.PutString("x");
  // Column 3 held the trail byte 0x7E. The lead at column 2 was not written again, yet it starts
  // no pair, because a pair needs both halves in place.
  EXPECT_FALSE(screen.text.pairStartsAt(2, 2));
  screen.text.clear();
  // This cell was a Lead before clear(), so the clearing has to reset the half marks as well as
  // the bytes.
  EXPECT_EQ(screen.text.at(80, 3).half, CellHalf::Single);
}

TEST(PlaneKit, DoubleByteCharacterEndingAtColumn80StaysWhole) {
  Screen screen;
  PlaneKit kit(screen);
  // The pair fills columns 79 and 80 exactly, so it is not cut, and 'A' is the first byte to wrap.
  // Compare a start at column 80, where the pair would be split.
  kit.Locate(2, 79);
  kit.PutString(sjis("円A").c_str());
  const DisplayRow row = displayRow(screen.text, 2);
  EXPECT_EQ(row[78].kind, CellKind::LeftHalf);
  EXPECT_EQ(row[79].kind, CellKind::RightHalf);
  EXPECT_EQ(row[78].codePoint, U'円');
  EXPECT_EQ(screen.text.at(1, 3).byte, 'A');
  EXPECT_EQ(displayRow(screen.text, 3)[0].codePoint, U'A');
}

TEST(PlaneKit, LineFeedMovesToColumn1OfTheNextRowWithoutWriting) {
  Screen screen;
  PlaneKit kit(screen);
  kit.Locate(5, 10);
  kit.PutString("AB\nCD");
  // bytes() takes a row and then the first and last column, both inclusive, so 10 to 12 gives
  // three characters. The space in column 12 shows that the line feed left no byte behind.
  EXPECT_EQ(screen.text.bytes(5, 10, 12), "AB ");
  EXPECT_EQ(screen.text.bytes(6, 1, 3), "CD ");
  EXPECT_EQ(screen.text.cursorColumn, 3);
  EXPECT_EQ(screen.text.cursorRow, 6);

  // A text that ends in a line feed leaves the cursor at the start of the next row.
  kit.Locate(9, 30);
  kit.PutString("Today\n");
  EXPECT_EQ(screen.text.bytes(9, 30, 35), "Today ");
  EXPECT_EQ(screen.text.cursorColumn, 1);
  EXPECT_EQ(screen.text.cursorRow, 10);
  EXPECT_EQ(screen.text.at(1, 10).byte, ' ');
}

TEST(PlaneKit, NothingIsWrittenPastRow25) {
  Screen screen;
  PlaneKit kit(screen);
  kit.Locate(25, 79);
  kit.PutString("ABCD");
  EXPECT_EQ(screen.text.at(79, 25).byte, 'A');
  EXPECT_EQ(screen.text.at(80, 25).byte, 'B');
  EXPECT_EQ(screen.text.at(1, 1).byte, ' ');  // no wrap round to the top
  EXPECT_EQ(screen.text.at(1, 25).byte, ' ');
  EXPECT_EQ(screen.text.cursorRow, 25);
  // After the overflow the column is checked just for the range 1 to 80, so callers should not
  // count on a particular value there.
  EXPECT_GE(screen.text.cursorColumn, 1);
  EXPECT_LE(screen.text.cursorColumn, 80);

  kit.Locate(25, 1);
  // The first line feed would lead to row 26, so DDD and EEE are dropped. They must not be written
  // over row 25, where the cursor row stays.
  kit.PutString("C\nDDD\n\nEEE");
  EXPECT_EQ(screen.text.at(1, 25).byte, 'C');
  EXPECT_EQ(screen.text.at(2, 25).byte, ' ');
  EXPECT_EQ(screen.text.at(1, 1).byte, ' ');
  EXPECT_EQ(screen.text.cursorRow, 25);

  // A 2000-byte text from row 1 fills the screen and stops.
  const std::string full(2100, 'Z');
  kit.Locate(1, 1);
  // The screen has 80 x 25 = 2000 cells, so the last 100 of the 2100 bytes have nowhere to go and
  // are dropped.
  kit.PutString(full.c_str());
  EXPECT_EQ(screen.text.at(80, 25).byte, 'Z');
  EXPECT_EQ(screen.text.cursorRow, 25);
}

TEST(PlaneKit, LocateClampsToTheScreen) {
  struct Case {
    int row, column, wantRow, wantColumn;
  };
  // Row and column are clamped separately: (-5, 40) gives row 1 but keeps column 40. The INT_MIN
  // and INT_MAX case needs the clamp to come before any arithmetic, since even subtracting 1 from
  // INT_MIN overflows.
  const Case cases[] = {
      {0, 0, 1, 1},     {30, 90, 25, 80}, {-5, 40, 1, 40},
      {12, 81, 12, 80}, {25, 80, 25, 80}, {INT_MIN, INT_MAX, 1, 80},
  };
  for (const Case& c : cases) {
    Screen screen;
    PlaneKit kit(screen);
    kit.Locate(c.row, c.column);
    EXPECT_EQ(screen.text.cursorRow, c.wantRow) << c.row << "," << c.column;
    EXPECT_EQ(screen.text.cursorColumn, c.wantColumn) << c.row << "," << c.column;
  }
  // A clamped position is where the text then goes.
  Screen screen;
  PlaneKit kit(screen);
  kit.Locate(40, 100);
  kit.PutString("Q");
  EXPECT_EQ(screen.text.at(80, 25).byte, 'Q');
}

TEST(PlaneKit, FillBoxCornersAreInclusive) {
  Screen screen;
  PlaneKit kit(screen);
  kit.SetDrawColour(8);
  // Both corners belong to the box, so each side is 12 - 10 + 1 = 3 pixels and the area is 9.
  kit.FillBox(kFilledBox, 10, 20, 12, 22);
  for (int y = 20; y <= 22; ++y) {
    EXPECT_EQ(setColumns(screen, y), (std::vector<int>{10, 11, 12})) << y;
  }
  EXPECT_EQ(screen.graphics.get(10, 19), 0);
  EXPECT_EQ(screen.graphics.get(10, 23), 0);
  EXPECT_EQ(screen.graphics.get(12, 22), 8);
  EXPECT_EQ(setPixels(screen), 9);

  // Corners given the other way round fill the same box.
  Screen other;
  PlaneKit kit2(other);
  kit2.SetDrawColour(8);
  // The corners have to be put in order for each axis first, or a loop from 12 up to 10 would draw
  // nothing.
  kit2.FillBox(kFilledBox, 12, 22, 10, 20);
  EXPECT_EQ(other.graphics.pixels, screen.graphics.pixels);
}

TEST(PlaneKit, FillBoxIsClipped) {
  Screen screen;
  PlaneKit kit(screen);
  kit.SetDrawColour(2);
  // x from -5 to 2 keeps columns 0 to 2 and y from -5 to 1 keeps rows 0 and 1, which makes 3 x 2 =
  // 6 pixels.
  kit.FillBox(kFilledBox, -5, -5, 2, 1);
  EXPECT_EQ(setColumns(screen, 0), (std::vector<int>{0, 1, 2}));
  EXPECT_EQ(setColumns(screen, 1), (std::vector<int>{0, 1, 2}));
  EXPECT_EQ(setPixels(screen), 6);

  // Columns 637 to 639 on rows 398 and 399 add 6 pixels to the 6 already set, hence the total of
  // 12.
  kit.FillBox(kFilledBox, 637, 398, 700, 500);
  EXPECT_EQ(setColumns(screen, 398), (std::vector<int>{637, 638, 639}));
  EXPECT_EQ(setPixels(screen), 12);

  // The width INT_MAX - INT_MIN does not fit in an int, so the corners must be clipped before a
  // size is worked out from them.
  kit.FillBox(kFilledBox, INT_MIN, INT_MIN, INT_MAX, INT_MAX);
  EXPECT_EQ(setPixels(screen), kGraphicWidth * kGraphicHeight);

  Screen empty;
  PlaneKit kit3(empty);
  kit3.SetDrawColour(5);
  // A box wholly outside must be rejected, not just clamped: clamping 700 and 800 to 639 would
  // paint a stripe down the right edge.
  kit3.FillBox(kFilledBox, 700, 10, 800, 20);
  kit3.FillBox(kFilledBox, -20, -20, -1, -1);
  EXPECT_EQ(setPixels(empty), 0);
}

TEST(PlaneKit, LineToIsClippedAtEveryEdge) {
  struct Case {
    const char* edge;
    int x0, y0, x1, y1;
    int wantPixels;
    std::vector<std::pair<int, int>> wantSet;
  };
  // Both end points are drawn, so the corner line from (-5,-5) to (5,5) keeps 0 to 5, which is 6
  // pixels. The far diagonal stops at 400 because the screen height runs out before the width. In
  // the last case the difference of the x values does not fit in an int.
  const Case cases[] = {
      {"left", -10, 100, 10, 100, 11, {{0, 100}, {10, 100}}},
      {"right", 630, 50, 700, 50, 10, {{630, 50}, {639, 50}}},
      {"top", 20, -5, 20, 5, 6, {{20, 0}, {20, 5}}},
      {"bottom", 20, 395, 20, 450, 5, {{20, 395}, {20, 399}}},
      {"corner", -5, -5, 5, 5, 6, {{0, 0}, {3, 3}, {5, 5}}},
      {"across", -100000, 200, 100000, 200, 640, {{0, 200}, {639, 200}}},
      {"far diagonal", -1000000, -1000000, 1000000, 1000000, 400, {{0, 0}, {399, 399}}},
      {"outside", -50, -50, -10, -10, 0, {}},
      {"far outside", INT_MIN, 500, INT_MAX, 500, 0, {}},
  };
  for (const Case& c : cases) {
    Screen screen;
    PlaneKit kit(screen);
    kit.SetDrawColour(9);
    kit.MoveTo(c.x0, c.y0);
    kit.LineTo(c.x1, c.y1);
    // The total count catches stray pixels, which the few sampled points in wantSet would miss.
    EXPECT_EQ(setPixels(screen), c.wantPixels) << c.edge;
    for (auto [x, y] : c.wantSet) EXPECT_EQ(screen.graphics.get(x, y), 9) << c.edge;
  }
}

TEST(PlaneKit, LineEndBecomesTheCurrentPointEvenOffTheScreen) {
  Screen screen;
  PlaneKit kit(screen);
  kit.SetDrawColour(10);
  kit.MoveTo(0, 0);
  // The current point becomes (700, 10) as given, not the place where the line was clipped. If the
  // clipped point were kept, the next segments would start from the wrong place and change their
  // slope.
  kit.LineTo(700, 10);  // leaves the screen on the right
  kit.LineTo(700, 20);  // wholly off the screen
  kit.LineTo(600, 20);  // from (700, 20) back onto it
  std::vector<int> want;
  for (int x = 600; x < kGraphicWidth; ++x) want.push_back(x);
  EXPECT_EQ(setColumns(screen, 20), want);
  EXPECT_EQ(screen.graphics.get(0, 0), 10);

  // A polyline: each segment starts where the last ended.
  Screen poly;
  PlaneKit kit2(poly);
  kit2.SetDrawColour(1);
  kit2.MoveTo(10, 10);
  kit2.LineTo(14, 10);
  kit2.LineTo(14, 12);
  EXPECT_EQ(setColumns(poly, 10), (std::vector<int>{10, 11, 12, 13, 14}));
  EXPECT_EQ(setColumns(poly, 11), (std::vector<int>{14}));
  EXPECT_EQ(setColumns(poly, 12), (std::vector<int>{14}));
}

TEST(PlaneKit, PutPixelIsClippedAndUsesTheDrawColour) {
  Screen screen;
  PlaneKit kit(screen);
  kit.SetDrawColour(0x1C);  // only the low four bits count
  kit.PutPixel(639, 399);
  // Without clipping, a linear index would turn (640, 0) into (0, 1) and (-1, 5) into (639, 4),
  // both valid pixels. The count of 1 below rules out such wrapping.
  kit.PutPixel(640, 0);
  kit.PutPixel(-1, 5);
  // 0x1C is 28, and its low four bits give 12.
  EXPECT_EQ(screen.graphics.get(639, 399), 12);
  EXPECT_EQ(setPixels(screen), 1);
}

TEST(PlaneKit, PalettePacksRedGreenBlue) {
  Screen screen;
  PlaneKit kit(screen);
  // Red is in the lowest byte, green in the next and blue in the third: 1 + 512 + 196608 = 197121
  // unpacks to {1, 2, 3}. Swapping red and blue would fail here, though not with the grey values.
  kit.SetPalette(3, 1 + 2 * 256 + 3 * 65536);
  kit.SetPalette(15, 15 + 15 * 256 + 15 * 65536);
  kit.SetPalette(0, 0);
  kit.SetPalette(9, 0 + 0 * 256 + 12 * 65536);
  EXPECT_EQ(screen.graphics.palette[3], (Rgb4{1, 2, 3}));
  EXPECT_EQ(screen.graphics.palette[15], (Rgb4{15, 15, 15}));
  EXPECT_EQ(screen.graphics.palette[0], (Rgb4{0, 0, 0}));
  EXPECT_EQ(screen.graphics.palette[9], (Rgb4{0, 0, 12}));
  const auto before = screen.graphics.palette;
  // The palette has entries 0 to 15. An index outside them leaves the whole palette as it was and
  // does not wrap round to another entry.
  kit.SetPalette(16, 0x0F0F0F);
  kit.SetPalette(-1, 0x0F0F0F);
  EXPECT_EQ(screen.graphics.palette, before);
}

TEST(PlaneKit, ScreenModeMinus1ReturnsToPlainText) {
  Screen screen;
  PlaneKit kit(screen);
  kit.SetScreenMode(85);
  EXPECT_TRUE(screen.graphics.visible);
  // Palette, text colour, cursor and text are all moved away from their defaults first, so that
  // each check after the mode change proves a real reset.
  kit.SetPalette(4, 0x050505);
  kit.SetTextColour(14);
  kit.SetCursorVisible(0);
  kit.Locate(3, 3);
  kit.PutString("text");
  EXPECT_FALSE(screen.text.cursorVisible);

  kit.SetScreenMode(-1);
  EXPECT_FALSE(screen.graphics.visible);
  EXPECT_EQ(screen.graphics.palette, GraphicPlane::defaultPalette());
  EXPECT_EQ(kit.textColour(), 7);
  EXPECT_TRUE(screen.text.cursorVisible);
  for (int row = 1; row <= kTextRows; ++row) {
    EXPECT_EQ(screen.text.bytes(row), std::string(80, ' ')) << row;
  }
}

TEST(PlaneKit, ClearScreenBlanksBothPlanesAndHomesTheCursor) {
  Screen screen;
  PlaneKit kit(screen);
  kit.SetTextColour(9);  // reverse blue: blanks in it would hide the graphics
  kit.Locate(10, 10);
  kit.PutString("abc");
  kit.SetDrawColour(3);
  kit.FillBox(kFilledBox, 0, 0, 639, 399);
  kit.ClearScreen(0);
  EXPECT_EQ(setPixels(screen), 0);
  EXPECT_EQ(screen.text.cursorColumn, 1);
  EXPECT_EQ(screen.text.cursorRow, 1);
  EXPECT_EQ(screen.text.at(10, 10).byte, ' ');
  // Bit 8 marks a reverse colour, and 9 has it set. The blanks must therefore not take over the
  // current text colour, or their solid cells would cover the graphics.
  EXPECT_EQ(screen.text.at(10, 10).colour & 8, 0);
}

}  // namespace
}  // namespace mibo
