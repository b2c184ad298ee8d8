// The compiled-in screen font: GNU Unifont's Japanese glyphs (8x16 half-width, 16x16
// full-width, the PC-98's own cell sizes) for every character the text plane can show.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace mibo {

// One glyph: 16 rows, the leftmost pixel in bit 15; an 8-wide glyph uses bits 15-8.
struct FontGlyph {
  std::uint16_t codePoint;
  std::uint8_t width;  // 8 or 16
  std::uint16_t rows[16];
};

// The glyph of a code point, or nullptr when the font has none.
const FontGlyph* findGlyph(char32_t codePoint);
// Every glyph, sorted by code point.
std::span<const FontGlyph> fontGlyphs();
// The font's name and licence, for --version and the README.
const char* fontCredit();

}  // namespace mibo
