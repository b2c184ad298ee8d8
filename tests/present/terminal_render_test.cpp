// Cell looks and frame output of the terminal presenter, checked through a small model
// of a terminal that may measure some glyphs differently than the PC-98 did.
#include "present/terminal_render.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/console_kit.h"
#include "platform/sjis.h"
#include "present/terminal_codeset.h"

namespace mibo {
namespace {

// Stand-ins for the terminal's control strings: readable tokens between the bytes FF
// and FE, which UTF-8 text never holds. Tests write them with braces, see tokens().
class FakeCodes : public TerminalCodes {
 public:
  std::string moveTo(int row, int column) const override {
    return wrap("M" + std::to_string(row) + "," + std::to_string(column));
  }
  std::string resetAttributes() const override { return wrap("R"); }
  std::string blink() const override { return wrap("B"); }
  std::string reverse() const override { return wrap("V"); }
  std::string foreground(int index) const override { return wrap("F" + std::to_string(index)); }
  std::string background(int index) const override { return wrap("G" + std::to_string(index)); }
  std::string clearScreen() const override { return wrap("C"); }

 private:
  // A token's bytes.
  static std::string wrap(const std::string& name) { return "\xFF" + name + "\xFE"; }
};

// Expected output written with braces for the token bytes.
std::string tokens(std::string text) {
  for (char& c : text) {
    if (c == '{') c = '\xFF';
    if (c == '}') c = '\xFE';
  }
  return text;
}

// How the modelled terminal measures glyphs.
enum class Widths {
  Narrow,     // ambiguous glyphs (arrows, shapes) one column, as most terminals
  Wide,       // ambiguous glyphs two columns, as East Asian settings
  OldNarrow,  // even ideographs one column, as a terminal with outdated tables
};

// One cell of the modelled terminal.
struct ModelCell {
  char32_t glyph = U' ';
  bool continuation = false;  // right half of the wide glyph to the left
  Rgb8 foreground{};
  Rgb8 background{};
  bool blink = false;
  bool reverse = false;
};

// A terminal just capable enough to replay the writer's output; anything else it meets
// (a control byte, an unknown sequence) fails the test.
class ModelTerminal {
 public:
  explicit ModelTerminal(Widths widths) : widths_(widths), cells_(80 * 25) {}

  // Replays bytes as the terminal would.
  void feed(const std::string& bytes) {
    std::size_t i = 0;
    while (i < bytes.size()) {
      const auto b = static_cast<unsigned char>(bytes[i]);
      if (b == 0xFF) {
        const std::size_t end = bytes.find('\xFE', i);
        ASSERT_NE(end, std::string::npos);
        token(bytes.substr(i + 1, end - i - 1));
        i = end + 1;
      } else if (b == 0x1B) {
        i = sgr(bytes, i);
      } else {
        ASSERT_GE(b, 0x20) << "control byte " << int(b) << " at " << i;
        ASSERT_NE(b, 0x7F);
        char32_t cp = 0;
        const std::size_t length = b < 0x80 ? 1 : b < 0xE0 ? 2 : b < 0xF0 ? 3 : 4;
        ASSERT_LE(i + length, bytes.size());
        cp = length == 1 ? char32_t{b} : static_cast<char32_t>(b & (0xFFU >> (length + 1)));
        for (std::size_t k = 1; k < length; ++k) {
          cp = (cp << 6) | (static_cast<unsigned char>(bytes[i + k]) & 0x3F);
        }
        ASSERT_FALSE(cp >= 0x80 && cp < 0xA0) << "C1 control";
        put(cp);
        i += length;
      }
    }
  }

  // The cell at 1-based (column, row).
  const ModelCell& at(int column, int row) const {
    return cells_.at(static_cast<std::size_t>((row - 1) * 80 + column - 1));
  }
  // The glyph shown starting at a 1-based column, '~' under the right half of a wide one.
  char32_t glyphAt(int column, int row) const {
    const ModelCell& c = at(column, row);
    return c.continuation ? U'~' : c.glyph;
  }
  // How many glyphs were written so far.
  int glyphCount() const { return glyphs_; }

