// Small helpers shared by the configuration readers only.
#pragma once

#include <cstdint>
#include <string>

#include "platform/text_file.h"

namespace mibo::config_detail {

// The low 16 bits of a value, as the 16-bit fields keep them.
inline std::int16_t low16(std::int64_t value) {
  return static_cast<std::int16_t>(static_cast<std::uint16_t>(static_cast<std::uint64_t>(value)));
}

// Columns of the line buffer before its line feed.
inline std::size_t textEnd(const LineBuffer& line) {
  std::size_t end = line.length;
  if (end > 0 && line.text[end - 1] == '\n') --end;
  return end;
}

// True when the line buffer begins with the given key, letter case included.
inline bool beginsWith(const LineBuffer& line, const char* key) {
  std::size_t i = 0;
  for (; key[i] != '\0'; ++i) {
    if (line.at(i) != static_cast<unsigned char>(key[i])) return false;
  }
  return true;
}

}  // namespace mibo::config_detail
