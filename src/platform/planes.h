// The two display planes of the PC-98 screen: an 80x25 grid of Shift-JIS bytes with
// colour numbers, over a 640x400 plane of 16 palette indices. Logic writes here; only
// presenters turn the planes into something a person sees.
#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace mibo {

constexpr int kTextColumns = 80;
constexpr int kTextRows = 25;
constexpr int kGraphicWidth = 640;
constexpr int kGraphicHeight = 400;

// Which half of a double-byte character a cell was written as. The display pairs only
// two halves written together: once one is overwritten, the other is no character.
enum class CellHalf : std::uint8_t {
  Single,  // written as a character of its own
  Lead,    // first byte of a character whose trail was written with it
  Trail,   // second byte of such a character
};

// One text cell: a single byte of Shift-JIS (a double-byte character spans two cells),
// a text colour number 0-31 (n mod 8 the colour, 8 reverse, 16 blink) and the half of a
// double-byte character it was written as.
struct TextCell {
  std::uint8_t byte = 0x20;
  std::uint8_t colour = 7;
  CellHalf half = CellHalf::Single;
};

// One palette entry, each component 0-15.
struct Rgb4 {
  std::uint8_t red = 0;
  std::uint8_t green = 0;
  std::uint8_t blue = 0;
  bool operator==(const Rgb4&) const = default;
};

// A colour as a presenter shows it, each component 0-255.
struct Rgb8 {
  std::uint8_t red = 0;
  std::uint8_t green = 0;
  std::uint8_t blue = 0;
  bool operator==(const Rgb8&) const = default;
};

struct TextPlane {
  std::array<TextCell, kTextColumns * kTextRows> cells{};
  int cursorColumn = 1;  // 1-based
  int cursorRow = 1;     // 1-based
  bool cursorVisible = true;

  // Cell at 1-based (column, row); both must be in range. A cell assigned here is a
  // character of its own unless its half says otherwise.
  TextCell& at(int column, int row);
  const TextCell& at(int column, int row) const;
  // Writes a byte as a character of its own at 1-based (column, row), in range.
  void put(int column, int row, std::uint8_t byte, std::uint8_t colour);
  // Writes the two bytes of a double-byte character together: the lead at (column, row),
  // the trail in the next cell, which after column 80 is column 1 of the next row (and
  // nothing past row 25).
  void putPair(int column, int row, std::uint8_t lead, std::uint8_t trail, std::uint8_t colour);
  // True when the cell and the one right of it on the same row hold the two halves of one
  // double-byte character, written together and neither overwritten since.
  bool pairStartsAt(int column, int row) const;
  // Blanks every cell in the given colour (the cursor stays where it is).
  void clear(std::uint8_t colour = 7);
  // The raw bytes of columns first..last (1-based, inclusive) of a row.
  std::string bytes(int row, int first = 1, int last = kTextColumns) const;
};

struct GraphicPlane {
  std::array<std::uint8_t, kGraphicWidth * kGraphicHeight> pixels{};
  std::array<Rgb4, 16> palette = defaultPalette();
  bool visible = false;

  // Palette index at a pixel; out-of-range pixels read as 0.
  std::uint8_t get(int x, int y) const;
  // Sets a pixel; out-of-range pixels are ignored (clipping).
  void set(int x, int y, std::uint8_t index);
  // The PC-98's digital palette after reset.
  static std::array<Rgb4, 16> defaultPalette();
};

// Both planes together: what the PC-98 screen held.
struct Screen {
  TextPlane text;
  GraphicPlane graphics;
};

}  // namespace mibo