 private:
  // The cell at 0-based (column, row).
  ModelCell& cell(int column0, int row0) {
    return cells_.at(static_cast<std::size_t>(row0 * 80 + column0));
  }

  // The columns this terminal gives a glyph.
  int width(char32_t cp) const {
    const bool ideograph = (cp >= 0x3000 && cp <= 0x9FFF) || (cp >= 0xFF01 && cp <= 0xFF60);
    const bool ambiguous = (cp >= 0x2190 && cp <= 0x21FF) || (cp >= 0x25A0 && cp <= 0x25FF) ||
                           (cp >= 0x0391 && cp <= 0x03C9);
    if (ideograph) return widths_ == Widths::OldNarrow ? 1 : 2;
    if (ambiguous) return widths_ == Widths::Wide ? 2 : 1;
    return 1;
  }

  // Writing over half of a wide glyph erases its other half.
  void unsplit(int column0) {
    if (column0 < 0 || column0 >= 80) return;
    if (cell(column0, row_).continuation && column0 > 0) {
      cell(column0 - 1, row_).glyph = U' ';
      cell(column0, row_).continuation = false;
    }
    if (column0 + 1 < 80 && cell(column0 + 1, row_).continuation) {
      cell(column0 + 1, row_).continuation = false;
      cell(column0 + 1, row_).glyph = U' ';
    }
  }

  // Writes a glyph at the cursor and moves the cursor by its width.
  void put(char32_t cp) {
    ++glyphs_;
    const int w = width(cp);
    ASSERT_GE(row_, 0);
    ASSERT_LT(column_ + w - 1, 80) << "glyph past the right edge";
    unsplit(column_);
    if (w == 2) unsplit(column_ + 1);
    ModelCell& c = cell(column_, row_);
    c = ModelCell{cp, false, fg_, bg_, blink_, reverse_};
    if (w == 2) {
      ModelCell& right = cell(column_ + 1, row_);
      right = c;
      right.continuation = true;
    }
    column_ += w;
  }

  // Acts on one of FakeCodes' tokens.
  void token(const std::string& t) {
    if (t[0] == 'M') {
      const std::size_t comma = t.find(',');
      row_ = std::stoi(t.substr(1, comma - 1));
      column_ = std::stoi(t.substr(comma + 1));
    } else if (t == "R") {
      blink_ = reverse_ = false;
      fg_ = Rgb8{1, 1, 1};  // "default": matches no real colour of a test
      bg_ = Rgb8{1, 1, 1};
    } else if (t == "B") {
      blink_ = true;
    } else if (t == "V") {
      reverse_ = true;
    } else if (t == "C") {
      for (auto& c : cells_) c = ModelCell{};
    } else if (t[0] != 'F' && t[0] != 'G') {  // indexed colours: checked on the output
      ADD_FAILURE() << "unknown token " << t;
    }
  }

  // A 24-bit SGR colour sequence; returns the index after it.
  std::size_t sgr(const std::string& bytes, std::size_t i) {
    const std::size_t end = bytes.find('m', i);
    EXPECT_NE(end, std::string::npos);
    if (end == std::string::npos) return bytes.size();
    const std::string body = bytes.substr(i, end - i);
    int kind = 0, r = 0, g = 0, b = 0;
    char tail = 0;
    const int n = std::sscanf(body.c_str(), "\x1b[%d;2;%d;%d;%d%c", &kind, &r, &g, &b, &tail);
    EXPECT_EQ(n, 4) << "unexpected sequence";
    const Rgb8 colour{static_cast<std::uint8_t>(r), static_cast<std::uint8_t>(g),
                      static_cast<std::uint8_t>(b)};
    if (kind == 38) {
      fg_ = colour;
    } else {
      EXPECT_EQ(kind, 48);
      bg_ = colour;
    }
    return end + 1;
  }

