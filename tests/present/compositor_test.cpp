// The composed picture: palette and text colours, glyph strokes over the graphics,
// reverse and blinking cells, double-byte halves, blanks, the cursor and font coverage.
#include "present/compositor.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/display.h"
#include "platform/sjis.h"
#include "present/font.h"

namespace mibo {
namespace {

using Rows = std::array<std::uint8_t, 16>;

// A screen with graphics shown: a checkerboard of palette entries 0 and 9, so that any
// pixel left to the graphics is told apart from a filled one.
Screen checkerScreen() {
  Screen screen;
  screen.graphics.visible = true;
  screen.graphics.palette[0] = Rgb4{1, 2, 3};
  screen.graphics.palette[9] = Rgb4{15, 8, 0};
  for (int y = 0; y < kGraphicHeight; ++y) {
    for (int x = 0; x < kGraphicWidth; ++x) {
      screen.graphics.set(x, y, static_cast<std::uint8_t>((x + y) % 2 == 0 ? 0 : 9));
    }
  }
  screen.text.clear(7);
  screen.text.cursorVisible = false;
  return screen;
}

// The graphics colour of the checkerboard at a pixel.
Rgb8 checkerAt(int x, int y) {
  return (x + y) % 2 == 0 ? Rgb8{17, 34, 51} : Rgb8{255, 136, 0};
}

// Puts raw bytes into cells from (column, row) with one colour, a lead byte and the
// trail byte after it together as one character, as the kit writes them.
void putBytes(Screen& screen, int column, int row, const std::string& bytes, std::uint8_t colour) {
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    const auto byte = static_cast<std::uint8_t>(bytes[i]);
    const int at = column + static_cast<int>(i);
    if (i + 1 < bytes.size() && isLeadByte(byte) &&
        isTrailByte(static_cast<std::uint8_t>(bytes[i + 1]))) {
      screen.text.putPair(at, row, byte, static_cast<std::uint8_t>(bytes[i + 1]), colour);
      ++i;
    } else {
      screen.text.put(at, row, byte, colour);
    }
  }
}

// Checks every pixel of one cell: strokes (bit 7 leftmost) in ink, the rest showing the
// checkerboard; in reverse the other way round.
void expectCell(const RgbImage& image, int column, int row, const Rows& strokes, Rgb8 ink,
                bool reverse, const std::string& what) {
  for (int dy = 0; dy < 16; ++dy) {
    for (int dx = 0; dx < 8; ++dx) {
      const int x = (column - 1) * 8 + dx;
      const int y = (row - 1) * 16 + dy;
      const bool stroke = ((strokes[static_cast<std::size_t>(dy)] >> (7 - dx)) & 1) != 0;
      const Rgb8 expected = stroke != reverse ? ink : checkerAt(x, y);
      ASSERT_EQ(image.at(x, y), expected) << what << " at dx " << dx << " dy " << dy;
    }
  }
}

// The left (or right) eight pixels of each row of a compiled glyph.
Rows glyphHalf(char32_t codePoint, bool right) {
  const FontGlyph* glyph = findGlyph(codePoint);
  Rows rows{};
  if (glyph == nullptr) return rows;
  for (std::size_t i = 0; i < 16; ++i) {
    rows[i] = static_cast<std::uint8_t>(right ? glyph->rows[i] & 0xFF : glyph->rows[i] >> 8);
  }
  return rows;
}

constexpr Rows kNoStrokes{};
// From Unifont's hex source: U+00A5 "00000000412214087F087F0808080000".
constexpr Rows kYen{0x00, 0x00, 0x00, 0x00, 0x41, 0x22, 0x14, 0x08,
                    0x7F, 0x08, 0x7F, 0x08, 0x08, 0x08, 0x00, 0x00};
// U+FF71 (half-width katakana A) "00007F01090A0A080808081010202000".
constexpr Rows kKanaA{0x00, 0x00, 0x7F, 0x01, 0x09, 0x0A, 0x0A, 0x08,
                      0x08, 0x08, 0x08, 0x10, 0x10, 0x20, 0x20, 0x00};

TEST(Compositor, PaletteComponentsScaleToEightBits) {
  struct Case {
    Rgb4 entry;
    Rgb8 expected;
  };
  const Case cases[] = {
      {{0, 0, 0}, {0, 0, 0}},
      {{15, 15, 15}, {255, 255, 255}},
      {{15, 8, 1}, {255, 136, 17}},
      {{7, 0, 10}, {119, 0, 170}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(paletteRgb(c.entry), c.expected) << int(c.entry.red) << "," << int(c.entry.green);
  }
}

TEST(Compositor, TextColourNumbersGiveTheKitsEightColours) {
  struct Case {
    int number;
    Rgb8 expected;
  };
  const Case cases[] = {
      {0, {0, 0, 0}},    {1, {0, 0, 255}},    {2, {0, 255, 0}},   {3, {0, 255, 255}},
      {4, {255, 0, 0}},  {5, {255, 0, 255}},  {6, {255, 255, 0}}, {7, {255, 255, 255}},
      {12, {255, 0, 0}}, {19, {0, 255, 255}}, {26, {0, 255, 0}},  {31, {255, 255, 255}},
  };
  for (const Case& c : cases) EXPECT_EQ(textRgb(c.number), c.expected) << c.number;
}

TEST(Compositor, BlankCellsShowTheGraphicsAndHiddenGraphicsShowBlack) {
  Screen screen = checkerScreen();
  RgbImage image = composeScreen(screen);
  for (const auto& [x, y] : std::vector<std::pair<int, int>>{
           {0, 0}, {1, 0}, {639, 399}, {320, 200}, {8, 17}, {638, 0}}) {
    EXPECT_EQ(image.at(x, y), checkerAt(x, y)) << x << "," << y;
  }
  screen.graphics.visible = false;
  image = composeScreen(screen);
  EXPECT_EQ(image.at(1, 0), (Rgb8{0, 0, 0}));
  EXPECT_EQ(image.at(639, 398), (Rgb8{0, 0, 0}));
}

TEST(Compositor, SingleByteCellsDrawStrokesInTheirColour) {
  struct Case {
    std::uint8_t byte;
    std::uint8_t colour;
    Rows strokes;
    Rgb8 ink;
    bool reverse;
    const char* what;
  };
  const Case cases[] = {
      {'A', 2, glyphHalf(U'A', false), {0, 255, 0}, false, "A in green"},
      {0x5C, 7, kYen, {255, 255, 255}, false, "5C as the yen sign"},
      {0xB1, 6, kKanaA, {255, 255, 0}, false, "half-width katakana"},
      {'A', 12, glyphHalf(U'A', false), {255, 0, 0}, true, "reverse red"},
      {'A', 19, glyphHalf(U'A', false), {0, 255, 255}, false, "blinking cyan, steady"},
      {0x5C, 28, kYen, {255, 0, 0}, true, "reverse blinking red"},
      {0x01, 7, kNoStrokes, {255, 255, 255}, false, "control byte"},
      {0x7F, 7, kNoStrokes, {255, 255, 255}, false, "DEL"},
      {0x1B, 15, kNoStrokes, {255, 255, 255}, true, "reverse control byte"},
      {' ', 13, kNoStrokes, {255, 0, 255}, true, "reverse blank"},
      {0x80, 7, kNoStrokes, {255, 255, 255}, false, "byte with no character"},
  };
  for (const Case& c : cases) {
    Screen screen = checkerScreen();
    screen.text.at(33, 7) = TextCell{c.byte, c.colour};
    const RgbImage image = composeScreen(screen);
    expectCell(image, 33, 7, c.strokes, c.ink, c.reverse, c.what);
    // The cells beside it are untouched blanks.
    expectCell(image, 32, 7, kNoStrokes, {}, false, std::string(c.what) + ", left neighbour");
    expectCell(image, 34, 7, kNoStrokes, {}, false, std::string(c.what) + ", right neighbour");
  }
  // The glyph of A really has strokes, so the cases above test something.
  EXPECT_NE(glyphHalf(U'A', false), kNoStrokes);
}

TEST(Compositor, FontTableHoldsUnifontGlyphsAsInTheirSource) {
  // From the hex source: U+3042 row 4 "1F80", row 9 "0A42"; U+0041 is 8 wide.
  const FontGlyph* a = findGlyph(U'\u3042');
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->width, 16);
  EXPECT_EQ(a->rows[4], 0x1F80);
  EXPECT_EQ(a->rows[9], 0x0A42);
  const FontGlyph* latin = findGlyph(U'A');
  ASSERT_NE(latin, nullptr);
  EXPECT_EQ(latin->width, 8);
  EXPECT_EQ(findGlyph(U'\uE000'), nullptr);  // user-defined characters have no glyph
}

TEST(Compositor, DoubleByteCharactersSpanTwoCellsEachInItsOwnColour) {
  Screen screen = checkerScreen();
  putBytes(screen, 10, 5, sjis("あ"), 7);
  screen.text.at(11, 5).colour = 4;
  putBytes(screen, 20, 5, sjis("あ"), 13);  // reverse magenta
  const RgbImage image = composeScreen(screen);
  expectCell(image, 10, 5, glyphHalf(U'\u3042', false), {255, 255, 255}, false, "left half");
  expectCell(image, 11, 5, glyphHalf(U'\u3042', true), {255, 0, 0}, false, "right half");
  expectCell(image, 20, 5, glyphHalf(U'\u3042', false), {255, 0, 255}, true, "reverse left");
  expectCell(image, 21, 5, glyphHalf(U'\u3042', true), {255, 0, 255}, true, "reverse right");
}

TEST(Compositor, NarrowGlyphsOfDoubleByteCodesSitInTheMiddle) {
  // 83 9F is GREEK CAPITAL ALPHA, 8 wide in Unifont: "0000000018242442427E424242420000",
  // moved right by four pixels across the two cells.
  Screen screen = checkerScreen();
  putBytes(screen, 40, 12, "\x83\x9F", 7);
  const RgbImage image = composeScreen(screen);
  const Rows source{0x00, 0x00, 0x00, 0x00, 0x18, 0x24, 0x24, 0x42,
                    0x42, 0x7E, 0x42, 0x42, 0x42, 0x42, 0x00, 0x00};
  Rows left{};
  Rows right{};
  for (std::size_t i = 0; i < 16; ++i) {
    left[i] = static_cast<std::uint8_t>(source[i] >> 4);
    right[i] = static_cast<std::uint8_t>((source[i] << 4) & 0xF0);
  }
  expectCell(image, 40, 12, left, {255, 255, 255}, false, "alpha, left");
  expectCell(image, 41, 12, right, {255, 255, 255}, false, "alpha, right");
}

TEST(Compositor, CutHalvesAndCodesWithoutGlyphs) {
  Screen screen = checkerScreen();
  const std::string kanji = sjis("漢");
  putBytes(screen, 80, 3, kanji.substr(0, 1), 7);       // lead byte at column 80
  putBytes(screen, 1, 4, kanji.substr(1, 1) + "A", 7);  // its trail byte, then A
  putBytes(screen, 5, 6, kanji.substr(0, 1) + "1", 7);  // lead byte, then no trail
  putBytes(screen, 10, 8, "\x85\x40", 7);               // no character in CP932
  putBytes(screen, 20, 8, "\xF0\x40", 7);               // user-defined, no glyph
  const RgbImage image = composeScreen(screen);
  expectCell(image, 80, 3, kNoStrokes, {}, false, "lead byte cut at column 80");
  expectCell(image, 5, 6, kNoStrokes, {}, false, "lead byte without its trail");
  expectCell(image, 6, 6, glyphHalf(U'1', false), {255, 255, 255}, false, "1 after it");
  expectCell(image, 2, 4, glyphHalf(U'A', false), {255, 255, 255}, false, "A after a trail");
  const Rows getaLeft = glyphHalf(U'\u3013', false);
  const Rows getaRight = glyphHalf(U'\u3013', true);
  ASSERT_NE(getaLeft, kNoStrokes);
  expectCell(image, 10, 8, getaLeft, {255, 255, 255}, false, "unmapped code, left");
  expectCell(image, 11, 8, getaRight, {255, 255, 255}, false, "unmapped code, right");
  expectCell(image, 20, 8, getaLeft, {255, 255, 255}, false, "user-defined, left");
  expectCell(image, 21, 8, getaRight, {255, 255, 255}, false, "user-defined, right");
}

TEST(Compositor, CursorIsABarOverTheBottomOfItsCellWhileShown) {
  Screen screen = checkerScreen();
  screen.text.cursorColumn = 3;
  screen.text.cursorRow = 2;
  screen.text.cursorVisible = true;
  RgbImage image = composeScreen(screen);
  for (int x = 16; x < 24; ++x) {
    for (int y = 16; y < 32; ++y) {
      const Rgb8 under = checkerAt(x, y);
      const Rgb8 inverted{static_cast<std::uint8_t>(255 - under.red),
                          static_cast<std::uint8_t>(255 - under.green),
                          static_cast<std::uint8_t>(255 - under.blue)};
      EXPECT_EQ(image.at(x, y), y >= 30 ? inverted : under) << x << "," << y;
    }
  }
  EXPECT_EQ(image.at(24, 31), checkerAt(24, 31));
  EXPECT_EQ(image.at(15, 31), checkerAt(15, 31));
  screen.text.cursorVisible = false;
  image = composeScreen(screen);
  EXPECT_EQ(image.at(16, 31), checkerAt(16, 31));
}

TEST(Compositor, EveryCharacterTheTextPlaneCanShowHasAGlyph) {
  std::vector<std::string> missing;
  TextPlane plane;
  for (unsigned b = 0x21; b <= 0xDF; ++b) {
    if (b >= 0x7F && b < 0xA1) continue;
    plane.at(1, 1) = TextCell{static_cast<std::uint8_t>(b), 7};
    const DisplayCell cell = displayRow(plane, 1)[0];
    if (findGlyph(cell.codePoint) == nullptr) missing.push_back(std::to_string(b));
  }
  for (unsigned lead = 0x81; lead <= 0xEF; ++lead) {
    if (!isLeadByte(static_cast<std::uint8_t>(lead))) continue;
    for (unsigned trail = 0x40; trail <= 0xFC; ++trail) {
      if (trail == 0x7F) continue;
      plane.putPair(1, 1, static_cast<std::uint8_t>(lead), static_cast<std::uint8_t>(trail), 7);
      const DisplayCell cell = displayRow(plane, 1)[0];
      if (cell.kind == CellKind::LeftHalf && findGlyph(cell.codePoint) == nullptr) {
        missing.push_back(std::to_string(lead) + "/" + std::to_string(trail));
      }
    }
  }
  // The IBM extension rows (FA-FC) are kanji as well.
  for (unsigned trail = 0x40; trail <= 0xFC; ++trail) {
    if (trail == 0x7F) continue;
    plane.putPair(1, 1, 0xFA, static_cast<std::uint8_t>(trail), 7);
    const DisplayCell cell = displayRow(plane, 1)[0];
    if (cell.codePoint != kUnmappedWide && findGlyph(cell.codePoint) == nullptr) {
      missing.push_back("FA/" + std::to_string(trail));
    }
  }
  EXPECT_TRUE(missing.empty()) << missing.size() << " without a glyph, first "
                               << (missing.empty() ? "" : missing.front());
}

}  // namespace
}  // namespace mibo
