// Cell and pixel access for the two display planes.
#include "platform/planes.h"

#include <stdexcept>

#include "platform/sjis.h"

namespace mibo {

namespace {
// Index of a 1-based cell; throws on a position outside the grid.
std::size_t cellIndex(int column, int row) {
  if (column < 1 || column > kTextColumns || row < 1 || row > kTextRows) {
    throw std::out_of_range("text cell outside the screen");
  }
  // Row by row: (80, 25) gives 24 * 80 + 79 = 1999, the last of the 2000 cells.
  return static_cast<std::size_t>((row - 1) * kTextColumns + (column - 1));
}
}  // namespace

TextCell& TextPlane::at(int column, int row) {
  return cells[cellIndex(column, row)];
}

const TextCell& TextPlane::at(int column, int row) const {
  return cells[cellIndex(column, row)];
}

void TextPlane::put(int column, int row, std::uint8_t byte, std::uint8_t colour) {
  at(column, row) = TextCell{byte, colour, CellHalf::Single};
}

void TextPlane::putPair(int column, int row, std::uint8_t lead, std::uint8_t trail,
                        std::uint8_t colour) {
  at(column, row) = TextCell{lead, colour, CellHalf::Lead};
  int trailColumn = column + 1;
  int trailRow = row;
  if (trailColumn > kTextColumns) {
    trailColumn = 1;
    ++trailRow;
  }
  // A lead at (80, 3) has its trail at (1, 4). After (80, 25) there is no next cell, and without
  // this test at would throw with the lead already written.
  if (trailRow <= kTextRows) at(trailColumn, trailRow) = TextCell{trail, colour, CellHalf::Trail};
}

bool TextPlane::pairStartsAt(int column, int row) const {
  // Column 80 is refused too, since at would throw for column 81; a pair that putPair wrapped onto
  // the next row therefore never counts here.
  if (column < 1 || column >= kTextColumns || row < 1 || row > kTextRows) return false;
  const TextCell& lead = at(column, row);
  const TextCell& trail = at(column + 1, row);
  // putPair stores its bytes unchecked, so the marks alone do not prove a valid character.
  return lead.half == CellHalf::Lead && trail.half == CellHalf::Trail && isLeadByte(lead.byte) &&
         isTrailByte(trail.byte);
}

void TextPlane::clear(std::uint8_t colour) {
  for (auto& cell : cells) cell = TextCell{0x20, colour, CellHalf::Single};
}

std::string TextPlane::bytes(int row, int first, int last) const {
  std::string result;
  // A column outside the grid throws through at; first greater than last gives an empty string.
  for (int column = first; column <= last; ++column) {
    result.push_back(static_cast<char>(at(column, row).byte));
  }
  return result;
}

std::uint8_t GraphicPlane::get(int x, int y) const {
  if (x < 0 || x >= kGraphicWidth || y < 0 || y >= kGraphicHeight) return 0;
  return pixels[static_cast<std::size_t>(y * kGraphicWidth + x)];
}

void GraphicPlane::set(int x, int y, std::uint8_t index) {
  if (x < 0 || x >= kGraphicWidth || y < 0 || y >= kGraphicHeight) return;
  // Only the low four bits are kept: 0x12 is stored as 2, so the index fits the 16-entry palette.
  pixels[static_cast<std::size_t>(y * kGraphicWidth + x)] = index & 0x0F;
}

std::array<Rgb4, 16> GraphicPlane::defaultPalette() {
  // The PC-98's order (bit 0 blue, bit 1 red, bit 2 green): 0-7 at half strength,
  // 8 grey, 9-15 the same colours at full strength.
  std::array<Rgb4, 16> p{};
  for (int i = 0; i < 16; ++i) {
    const std::uint8_t on = i < 8 ? 7 : 15;
    const auto part = [i, on](int bit) {
      return static_cast<std::uint8_t>((i & bit) != 0 ? on : 0);
    };
    p[static_cast<std::size_t>(i)] = Rgb4{part(2), part(4), part(1)};
  }
  // Index 8 has none of the low three bits set, so the loop left it black like 0.
  p[8] = Rgb4{4, 4, 4};
  return p;
}

}  // namespace mibo