 private:
  Widths widths_;
  std::vector<ModelCell> cells_;
  int row_ = -1;
  int column_ = 0;
  Rgb8 fg_{}, bg_{};
  bool blink_ = false;
  bool reverse_ = false;
  int glyphs_ = 0;
};

// Writes UTF-8 text (converted to Shift-JIS) into the text plane at (column, row).
void put(Screen& screen, int column, int row, const char* utf8, int colour = 7) {
  PlaneKit kit(screen);
  kit.SetTextColour(colour);
  kit.Locate(row, column);
  kit.PutString(sjis(utf8).c_str());
}

// Fills a pixel rectangle of the graphic plane, corners inclusive.
void fill(Screen& screen, int x1, int y1, int x2, int y2, std::uint8_t index) {
  for (int y = y1; y <= y2; ++y) {
    for (int x = x1; x <= x2; ++x) screen.graphics.set(x, y, index);
  }
}

// ---- graphic cells -------------------------------------------------------------------

struct GraphicCase {
  const char* name;
  void (*paint)(Screen&);  // paints around text cell (3, 2): pixels x 16-23, y 16-31
  std::uint8_t background;
  std::uint8_t dotColour;
  std::uint8_t dots;
};

const GraphicCase kGraphicCases[] = {
    {"uniform colour, no dots", [](Screen& s) { fill(s, 16, 16, 23, 31, 3); }, 3, 0, 0x00},
    {"a one-pixel line across at y offset 5 lights the second row of dots",
     [](Screen& s) { fill(s, 16, 21, 23, 21, 9); }, 0, 9, 0x02 | 0x10},
    {"left half frame, tie goes to the lower index: left column of dots",
     [](Screen& s) { fill(s, 16, 16, 19, 31, 8); }, 0, 8, 0x01 | 0x02 | 0x04 | 0x40},
    {"one pixel in the bottom right corner lights dot 8",
     [](Screen& s) { s.graphics.set(23, 31, 10); }, 0, 10, 0x80},
    {"mostly frame with a background notch: dots where the minority is",
     [](Screen& s) {
       fill(s, 16, 16, 23, 31, 8);
       fill(s, 16, 16, 19, 19, 0);
     },
     8, 0, 0x01},
    {"two lines: the larger one gives the colour, both give dots",
     [](Screen& s) {
       fill(s, 16, 17, 23, 17, 9);   // 8 pixels, top block row
       fill(s, 20, 29, 23, 29, 10);  // 4 pixels, bottom right block
     },
     0, 9, 0x01 | 0x08 | 0x80},
    {"pixels of neighbouring cells do not count",
     [](Screen& s) {
       fill(s, 8, 16, 15, 31, 9);
       fill(s, 24, 16, 31, 31, 9);
       fill(s, 16, 32, 23, 47, 9);
     },
     0, 0, 0x00},
};

TEST(TerminalGraphicCell, MostCommonColourAndBrailleDots) {
  for (const GraphicCase& c : kGraphicCases) {
    SCOPED_TRACE(c.name);
    Screen screen;
    c.paint(screen);
    const GraphicCellLook look = lookOfGraphicCell(screen.graphics, 3, 2);
    EXPECT_EQ(look.background, c.background);
    EXPECT_EQ(look.dots, c.dots);
    if (c.dots != 0) {
      EXPECT_EQ(look.dotColour, c.dotColour);
    }
  }
}

// ---- composing the frame -------------------------------------------------------------

TEST(TerminalCompose, TextTakesItsColourOverTheGraphicsUnderIt) {
  Screen screen;
  screen.graphics.visible = true;
  screen.graphics.palette[0] = Rgb4{0, 0, 4};
  screen.graphics.palette[8] = Rgb4{8, 8, 8};
  fill(screen, 0, 0, 639, 15, 8);  // row 1 is frame
  put(screen, 6, 1, "A", 2);       // green
  put(screen, 7, 1, "B", 10);      // green, reverse
  put(screen, 8, 1, "C", 22);      // yellow, blink
  put(screen, 1, 2, "D", 7);       // over colour 0

  const TerminalFrame frame = composeFrame(screen);
  const Rgb8 green{0, 255, 0};
  const Rgb8 grey{136, 136, 136};
  const TerminalCell& a = frameCell(frame, 6, 1);
  EXPECT_EQ(a.glyph, U'A');
  EXPECT_EQ(a.foreground, green);
  EXPECT_EQ(a.background, grey);
  EXPECT_FALSE(a.reverse);
  const TerminalCell& b = frameCell(frame, 7, 1);
  EXPECT_EQ(b.foreground, grey);
  EXPECT_EQ(b.background, green);
  EXPECT_TRUE(b.reverse);
  const TerminalCell& c = frameCell(frame, 8, 1);
  EXPECT_EQ(c.foreground, (Rgb8{255, 255, 0}));
  EXPECT_TRUE(c.blink);
  const TerminalCell& d = frameCell(frame, 1, 2);
  EXPECT_EQ(d.foreground, (Rgb8{255, 255, 255}));
  EXPECT_EQ(d.background, (Rgb8{0, 0, 68}));
}

TEST(TerminalCompose, BlanksShowTheGraphicsAndReverseBlanksTheTextColour) {
  Screen screen;
  screen.graphics.visible = true;
  screen.graphics.palette[9] = Rgb4{15, 15, 0};
  fill(screen, 0, 21, 639, 21, 9);  // a line through row 2
  put(screen, 4, 2, " ", 12);       // a reverse red blank
  put(screen, 5, 2, "x", 7);        // text hides the line under it

  const TerminalFrame frame = composeFrame(screen);
  const TerminalCell& line = frameCell(frame, 3, 2);
  EXPECT_EQ(line.glyph, U'\u2812');  // dots 2 and 5
  EXPECT_EQ(line.foreground, (Rgb8{255, 255, 0}));
  EXPECT_EQ(line.background, (Rgb8{0, 0, 0}));
  const TerminalCell& bar = frameCell(frame, 4, 2);
  EXPECT_EQ(bar.glyph, U' ');
  EXPECT_EQ(bar.background, (Rgb8{255, 0, 0}));
  EXPECT_TRUE(bar.reverse);
  EXPECT_EQ(frameCell(frame, 5, 2).glyph, U'x');
  EXPECT_EQ(frameCell(frame, 3, 3).glyph, U' ');  // nothing drawn there

  screen.graphics.visible = false;  // hidden graphics: black, no dots
  const TerminalFrame hidden = composeFrame(screen);
  EXPECT_EQ(frameCell(hidden, 3, 2).glyph, U' ');
  EXPECT_EQ(frameCell(hidden, 3, 2).background, (Rgb8{0, 0, 0}));
}

TEST(TerminalCompose, DoubleByteGlyphsSpanTwoCellsAndOddBytesStaySafe) {
  Screen screen;
  put(screen, 5, 3, "漢", 3);
  screen.text.at(1, 4).byte = 0x1B;  // ESC from a file
  screen.text.at(2, 4).byte = 0x5C;
  screen.text.at(3, 4).byte = 0x7F;
  screen.text.at(80, 5).byte = 0x8A;  // lead byte cut at the row's end

  const TerminalFrame frame = composeFrame(screen);
  const TerminalCell& left = frameCell(frame, 5, 3);
  EXPECT_EQ(left.glyph, U'\u6F22');
  EXPECT_TRUE(left.wide);
  EXPECT_EQ(left.foreground, (Rgb8{0, 255, 255}));
  const TerminalCell& right = frameCell(frame, 6, 3);
  EXPECT_EQ(right.glyph, U'\0');
  EXPECT_EQ(right.background, left.background);
  EXPECT_EQ(frameCell(frame, 1, 4).glyph, U'?');
  EXPECT_EQ(frameCell(frame, 2, 4).glyph, U'\u00A5');
  EXPECT_EQ(frameCell(frame, 3, 4).glyph, U'?');
  EXPECT_EQ(frameCell(frame, 80, 5).glyph, U' ');
  EXPECT_FALSE(frameCell(frame, 80, 5).wide);
}

TEST(TerminalGlyphs, OnlyHarmlessCodePointsAreSafe) {
  const std::pair<char32_t, bool> cases[] = {
      {U'A', true},
      {U'\u00A5', true},
      {U'\u2847', true},
      {U'\u6F22', true},
      {U'\uFF5E', true},
      {U'\x1B', false},
      {U'\x00', false},
      {U'\x7F', false},
      {U'\u009B', false},
      {U'\u0085', false},
      {U'\u202E', false},
      {U'\u200B', false},
      {U'\u2066', false},
      {U'\uFEFF', false},
      {U'\u0301', false},
      {char32_t{0xD800}, false},
      {char32_t{0x110000}, false},
  };
  for (const auto& [cp, safe] : cases) {
    EXPECT_EQ(isSafeGlyph(cp), safe) << std::hex << static_cast<unsigned>(cp);
  }
}

// ---- colour reduction ----------------------------------------------------------------

TEST(TerminalColours, NearestOf256AndOf8) {
  struct Case {
    Rgb8 colour;
    int of256;
    int of8;
  };
  const Case cases[] = {
      {{0, 0, 0}, 16, 0},        {{255, 255, 255}, 231, 7}, {{255, 0, 0}, 196, 1},
      {{0, 0, 255}, 21, 4},      {{255, 255, 0}, 226, 3},   {{136, 136, 136}, 102, 7},
      {{119, 119, 119}, 243, 0}, {{0, 0, 68}, 17, 0},       {{238, 238, 238}, 255, 7},
      {{0, 255, 255}, 51, 6},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.colour.red) + "," + std::to_string(c.colour.green) + "," +
                 std::to_string(c.colour.blue));
    EXPECT_EQ(nearest256(c.colour), c.of256);
    EXPECT_EQ(nearest8(c.colour), c.of8);
  }
}

