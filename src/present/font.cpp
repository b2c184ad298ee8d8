// Look-up in the font table that the build generates from Unifont.
#include "present/font.h"

#include <algorithm>

namespace mibo {

namespace fontdata {
extern const FontGlyph kGlyphs[];
extern const std::size_t kGlyphCount;
}  // namespace fontdata

std::span<const FontGlyph> fontGlyphs() {
  return {fontdata::kGlyphs, fontdata::kGlyphCount};
}

const FontGlyph* findGlyph(char32_t codePoint) {
  // Keys are 16 bits, so without this test U+13042 would be cut to 0x3042 and find that
  // character's glyph.
  if (codePoint > 0xFFFF) return nullptr;
  const auto glyphs = fontGlyphs();
  const auto key = static_cast<std::uint16_t>(codePoint);
  const auto it = std::lower_bound(
      glyphs.begin(), glyphs.end(), key,
      [](const FontGlyph& glyph, std::uint16_t value) { return glyph.codePoint < value; });
  // lower_bound stops at the first entry not below the key, which for a missing character is a
  // later glyph or the end.
  if (it == glyphs.end() || it->codePoint != key) return nullptr;
  return &*it;
}

const char* fontCredit() {
  return "GNU Unifont (unifont_jp), GPL-2.0-or-later with the GNU font embedding exception / "
         "SIL OFL 1.1";
}

}  // namespace mibo
