// How the cells of the text plane look to a person: which cells hold a single-byte
// glyph, which hold the two halves of a double-byte one, and which show as blank. Every
// presenter (terminal, window, picture, text dump) draws from this, so they all agree.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "platform/planes.h"

namespace mibo {

enum class CellKind : std::uint8_t {
  Blank,      // shows nothing: a space, a cut half of a double-byte character, a stray byte
  Single,     // a one-column glyph
  LeftHalf,   // first column of a two-column glyph (codePoint is the glyph)
  RightHalf,  // second column of that glyph (same codePoint); draw nothing more here
};

// Shown for control bytes (00-1F, 7F), which have no glyph of their own.
constexpr char32_t kControlPlaceholder = U'?';
// Shown (across two columns) for a well-formed double-byte code with no character, or
// with only a user-defined (private use) one.
constexpr char32_t kUnmappedWide = U'\u3013';

struct DisplayCell {
  CellKind kind = CellKind::Blank;
  char32_t codePoint = U' ';  // U' ' for Blank
  std::uint8_t colour = 7;    // the cell's own text colour number (0-31)
};

using DisplayRow = std::array<DisplayCell, kTextColumns>;

// The 80 columns of a 1-based row as shown. 0x5C shows as the yen sign, half-width kana
// as themselves, a double-byte character only where both halves were written together
// on this row (TextPlane::pairStartsAt); a half cut at column 80 or left behind when its
// partner was overwritten shows as a blank, whatever its byte. A row outside 1-25 comes
// back all blank.
DisplayRow displayRow(const TextPlane& plane, int row);

// The row as UTF-8 text of exactly 80 columns: each Single or Blank cell one character,
// each double-byte glyph once for its two columns.
std::string displayRowUtf8(const TextPlane& plane, int row);

// One code point as UTF-8.
std::string utf8Of(char32_t codePoint);

}  // namespace mibo