TEST(TerminalColours, TextColoursAndPaletteWidening) {
  const Rgb8 expected[8] = {{0, 0, 0},   {0, 0, 255},   {0, 255, 0},   {0, 255, 255},
                            {255, 0, 0}, {255, 0, 255}, {255, 255, 0}, {255, 255, 255}};
  for (int n = 0; n < 32; ++n) EXPECT_EQ(textColourRgb(n), expected[n % 8]) << n;
  EXPECT_EQ(widenRgb(Rgb4{15, 8, 0}), (Rgb8{255, 136, 0}));
}

// ---- frame output --------------------------------------------------------------------

// Row 1: A at 1, the arrow at 2-3, B at 4, the ideograph at 5-6, C at 7.
Screen mixedWidthScreen() {
  Screen screen;
  put(screen, 1, 1, "A→B漢C");
  return screen;
}

TEST(TerminalFrameWriter, EveryGlyphLandsOnItsColumnWhateverItsWidthInTheTerminal) {
  struct Case {
    Widths widths;
    char32_t column3;  // under the arrow's right half
    char32_t column6;  // under the ideograph's right half
  };
  const Case cases[] = {
      {Widths::Narrow, U' ', U'~'},
      {Widths::Wide, U'~', U'~'},
      {Widths::OldNarrow, U' ', U' '},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.widths));
    ModelTerminal terminal(c.widths);
    FrameWriter writer(ColourDepth::None);
    terminal.feed(writer.render(composeFrame(mixedWidthScreen()), FakeCodes{}));
    EXPECT_EQ(terminal.glyphAt(1, 1), U'A');
    EXPECT_EQ(terminal.glyphAt(2, 1), U'→');
    EXPECT_EQ(terminal.glyphAt(3, 1), c.column3);
    EXPECT_EQ(terminal.glyphAt(4, 1), U'B');
    EXPECT_EQ(terminal.glyphAt(5, 1), U'漢');
    EXPECT_EQ(terminal.glyphAt(6, 1), c.column6);
    EXPECT_EQ(terminal.glyphAt(7, 1), U'C');
    EXPECT_EQ(terminal.glyphAt(8, 1), U' ');
  }
}

