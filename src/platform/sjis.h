// Shift-JIS (CP932) helpers: the lead-byte test and conversions through iconv.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace mibo {

// True for the first byte of a double-byte character (81-9F, E0-FC).
constexpr bool isLeadByte(std::uint8_t b) {
  return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC);
}

// True for a byte that may end a double-byte character (40-7E, 80-FC).
constexpr bool isTrailByte(std::uint8_t b) {
  return b >= 0x40 && b <= 0xFC && b != 0x7F;
}

// UTF-8 source text to Shift-JIS (CP932, ～ to 81 60). Cached: the returned reference
// stays valid for the run. Unconvertible characters become '?'.
const std::string& sjis(std::string_view utf8);

// Shift-JIS to UTF-8; bytes that form no character become U+FFFD.
std::string sjisToUtf8(std::string_view sjisText);

// Cuts Shift-JIS text to at most maxBytes without leaving half a double-byte character.
std::string cutSjis(std::string_view sjisText, std::size_t maxBytes);

}  // namespace mibo
