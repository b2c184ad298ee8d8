// How the terminal presenter turns the two planes into terminal output: the look of
// every cell (glyph, colours, braille dots for graphics) and the bytes that draw it.
// Kept free of any real terminal so it can be checked byte for byte.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "platform/planes.h"

namespace mibo {

// A palette entry (0-15 per component) widened to 0-255.
Rgb8 widenRgb(Rgb4 colour);
// The fixed colour of a text colour number (n mod 8: 1 blue, 2 green, 4 red bits).
Rgb8 textColourRgb(int colourNumber);

// What an 8x16 block of the graphic plane looks like in one terminal cell.
struct GraphicCellLook {
  std::uint8_t background = 0;  // most common palette index
  std::uint8_t dotColour = 0;   // most common other index, when dots != 0
  std::uint8_t dots = 0;        // braille dot bits (U+2800 + dots)
};

// The look of the pixels under text cell (column, row), 1-based. Each of the 2x4 braille
// dots stands for a 4x4 pixel block and is set where that block holds any pixel not in
// the background colour. Ties for the most common colour go to the lower index.
GraphicCellLook lookOfGraphicCell(const GraphicPlane& graphics, int column, int row);

// The braille bit of the dot for block (x 0-1, y 0-3) of a cell.
std::uint8_t brailleBit(int x, int y);

// One terminal cell as it should appear.
struct TerminalCell {
  char32_t glyph = U' ';  // printable; U'\0' for the right half under a wide glyph
  bool wide = false;      // glyph covers this column and the next
  Rgb8 foreground{};
  Rgb8 background{};
  bool reverse = false;  // text in reverse video (colours above already swapped)
  bool blink = false;
  bool operator==(const TerminalCell&) const = default;
};

using TerminalFrame = std::array<TerminalCell, kTextColumns * kTextRows>;

// The look of every cell of the screen: text over the graphic plane.
TerminalFrame composeFrame(const Screen& screen);

// The cell at 1-based (column, row) of a frame.
const TerminalCell& frameCell(const TerminalFrame& frame, int column, int row);

// True for a code point that is safe to send as a glyph: no control character, no
// formatting or zero-width character, nothing a terminal could act on.
bool isSafeGlyph(char32_t codePoint);

enum class ColourDepth { None, Eight, Indexed256, Direct };

// Nearest entry of the 256-colour table's fixed part (16-255).
int nearest256(Rgb8 colour);
// Nearest of the eight ANSI colours (0 black, 1 red, 2 green, 3 yellow, 4 blue, ...).
int nearest8(Rgb8 colour);

// The terminal's control strings, from its terminfo entry (or fakes in tests).
class TerminalCodes {
 public:
  virtual ~TerminalCodes() = default;
  // Cursor to 0-based (row, column).
  virtual std::string moveTo(int row, int column) const = 0;
  // All attributes off, default colours.
  virtual std::string resetAttributes() const = 0;
  virtual std::string blink() const = 0;
  virtual std::string reverse() const = 0;
  // Indexed colours (ANSI 0-7 or 0-255).
  virtual std::string foreground(int index) const = 0;
  virtual std::string background(int index) const = 0;
  // Blank the whole terminal in default colours.
  virtual std::string clearScreen() const = 0;
};

class GlyphEncoder;

// Writes frames to a terminal, sending only what changed since the last frame.
class FrameWriter {
 public:
  // Glyphs go out as UTF-8, or through the encoder (kept by the caller) when one is given.
  explicit FrameWriter(ColourDepth depth, GlyphEncoder* encoder = nullptr)
      : depth_(depth), encoder_(encoder) {}
  // The bytes that make the terminal show the frame. Every glyph is preceded by an
  // explicit cursor move unless the previous glyph was plain ASCII on the same row, so a
  // terminal that measures a glyph differently never shifts the rest of the row.
  std::string render(const TerminalFrame& frame, const TerminalCodes& codes);
  // The next frame is drawn in full, on a cleared terminal.
  void invalidate() { hasPrevious_ = false; }

 private:
  struct Pen {
    Rgb8 foreground{};
    Rgb8 background{};
    bool reverse = false;
    bool blink = false;
    bool operator==(const Pen&) const = default;
  };
  // Sets attributes and colours for a cell when they differ from the current ones;
  // backgroundOnly when the cell is a plain blank.
  void applyPen(const Pen& pen, bool backgroundOnly, const TerminalCodes& codes, std::string& out);
  // One glyph at a 0-based position, two columns wide when wide is set.
  void putGlyph(int row, int column, char32_t glyph, bool wide, const Pen& pen,
                const TerminalCodes& codes, std::string& out);
  // The colour part of a pen at this writer's depth.
  std::string colourCodes(const Pen& pen, const TerminalCodes& codes) const;

  ColourDepth depth_;
  GlyphEncoder* encoder_ = nullptr;
  TerminalFrame previous_{};
  bool hasPrevious_ = false;
  Pen pen_{};
  bool penKnown_ = false;
  int cursorRow_ = -1;  // where the terminal cursor certainly is, -1 unknown
  int cursorColumn_ = -1;
};

}  // namespace mibo