TEST(TerminalFrameWriter, NonAsciiGlyphsArePositionedExplicitly) {
  Screen screen = mixedWidthScreen();
  put(screen, 1, 2, "\\x");  // the yen sign is narrow, but not ASCII
  FrameWriter writer(ColourDepth::None);
  const std::string out = writer.render(composeFrame(screen), FakeCodes{});
  // The arrow's right half is blanked first, then the arrow goes to its own column; B
  // after it is placed again rather than trusting the terminal's cursor.
  EXPECT_NE(out.find(tokens("{M0,2} {M0,1}\xE2\x86\x92{M0,3}B")), std::string::npos) << out;
  EXPECT_NE(out.find(tokens("{M0,5} {M0,4}\xE6\xBC\xA2{M0,6}C")), std::string::npos) << out;
  EXPECT_NE(out.find(tokens("{M1,0}\xC2\xA5{M1,1}x")), std::string::npos) << out;
}

TEST(TerminalFrameWriter, WithAnEncoderGlyphsGoOutInTheTerminalsCodeset) {
  Screen screen = mixedWidthScreen();
  put(screen, 1, 2, "\\ｱ");
  GlyphEncoder euc("EUC-JP", CodesetFamily::EucJp);
  ASSERT_TRUE(euc.usable());
  FrameWriter writer(ColourDepth::None, &euc);
  const std::string out = writer.render(composeFrame(screen), FakeCodes{});
  // → and 漢 in their JIS X 0208 codes, still placed as in UTF-8; the yen sign of 5C as
  // that byte, the half-width ｱ after SS2.
  EXPECT_NE(out.find(tokens("{M0,2} {M0,1}\xA2\xAA{M0,3}B")), std::string::npos) << out;
  EXPECT_NE(out.find(tokens("{M0,5} {M0,4}\xB4\xC1{M0,6}C")), std::string::npos) << out;
  EXPECT_NE(out.find(tokens("{M1,0}\\{M1,1}\x8E\xB1")), std::string::npos) << out;
  EXPECT_EQ(out.find("\xE2\x86\x92"), std::string::npos) << out;  // → in UTF-8
  EXPECT_EQ(out.find("\xE6\xBC\xA2"), std::string::npos) << out;  // 漢 in UTF-8
}

