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

// One text cell: a single byte of Shift-JIS (a double-byte character spans two cells)
// and a text colour number 0-31 (n mod 8 the colour, 8 reverse, 16 blink).
struct TextCell {
  std::uint8_t byte = 0x20;
  std::uint8_t colour = 7;
};

// One palette entry, each component 0-15.
struct Rgb4 {
  std::uint8_t red = 0;
  std::uint8_t green = 0;
  std::uint8_t blue = 0;
  bool operator==(const Rgb4&) const = default;
};

struct TextPlane {
  std::array<TextCell, kTextColumns * kTextRows> cells{};
  int cursorColumn = 1;  // 1-based
  int cursorRow = 1;     // 1-based
  bool cursorVisible = true;
  // Per row: column 1 holds the trail byte of a double-byte character whose lead byte
  // the kit wrote at column 80 of the row above. Both halves then show as blanks.
  std::array<bool, kTextRows> carriedTrail{};

  // Cell at 1-based (column, row); both must be in range.
  TextCell& at(int column, int row);
  const TextCell& at(int column, int row) const;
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
