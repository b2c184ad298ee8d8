// Composes the text plane over the graphic plane, cell by cell, as the PC-98's display
// hardware did: glyph strokes in the text colour, reverse cells filled with strokes
// left open, blank cells showing the graphics.
#include "present/compositor.h"

#include <cstddef>

#include "platform/display.h"
#include "present/font.h"

namespace mibo {

namespace {

constexpr int kCellWidth = 8;
constexpr int kCellHeight = 16;
// Shown for a double-byte character the font has no glyph for.
constexpr char32_t kMissingWide = U'\u3013';

// Byte offset of a pixel known to be inside the picture.
std::size_t offsetOf(int x, int y) {
  return (static_cast<std::size_t>(y) * RgbImage::kWidth + static_cast<std::size_t>(x)) * 3;
}

// True when (x, y) lies inside the picture.
bool inside(int x, int y) {
  return x >= 0 && x < RgbImage::kWidth && y >= 0 && y < RgbImage::kHeight;
}

// The eight strokes of one row of one cell, leftmost pixel in bit 7.
using CellBits = std::array<std::uint8_t, kCellHeight>;

// The strokes a display cell shows in its own column.
CellBits cellBits(const DisplayCell& cell, std::uint8_t rawByte) {
  CellBits bits{};
  if (cell.kind == CellKind::Blank) return bits;
  if (rawByte < 0x20 || rawByte == 0x7F) return bits;  // control bytes show as blanks
  const bool wide = cell.kind == CellKind::LeftHalf || cell.kind == CellKind::RightHalf;
  const FontGlyph* glyph = findGlyph(cell.codePoint);
  if (glyph == nullptr && wide) glyph = findGlyph(kMissingWide);
  if (glyph == nullptr) return bits;
  for (std::size_t row = 0; row < bits.size(); ++row) {
    std::uint16_t strokes = glyph->rows[row];
    // A narrow glyph standing for a double-byte character sits in the middle of its cells.
    if (wide && glyph->width == 8) strokes = static_cast<std::uint16_t>(strokes >> 4);
    const bool rightHalf = cell.kind == CellKind::RightHalf;
    bits[row] = static_cast<std::uint8_t>(rightHalf ? (strokes & 0xFF) : (strokes >> 8));
  }
  return bits;
}

// Draws the text cell at 1-based (column, row) over the graphics already in the picture.
void drawCell(RgbImage& image, const DisplayCell& cell, std::uint8_t rawByte, int column, int row) {
  const CellBits bits = cellBits(cell, rawByte);
  const Rgb8 ink = textRgb(cell.colour);
  const bool reverse = (cell.colour & 8) != 0;
  const int left = (column - 1) * kCellWidth;
  const int top = (row - 1) * kCellHeight;
  for (int dy = 0; dy < kCellHeight; ++dy) {
    const std::uint8_t strokes = bits[static_cast<std::size_t>(dy)];
    for (int dx = 0; dx < kCellWidth; ++dx) {
      const bool stroke = ((strokes >> (7 - dx)) & 1) != 0;
      // Reverse video paints the cell and leaves the strokes open to the graphics.
      if (stroke != reverse) image.set(left + dx, top + dy, ink);
    }
  }
}

// Inverts the bottom two pixel rows of the cursor's cell.
void drawCursor(RgbImage& image, const TextPlane& text) {
  if (text.cursorColumn < 1 || text.cursorColumn > kTextColumns || text.cursorRow < 1 ||
      text.cursorRow > kTextRows) {
    return;
  }
  const int left = (text.cursorColumn - 1) * kCellWidth;
  const int top = (text.cursorRow - 1) * kCellHeight;
  for (int dy = kCellHeight - 2; dy < kCellHeight; ++dy) {
    for (int dx = 0; dx < kCellWidth; ++dx) {
      const Rgb8 c = image.at(left + dx, top + dy);
      image.set(
          left + dx, top + dy,
          Rgb8{static_cast<std::uint8_t>(255 - c.red), static_cast<std::uint8_t>(255 - c.green),
               static_cast<std::uint8_t>(255 - c.blue)});
    }
  }
}

}  // namespace

Rgb8 RgbImage::at(int x, int y) const {
  if (!inside(x, y)) return {};
  const std::size_t i = offsetOf(x, y);
  return {pixels[i], pixels[i + 1], pixels[i + 2]};
}

void RgbImage::set(int x, int y, Rgb8 colour) {
  if (!inside(x, y)) return;
  const std::size_t i = offsetOf(x, y);
  pixels[i] = colour.red;
  pixels[i + 1] = colour.green;
  pixels[i + 2] = colour.blue;
}

Rgb8 paletteRgb(const Rgb4& entry) {
  const auto scale = [](std::uint8_t v) { return static_cast<std::uint8_t>((v & 0x0F) * 17); };
  return {scale(entry.red), scale(entry.green), scale(entry.blue)};
}

Rgb8 textRgb(int colourNumber) {
  // The kit's numbering: bit 0 blue, bit 1 green, bit 2 red.
  const unsigned n = static_cast<unsigned>(colourNumber) & 7U;
  const auto on = [n](unsigned bit) { return static_cast<std::uint8_t>((n & bit) ? 255 : 0); };
  return {on(4), on(2), on(1)};
}

RgbImage composeScreen(const Screen& screen) {
  RgbImage image;
  if (screen.graphics.visible) {
    std::array<Rgb8, 16> colours{};
    for (std::size_t i = 0; i < colours.size(); ++i) {
      colours[i] = paletteRgb(screen.graphics.palette[i]);
    }
    for (int y = 0; y < kGraphicHeight; ++y) {
      for (int x = 0; x < kGraphicWidth; ++x) {
        image.set(x, y, colours[screen.graphics.get(x, y) & 0x0F]);
      }
    }
  }
  for (int row = 1; row <= kTextRows; ++row) {
    const DisplayRow cells = displayRow(screen.text, row);
    for (int column = 1; column <= kTextColumns; ++column) {
      drawCell(image, cells[static_cast<std::size_t>(column - 1)], screen.text.at(column, row).byte,
               column, row);
    }
  }
  if (screen.text.cursorVisible) drawCursor(image, screen.text);
  return image;
}

}  // namespace mibo