TEST(TerminalFrameWriter, SendsOnlyWhatChanged) {
  Screen screen = mixedWidthScreen();
  FakeCodes codes;
  FrameWriter writer(ColourDepth::Indexed256);
  ModelTerminal terminal(Widths::Narrow);
  terminal.feed(writer.render(composeFrame(screen), codes));
  EXPECT_EQ(writer.render(composeFrame(screen), codes), "");

  const int before = terminal.glyphCount();
  put(screen, 7, 1, "D");
  const std::string one = writer.render(composeFrame(screen), codes);
  terminal.feed(one);
  EXPECT_EQ(terminal.glyphCount() - before, 1);
  EXPECT_EQ(one.find(tokens("{C}")), std::string::npos);
  EXPECT_EQ(terminal.glyphAt(7, 1), U'D');
  EXPECT_EQ(terminal.glyphAt(5, 1), U'漢');

  // A wide glyph replaced by two narrow ones, and the other way round.
  put(screen, 5, 1, "XY");
  put(screen, 2, 1, "■");
  terminal.feed(writer.render(composeFrame(screen), codes));
  EXPECT_EQ(terminal.glyphAt(2, 1), U'■');
  EXPECT_EQ(terminal.glyphAt(3, 1), U' ');
  EXPECT_EQ(terminal.glyphAt(4, 1), U'B');
  EXPECT_EQ(terminal.glyphAt(5, 1), U'X');
  EXPECT_EQ(terminal.glyphAt(6, 1), U'Y');
  EXPECT_EQ(terminal.glyphAt(7, 1), U'D');

  writer.invalidate();
  EXPECT_EQ(writer.render(composeFrame(screen), codes).rfind(tokens("{R}{C}"), 0), 0U);
}

