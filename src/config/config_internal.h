// Small helpers shared by the configuration readers only.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <utility>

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

// The number a person reads in a span of the line: blanks and tabs skipped, a sign, and
// every digit after it, however many.
struct WrittenNumber {
  bool blank = true;  // nothing but blanks and tabs in the span
  bool digits = false;
  std::int64_t value = 0;  // held up to 10^15
  std::string text;        // the span without its leading and trailing blanks
};
WrittenNumber writtenNumber(const LineBuffer& line, std::size_t from, std::size_t end);

// What a field may hold for its value to mean what it says.
struct NumberRange {
  std::int64_t low = 0;
  std::int64_t high = 0;
  const char* meaning = "";  // after the range: " (a closing day is a day of the month)"
};
constexpr NumberRange kSixteenBits{-32768, 32767, ""};
constexpr NumberRange kAmount{0, 32767, ""};
constexpr NumberRange kClosingDay{0, 31, " (a closing day is a day of the month)"};
constexpr NumberRange kScale{1, 32767, " (the top of a graph's scale)"};

// Where the three parts of a red,green,blue line lie, as readColorTriple reads them.
std::array<std::pair<std::size_t, std::size_t>, 3> colorTripleSpans(const LineBuffer& line);

// Notes a number of the span [from, end) whose value as written is not the one mibo goes
// on with (`used`, in the same terms as written), or lies outside `range`. `read` is what
// the reader took from the span: it differs from the written value when only the first
// `span` characters are read. Nothing is noted without reader.notes.
void noteNumber(NumberedReader& reader, const LineBuffer& line, std::size_t from, std::size_t end,
                const std::string& field, std::int64_t read, std::int64_t used,
                const NumberRange& range, int span);

}  // namespace mibo::config_detail
