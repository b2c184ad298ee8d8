// The codeset a terminal reads. Besides UTF-8 (and the C locale, taken as UTF-8), the
// screen can be shown in the Japanese codesets EUC-JP and Shift_JIS, which hold every
// character of its texts; a terminal in any other codeset cannot show them.
#pragma once

#include <iconv.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>

namespace mibo {

enum class CodesetFamily {
  Utf8,      // UTF-8, the C/POSIX locale, or nothing known
  EucJp,     // EUC-JP and its variants (eucJP-ms, ujis)
  ShiftJis,  // Shift_JIS, CP932 / Windows-31J
  Other      // cannot show the screen's texts
};

// The family of a codeset as the locale names it (case, '-' and '_' do not matter).
CodesetFamily codesetFamily(std::string_view codeset);

// The ASCII character that looks most like a braille cell of graphics dots (bits as
// U+2800 + dots): '|' for a column of dots, '-' '_' '.' '\'' for a row or two of them.
char asciiForDots(std::uint8_t dots);

// Turns the glyphs of a frame into the bytes of an EUC-JP or Shift_JIS terminal, each in
// the width the screen gives it: a one-column glyph as one column, a two-column glyph as
// two. What the codeset lacks shows as a stand-in: '?' in one column, 〓 in two, ASCII
// for graphics dots.
class GlyphEncoder {
 public:
  // codeset as the locale names it; family EucJp or ShiftJis.
  GlyphEncoder(const std::string& codeset, CodesetFamily family);
  ~GlyphEncoder();
  GlyphEncoder(const GlyphEncoder&) = delete;
  GlyphEncoder& operator=(const GlyphEncoder&) = delete;

  // False when no converter to the codeset is available.
  bool usable() const { return primary_ != kNone; }
  // The bytes that show one glyph (a printable code point).
  std::string encode(char32_t glyph, bool wide);

 private:
  static inline const iconv_t kNone = reinterpret_cast<iconv_t>(-1);
  // The glyph through one converter, when it comes out in the width wanted.
  bool convert(iconv_t cd, char32_t glyph, bool wide, std::string& bytes) const;
  // True when the codeset's bytes of one character take two columns.
  bool isWide(const std::string& bytes) const;

  CodesetFamily family_;
  iconv_t primary_ = kNone;    // Microsoft's variant of the codeset, when there is one
  iconv_t secondary_ = kNone;  // the locale's own
  std::unordered_map<std::uint32_t, std::string> cache_;
};

}  // namespace mibo
