// Cell looks and frame output for the terminal presenter.
#include "present/terminal_render.h"

#include <cstddef>

#include "platform/display.h"
#include "present/terminal_codeset.h"

namespace mibo {

namespace {

// A cell of 8 by 16 dots splits into 2 by 4 blocks of 4 by 4 dots, one block for each dot of a
// braille character. The three sizes must keep that ratio, since brailleBit knows no positions
// beyond 2 by 4.
constexpr int kCellWidth = 8;
constexpr int kCellHeight = 16;
constexpr int kBlockSize = 4;
constexpr char32_t kBrailleBase = U'\u2800';

// Index of a 1-based cell in a frame; the caller keeps it in range.
std::size_t frameIndex(int column, int row) {
  // Cells lie row after row, so column 3 of row 2 is at kTextColumns + 2.
  return static_cast<std::size_t>((row - 1) * kTextColumns + (column - 1));
}

// Squared distance of two colours.
int distance(Rgb8 a, Rgb8 b) {
  // The differences are taken as int, so they may be negative; the largest result, 3 * 255 * 255 =
  // 195075, still fits.
  const int dr = a.red - b.red;
  const int dg = a.green - b.green;
  const int db = a.blue - b.blue;
  return dr * dr + dg * dg + db * db;
}

// The six component levels of the 256-colour cube.
constexpr std::array<int, 6> kCubeLevels = {0, 95, 135, 175, 215, 255};

// Index of the cube level nearest to a component.
int nearestCubeLevel(int value) {
  int best = 0;
  for (int i = 1; i < 6; ++i) {
    const int here = value - kCubeLevels[static_cast<std::size_t>(i)];
    const int there = value - kCubeLevels[static_cast<std::size_t>(best)];
    // On a tie the lower level stays: 115 is 20 away from both 95 and 135 and gives 95.
    if (here * here < there * there) best = i;
  }
  return best;
}

// The nominal colour of an entry of the 256-colour table (16-255).
Rgb8 rgbOf256(int index) {
  // Entries from 232 up are greys, from 8 to 238 in steps of 10. The others are base-6 digits
  // above 16: 110 leaves 94, which is 2, 3, 4 and so the levels 135, 175, 215.
  if (index >= 232) {
    const auto v = static_cast<std::uint8_t>(8 + 10 * (index - 232));
    return {v, v, v};
  }
  const int cube = index - 16;
  const auto level = [](int i) {
    return static_cast<std::uint8_t>(kCubeLevels[static_cast<std::size_t>(i)]);
  };
  return {level(cube / 36), level((cube / 6) % 6), level(cube % 6)};
}

// The nominal colour of an ANSI colour 0-7.
Rgb8 rgbOf8(int index) {
  const auto on = [index](int bit) { return static_cast<std::uint8_t>((index & bit) ? 255 : 0); };
  return {on(1), on(2), on(4)};
}

// True when a colour reads as light, so dark text shows on it.
bool isLight(Rgb8 c) {
  // The weights add up to 1000, so the limit is half of the brightest sum, 255000.
  return 299 * c.red + 587 * c.green + 114 * c.blue > 127500;
}

// Appends a code point as UTF-8.
void appendUtf8(char32_t codePoint, std::string& out) {
  out += utf8Of(codePoint);
}

// An SGR colour in 24-bit form; kind 38 foreground, 48 background.
std::string directColour(int kind, Rgb8 c) {
  return "\x1b[" + std::to_string(kind) + ";2;" + std::to_string(c.red) + ";" +
         std::to_string(c.green) + ";" + std::to_string(c.blue) + "m";
}

}  // namespace

Rgb8 widenRgb(Rgb4 colour) {
  const auto widen = [](std::uint8_t v) {
    // Multiplying by 17 spreads 0-15 over exactly 0-255. Without the cap, 16 would give 272 and
    // wrap round to 16 in eight bits.
    return static_cast<std::uint8_t>((v > 15 ? 15 : v) * 17);
  };
  return {widen(colour.red), widen(colour.green), widen(colour.blue)};
}

Rgb8 textColourRgb(int colourNumber) {
  // The remainder drops the reverse (8) and blink (16) bits that composeFrame passes along, so 23
  // becomes 7. Adding 8 before the second remainder brings negative numbers into range too: -1
  // becomes 7.
  const int n = ((colourNumber % 8) + 8) % 8;
  const auto on = [n](int bit) { return static_cast<std::uint8_t>((n & bit) ? 255 : 0); };
  return {on(4), on(2), on(1)};
}

std::uint8_t brailleBit(int x, int y) {
  // Indexed by column, then row. The bottom row breaks the sequence because braille numbers its
  // dots 7 and 8 after the upper six.
  static constexpr std::uint8_t kBits[2][4] = {{0x01, 0x02, 0x04, 0x40}, {0x08, 0x10, 0x20, 0x80}};
  if (x < 0 || x > 1 || y < 0 || y > 3) return 0;
  return kBits[x][y];
}

// Reduces the 128 dots of a cell to two colours and a braille pattern: the commonest colour
// becomes the background, the next commonest the dot colour.
GraphicCellLook lookOfGraphicCell(const GraphicPlane& graphics, int column, int row) {
  const int left = (column - 1) * kCellWidth;
  const int top = (row - 1) * kCellHeight;
  std::array<int, 16> counts{};
  for (int y = top; y < top + kCellHeight; ++y) {
    for (int x = left; x < left + kCellWidth; ++x) ++counts[graphics.get(x, y) & 0x0F];
  }
  GraphicCellLook look;
  for (std::size_t i = 1; i < counts.size(); ++i) {
    if (counts[i] > counts[look.background]) look.background = static_cast<std::uint8_t>(i);
  }
  int bestOther = 0;
  for (std::size_t i = 0; i < counts.size(); ++i) {
    if (i == look.background) continue;
    // The strict comparison keeps the lower colour number when two are equally common.
    if (counts[i] > bestOther) {
      bestOther = counts[i];
      look.dotColour = static_cast<std::uint8_t>(i);
    }
  }
  // A cell of a single colour needs no pattern and is shown as a blank on its background.
  if (bestOther == 0) return look;
  for (int by = 0; by < kCellHeight / kBlockSize; ++by) {
    for (int bx = 0; bx < kCellWidth / kBlockSize; ++bx) {
      bool marked = false;
      for (int y = 0; y < kBlockSize && !marked; ++y) {
        for (int x = 0; x < kBlockSize && !marked; ++x) {
          const int px = left + bx * kBlockSize + x;
          const int py = top + by * kBlockSize + y;
          // One dot off the background is enough to mark the block, so thin lines survive the
          // reduction. Dots of a third colour count as well and appear in dotColour.
          marked = graphics.get(px, py) != look.background;
        }
      }
      if (marked) look.dots = static_cast<std::uint8_t>(look.dots | brailleBit(bx, by));
    }
  }
  return look;
}

bool isSafeGlyph(char32_t codePoint) {
  // Control characters could be acted on by the terminal, and characters without a width of their
  // own would put the cells after them out of step with the frame. composeFrame and putGlyph show
  // a question mark instead.
  const auto cp = static_cast<std::uint32_t>(codePoint);
  if (cp < 0x20 || (cp >= 0x7F && cp < 0xA0)) return false;  // C0, DEL, C1
  if (cp == 0xAD) return false;                              // soft hyphen
  if (cp >= 0x300 && cp < 0x370) return false;               // combining marks
  if (cp >= 0x200B && cp <= 0x200F) return false;            // zero width, direction marks
  if (cp >= 0x2028 && cp <= 0x202E) return false;            // separators, embeddings
  if (cp >= 0x2060 && cp <= 0x206F) return false;            // invisible operators, isolates
  if (cp >= 0xD800 && cp <= 0xDFFF) return false;            // surrogates
  if (cp >= 0xFE00 && cp <= 0xFE0F) return false;            // variation selectors
  if (cp == 0xFEFF || (cp >= 0xFFF9 && cp <= 0xFFFB)) return false;
  return cp <= 0x10FFFF;
}

const TerminalCell& frameCell(const TerminalFrame& frame, int column, int row) {
  // The column is not checked against its row: column kTextColumns + 1 of row 1 would name the
  // first cell of row 2.
  return frame.at(frameIndex(column, row));
}

TerminalFrame composeFrame(const Screen& screen) {
  TerminalFrame frame{};
  const GraphicPlane& graphics = screen.graphics;
  for (int row = 1; row <= kTextRows; ++row) {
    const DisplayRow cells = displayRow(screen.text, row);
    for (int column = 1; column <= kTextColumns; ++column) {
      const DisplayCell& shown = cells[static_cast<std::size_t>(column - 1)];
      TerminalCell& out = frame[frameIndex(column, row)];
      // A right half whose left neighbour is not wide falls through and is treated like a blank.
      // The column test must come first, as column 1 has no neighbour in its row.
      if (shown.kind == CellKind::RightHalf && column > 1 &&
          frame[frameIndex(column - 1, row)].wide) {
        continue;  // already filled in with its left half
      }
      GraphicCellLook look;
      Rgb8 under{};
      if (graphics.visible) {
        look = lookOfGraphicCell(graphics, column, row);
        under = widenRgb(graphics.palette[look.background & 0x0F]);
      }
      const Rgb8 ink = textColourRgb(shown.colour);
      const bool reverse = (shown.colour & 8) != 0;
      const bool blink = (shown.colour & 16) != 0;
      const bool glyph = shown.kind == CellKind::Single || shown.kind == CellKind::LeftHalf;
      // A reversed blank is a solid block of the text colour, so it is drawn as text and hides the
      // graphics pattern.
      if (glyph || reverse) {
        out.glyph = glyph ? shown.codePoint : U' ';
        if (!isSafeGlyph(out.glyph)) out.glyph = U'?';
        // A left half in the last column stays narrow, because its right half would fall into the
        // next row.
        out.wide = shown.kind == CellKind::LeftHalf && column < kTextColumns;
        // Reverse is already carried out by swapping the colours here. The flag is kept for
        // terminals without colours, where applyPen sends the attribute instead.
        out.foreground = reverse ? under : ink;
        out.background = reverse ? ink : under;
        out.reverse = reverse;
        out.blink = blink;
        if (out.wide) {
          TerminalCell& right = frame[frameIndex(column + 1, row)];
          right = out;
          // The zero glyph tells render to skip this cell, while the copied colours still take
          // part in its comparison with the previous frame.
          right.glyph = U'\0';
          right.wide = false;
        }
        continue;
      }
      // A blank that lets the graphics show through.
      out.background = under;
      if (look.dots != 0) {
        // The dot bits are the offset within the braille block, so dots 0x81 give U+2881.
        out.glyph = static_cast<char32_t>(kBrailleBase + look.dots);
        out.foreground = widenRgb(graphics.palette[look.dotColour & 0x0F]);
      } else {
        out.glyph = U' ';
        out.foreground = under;
      }
    }
  }
  return frame;
}

int nearest256(Rgb8 colour) {
  const int r = nearestCubeLevel(colour.red);
  const int g = nearestCubeLevel(colour.green);
  const int b = nearestCubeLevel(colour.blue);
  const int cube = 16 + 36 * r + 6 * g + b;
  // Adding 5 rounds to the nearest grey step. For 128, 128, 128 this is 125 / 10 = 12, whose grey
  // is exactly 128, so entry 244 beats the cube's 135. An average of 255 gives 25 and is cut to
  // 23.
  int grey = ((colour.red + colour.green + colour.blue) / 3 - 8 + 5) / 10;
  if (grey < 0) grey = 0;
  if (grey > 23) grey = 23;
  const int greyIndex = 232 + grey;
  return distance(colour, rgbOf256(greyIndex)) < distance(colour, rgbOf256(cube)) ? greyIndex
                                                                                  : cube;
}

int nearest8(Rgb8 colour) {
  int best = 0;
  for (int i = 1; i < 8; ++i) {
    // Ties keep the lower number. A grey of 127 becomes 0 and one of 128 becomes 7.
    if (distance(colour, rgbOf8(i)) < distance(colour, rgbOf8(best))) best = i;
  }
  return best;
}

std::string FrameWriter::colourCodes(const Pen& pen, const TerminalCodes& codes) const {
  switch (depth_) {
    case ColourDepth::Direct:
      return directColour(38, pen.foreground) + directColour(48, pen.background);
    case ColourDepth::Indexed256:
    case ColourDepth::Eight: {
      const bool full = depth_ == ColourDepth::Indexed256;
      int fg = full ? nearest256(pen.foreground) : nearest8(pen.foreground);
      const int bg = full ? nearest256(pen.background) : nearest8(pen.background);
      if (fg == bg && !(pen.foreground == pen.background)) {
        // Two colours that differ must not vanish into one.
        const bool light = isLight(full ? rgbOf256(bg) : rgbOf8(bg));
        // The replacement is the black or white end of the table in use, whichever stands out from
        // the background: 16 or 231 with 256 colours, 0 or 7 with eight.
        fg = light ? (full ? 16 : 0) : (full ? 231 : 7);
      }
      return codes.foreground(fg) + codes.background(bg);
    }
    case ColourDepth::None:
      break;
  }
  return {};
}

void FrameWriter::applyPen(const Pen& pen, bool backgroundOnly, const TerminalCodes& codes,
                           std::string& out) {
  if (penKnown_ && pen == pen_) return;
  // A plain blank shows only its background, whatever the foreground.
  if (penKnown_ && backgroundOnly && !pen_.blink && !pen_.reverse &&
      pen_.background == pen.background) {
    // pen_ is left alone, since it must describe what the terminal was last sent, not what this
    // blank asked for.
    return;
  }
  // The reset is how blink and reverse are turned off. It drops the colours as well, so everything
  // the pen needs is sent again after it.
  out += codes.resetAttributes();
  if (pen.blink) out += codes.blink();
  // With colours the swap is already in the pen, and sending reverse too would undo it.
  if (pen.reverse && depth_ == ColourDepth::None) out += codes.reverse();
  out += colourCodes(pen, codes);
  pen_ = pen;
  penKnown_ = true;
}

void FrameWriter::putGlyph(int row, int column, char32_t glyph, bool wide, const Pen& pen,
                           const TerminalCodes& codes, std::string& out) {
  // Positions are 0-based here, unlike the frame's. The move is left out when the previous glyph
  // already brought the cursor to this place.
  if (row != cursorRow_ || column != cursorColumn_) out += codes.moveTo(row, column);
  if (!isSafeGlyph(glyph)) glyph = U'?';
  applyPen(pen, glyph == U' ' && !pen.blink && !pen.reverse, codes, out);
  if (encoder_ != nullptr) {
    out += encoder_->encode(glyph, wide);
  } else {
    appendUtf8(glyph, out);
  }
  // Only a plain ASCII glyph before the last column moves the cursor predictably.
  if (glyph < 0x80 && column + 1 < kTextColumns) {
    cursorRow_ = row;
    cursorColumn_ = column + 1;
  } else {
    // No real position equals -1, so the next glyph is sure to send a move.
    cursorRow_ = -1;
    cursorColumn_ = -1;
  }
}

std::string FrameWriter::render(const TerminalFrame& frame, const TerminalCodes& codes) {
  std::string out;
  const bool full = !hasPrevious_;
  if (full) {
    out += codes.resetAttributes();
    out += codes.clearScreen();
    // The reset has put the terminal's colours back to its own, so the first glyph must send its
    // pen whatever pen_ holds.
    penKnown_ = false;
  }
  // The presenter moves the cursor after each frame, so its place is unknown at the start. The pen
  // does carry over between frames, so other output that changes attributes must be followed by a
  // full frame.
  cursorRow_ = -1;
  cursorColumn_ = -1;
  for (int row = 1; row <= kTextRows; ++row) {
    for (int column = 1; column <= kTextColumns; ++column) {
      const TerminalCell& cell = frame[frameIndex(column, row)];
      if (cell.glyph == U'\0') continue;  // drawn with its wide left half
      bool changed = full || !(cell == previous_[frameIndex(column, row)]);
      if (cell.wide && column < kTextColumns) {
        // Both halves are compared, so a wide glyph is redrawn whole even if only its right cell
        // differs.
        changed = changed ||
                  !(frame[frameIndex(column + 1, row)] == previous_[frameIndex(column + 1, row)]);
      }
      if (!changed) continue;
      const Pen pen{cell.foreground, cell.background, cell.reverse, cell.blink};
      if (cell.wide && column < kTextColumns) {
        // Blank the right half first: a terminal that draws the glyph narrow leaves the
        // blank, one that draws it wide covers it.
        putGlyph(row - 1, column, U' ', false, pen, codes, out);
      }
      // After the blank, this steps back to the left half, which takes a cursor move.
      putGlyph(row - 1, column - 1, cell.glyph, cell.wide, pen, codes, out);
    }
  }
  // From here on the frame counts as being on the screen, so the returned bytes must be sent in
  // full before the next call, or later differences would be wrong.
  previous_ = frame;
  hasPrevious_ = true;
  return out;
}

}  // namespace mibo