TEST(TerminalFrameWriter, NoByteOfTheTextPlaneReachesTheTerminalAsAControl) {
  Screen screen;
  for (int b = 0; b < 256; ++b) {
    screen.text.at(b % 80 + 1, b / 80 + 1).byte = static_cast<std::uint8_t>(b);
  }
  screen.text.at(1, 6).byte = 0x81;  // lead byte, then a control byte as its "trail"
  screen.text.at(2, 6).byte = 0x1B;
  ModelTerminal terminal(Widths::Narrow);
  FrameWriter writer(ColourDepth::Direct);
  // The model fails the test on any control byte or sequence that is not a colour.
  terminal.feed(writer.render(composeFrame(screen), FakeCodes{}));
  EXPECT_EQ(terminal.glyphAt(28, 1), U'?');       // 0x1B
  EXPECT_EQ(terminal.glyphAt(13, 2), U'\u00A5');  // 0x5C
  EXPECT_EQ(terminal.glyphAt(1, 6), U' ');
  EXPECT_EQ(terminal.glyphAt(2, 6), U'?');
}

TEST(TerminalFrameWriter, ColoursByDepth) {
  Screen screen;
  screen.graphics.visible = true;
  screen.graphics.palette[0] = Rgb4{14, 14, 14};
  put(screen, 1, 1, "A", 7);
  put(screen, 2, 1, "B", 10);
  put(screen, 3, 1, "C", 17);

  {
    SCOPED_TRACE("24-bit");
    ModelTerminal terminal(Widths::Narrow);
    FrameWriter writer(ColourDepth::Direct);
    terminal.feed(writer.render(composeFrame(screen), FakeCodes{}));
    EXPECT_EQ(terminal.at(1, 1).foreground, (Rgb8{255, 255, 255}));
    EXPECT_EQ(terminal.at(1, 1).background, (Rgb8{238, 238, 238}));
    EXPECT_EQ(terminal.at(2, 1).foreground, (Rgb8{238, 238, 238}));
    EXPECT_EQ(terminal.at(2, 1).background, (Rgb8{0, 255, 0}));
    EXPECT_TRUE(terminal.at(3, 1).blink);
    EXPECT_FALSE(terminal.at(3, 1).reverse);
  }
  {
    SCOPED_TRACE("256 colours: white on light grey stays two colours");
    FrameWriter writer(ColourDepth::Indexed256);
    const std::string out = writer.render(composeFrame(screen), FakeCodes{});
    EXPECT_NE(out.find(tokens("{F231}{G255}A")), std::string::npos) << out;
    EXPECT_NE(out.find(tokens("{F255}{G46}B")), std::string::npos) << out;
    EXPECT_NE(out.find(tokens("{R}{B}{F21}{G255}C")), std::string::npos) << out;
  }
  {
    SCOPED_TRACE("8 colours: both would be white, so the text turns black");
    FrameWriter writer(ColourDepth::Eight);
    const std::string out = writer.render(composeFrame(screen), FakeCodes{});
    EXPECT_NE(out.find(tokens("{F0}{G7}A")), std::string::npos) << out;
    EXPECT_NE(out.find(tokens("{F7}{G2}B")), std::string::npos) << out;
  }
  {
    SCOPED_TRACE("no colours: reverse video by attribute");
    ModelTerminal terminal(Widths::Narrow);
    FrameWriter writer(ColourDepth::None);
    const std::string out = writer.render(composeFrame(screen), FakeCodes{});
    EXPECT_EQ(out.find(tokens("{F")), std::string::npos);
    terminal.feed(out);
    EXPECT_FALSE(terminal.at(1, 1).reverse);
    EXPECT_TRUE(terminal.at(2, 1).reverse);
    EXPECT_TRUE(terminal.at(3, 1).blink);
  }
}

}  // namespace
}  // namespace mibo
