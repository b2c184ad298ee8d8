// Small helpers shared by the configuration readers only.
#pragma once

#include <cstdint>
#include <string>

#include "config/config.h"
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

// True for a line of blanks and tabs only.
inline bool blankText(const LineBuffer& line) {
  const std::size_t end = textEnd(line);
  for (std::size_t i = 0; i < end; ++i) {
    if (line.text[i] != ' ' && line.text[i] != '\t') return false;
  }
  return true;
}

// True when the line buffer begins with the given key, letter case included.
inline bool beginsWith(const LineBuffer& line, const char* key) {
  std::size_t i = 0;
  for (; key[i] != '\0'; ++i) {
    if (line.at(i) != static_cast<unsigned char>(key[i])) return false;
  }
  return true;
}

// A reader with the number of the line it last handed over, and the notes of what the
// reading passed over.
struct NumberedReader {
  DosLineReader& reader;
  ReadNotes* notes = nullptr;
  int lineNumber = 0;
  bool lineStart = true;
  bool startsLine = true;  // the piece handed over last begins its line

  bool next(LineBuffer& line) {
    if (!reader.next(line)) return false;
    startsLine = lineStart;
    if (lineStart) ++lineNumber;
    // A piece without its line feed is continued by the next one.
    lineStart = line.length > 0 && line.text[line.length - 1] == '\n';
    return true;
  }
  // Notes the line (now in the buffer, or given) as passed over.
  void passOver(PassedOver why, const LineBuffer& line, int detail = 0) {
    passOver(why, lineNumber, std::string(line.text, textEnd(line)), detail);
  }
  void passOver(PassedOver why, int number, std::string text, int detail = 0) {
    if (notes != nullptr) notes->lines.push_back({why, number, std::move(text), detail});
  }
};

}  // namespace mibo::config_detail
