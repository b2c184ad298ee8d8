// Glyphs for EUC-JP and Shift_JIS terminals, converted one by one and kept.
#include "present/terminal_codeset.h"

#include <cctype>
#include <cerrno>
#include <utility>

#include "platform/display.h"

namespace mibo {

namespace {

constexpr char32_t kBrailleBase = U'\u2800';

// Upper case without '-' and '_': EUC-JP, eucJP and euc_jp are one name.
std::string normalised(std::string_view codeset) {
  std::string name;
  for (const char c : codeset) {
    if (c == '-' || c == '_') continue;
    name.push_back(static_cast<char>(std::toupper(static_cast<unsigned char>(c))));
  }
  return name;
}

// A converter from UTF-32 (little-endian, as convert packs it) to a codeset, or kNone.
iconv_t openTo(const char* codeset) {
  return ::iconv_open(codeset, "UTF-32LE");
}

}  // namespace

CodesetFamily codesetFamily(std::string_view codeset) {
  const std::string name = normalised(codeset);
  // The C locale's codeset goes by these names; it counts as UTF-8.
  if (name.empty() || name == "UTF8" || name == "ANSIX3.41968" || name == "ASCII" ||
      name == "USASCII" || name == "646") {
    return CodesetFamily::Utf8;
  }
  if (name.rfind("EUCJP", 0) == 0 || name == "UJIS") return CodesetFamily::EucJp;
  if (name == "SJIS" || name == "SHIFTJIS" || name == "CP932" || name == "WINDOWS31J" ||
      name == "MSKANJI" || name == "PCK") {
    return CodesetFamily::ShiftJis;
  }
  return CodesetFamily::Other;
}

char asciiForDots(std::uint8_t dots) {
  // Dot bits by row (0 top) for the left and right columns.
  static constexpr std::uint8_t kRow[4] = {0x01 | 0x08, 0x02 | 0x10, 0x04 | 0x20, 0x40 | 0x80};
  static constexpr std::uint8_t kLeft = 0x01 | 0x02 | 0x04 | 0x40;
  static constexpr std::uint8_t kRight = 0x08 | 0x10 | 0x20 | 0x80;
  if (dots == 0) return ' ';
  int first = -1;
  int last = -1;
  for (int row = 0; row < 4; ++row) {
    if ((dots & kRow[row]) == 0) continue;
    if (first < 0) first = row;
    last = row;
  }
  const bool oneColumn = (dots & kLeft) == 0 || (dots & kRight) == 0;
  if (oneColumn && last - first >= 2) return '|';
  if (first == 3) return '_';
  if (first >= 1 && last <= 2) return '-';
  if (first >= 2) return '.';
  if (last <= 1) return '\'';
  return ':';
}

GlyphEncoder::GlyphEncoder(const std::string& codeset, CodesetFamily family) : family_(family) {
  const bool euc = family == CodesetFamily::EucJp;
  // The screen's characters come from CP932, so Microsoft's mapping gives each back its
  // own JIS code (CP932's ～ is JIS 2141, which plain EUC-JP would make a JIS X 0212
  // tilde); the locale's own converter covers what that one lacks.
  primary_ = openTo(euc ? "EUC-JP-MS" : "CP932");
  secondary_ = openTo(codeset.c_str());
  if (secondary_ == kNone) secondary_ = openTo(euc ? "EUC-JP" : "SHIFT_JIS");
  if (primary_ == kNone) std::swap(primary_, secondary_);
}

GlyphEncoder::~GlyphEncoder() {
  if (primary_ != kNone) ::iconv_close(primary_);
  if (secondary_ != kNone) ::iconv_close(secondary_);
}

bool GlyphEncoder::isWide(const std::string& bytes) const {
  if (bytes.size() == 1) return false;
  // EUC-JP's half-width kana are SS2 (8E) and one byte.
  return !(family_ == CodesetFamily::EucJp && bytes.size() == 2 &&
           static_cast<unsigned char>(bytes[0]) == 0x8E);
}

bool GlyphEncoder::convert(iconv_t cd, char32_t glyph, bool wide, std::string& bytes) const {
  if (cd == kNone) return false;
  const auto cp = static_cast<std::uint32_t>(glyph);
  char in[4] = {static_cast<char>(cp & 0xFF), static_cast<char>((cp >> 8) & 0xFF),
                static_cast<char>((cp >> 16) & 0xFF), static_cast<char>((cp >> 24) & 0xFF)};
  char out[16];
  char* inAt = in;
  char* outAt = out;
  std::size_t inLeft = sizeof in;
  std::size_t outLeft = sizeof out;
  ::iconv(cd, nullptr, nullptr, nullptr, nullptr);
  const std::size_t rc = ::iconv(cd, &inAt, &inLeft, &outAt, &outLeft);
  if (rc == static_cast<std::size_t>(-1) || inLeft != 0) return false;
  bytes.assign(out, sizeof out - outLeft);
  return !bytes.empty() && isWide(bytes) == wide;
}

std::string GlyphEncoder::encode(char32_t glyph, bool wide) {
  // ASCII goes as it is: these terminals read 00-7F as ASCII (or JIS-Roman).
  if (glyph < 0x80) return std::string(1, static_cast<char>(glyph));
  if (glyph >= kBrailleBase && glyph < kBrailleBase + 0x100) {
    return std::string(1, asciiForDots(static_cast<std::uint8_t>(glyph - kBrailleBase)));
  }
  const std::uint32_t key = static_cast<std::uint32_t>(glyph) | (wide ? 0x80000000U : 0U);
  const auto found = cache_.find(key);
  if (found != cache_.end()) return found->second;
  std::string bytes;
  if (!convert(primary_, glyph, wide, bytes) && !convert(secondary_, glyph, wide, bytes)) {
    // The yen sign of 5C is that byte in a Japanese terminal's font.
    if (glyph == U'\u00A5' && !wide) {
      bytes.assign(1, '\\');
    } else if (!wide || !convert(primary_, kUnmappedWide, true, bytes)) {
      bytes.assign(wide ? 2U : 1U, '?');
    }
  }
  cache_.emplace(key, bytes);
  return bytes;
}

}  // namespace mibo
