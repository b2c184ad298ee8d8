// The two small readers every configuration parser uses on the line buffer: a number in
// a column span, and a red,green,blue triple.
#include <algorithm>
#include <array>
#include <cstddef>

#include "config/config.h"
#include "config/config_internal.h"

namespace mibo {

namespace {
// Longest span a number is read from; nine digits always fit 32 bits.
constexpr int kMaxNumberLength = 9;
using config_detail::low16;
using config_detail::textEnd;
}  // namespace

// Blanks and the sign count against the span: length 4 on " -123" takes the blank, the sign and
// two digits, giving -12. Reading stops at the first character that is no digit, and a span
// without digits gives 0.
std::int32_t readNumberAt(const LineBuffer& line, int column, int length) {
  if (column < 0 || length <= 0) return 0;
  if (length > kMaxNumberLength) length = kMaxNumberLength;
  auto pos = static_cast<std::size_t>(column);
  const std::size_t end = pos + static_cast<std::size_t>(length);
  // at() reads 0 past the end of the line, which stops every step below.
  while (pos < end && (line.at(pos) == ' ' || line.at(pos) == '\t')) ++pos;
  bool negative = false;
  if (pos < end && (line.at(pos) == '+' || line.at(pos) == '-')) {
    negative = line.at(pos) == '-';
    ++pos;
  }
  std::int32_t value = 0;
  while (pos < end && line.at(pos) >= '0' && line.at(pos) <= '9') {
    value = value * 10 + static_cast<std::int32_t>(line.at(pos) - '0');
    ++pos;
  }
  return negative ? -value : value;
}

namespace config_detail {

// Reads the whole span without the nine-character limit of readNumberAt, so that noteNumber can
// compare what was written with what was read. The text keeps everything between the outer blanks,
// the value only the leading digits: "12abc" gives the text "12abc" and the value 12.
WrittenNumber writtenNumber(const LineBuffer& line, std::size_t from, std::size_t end) {
  WrittenNumber w;
  // The loops below index the buffer directly instead of through at(), so this bound keeps them
  // inside the line. A start beyond it comes out as blank.
  end = std::min(end, textEnd(line));
  std::size_t first = from;
  while (first < end && (line.text[first] == ' ' || line.text[first] == '\t')) ++first;
  std::size_t last = end;
  while (last > first && (line.text[last - 1] == ' ' || line.text[last - 1] == '\t')) --last;
  w.blank = first >= last;
  if (w.blank) return w;
  w.text.assign(line.text + first, last - first);
  std::size_t pos = first;
  bool negative = false;
  // The blank test above guarantees a character here. A lone sign leaves digits false.
  if (line.text[pos] == '+' || line.text[pos] == '-') negative = line.text[pos++] == '-';
  constexpr std::int64_t kHeld = 1'000'000'000'000'000;
  while (pos < last && line.text[pos] >= '0' && line.text[pos] <= '9') {
    w.digits = true;
    // From kHeld on, further digits are passed over but not added, so the value stays below ten
    // times kHeld and cannot overflow.
    if (w.value < kHeld) w.value = w.value * 10 + (line.text[pos] - '0');
    ++pos;
  }
  if (negative) w.value = -w.value;
  return w;
}

// The first matching reason wins, so the order of the tests matters: no digits, then a loss while
// reading, then a change between reading and use, and last a value used as written but out of
// range.
void noteNumber(NumberedReader& reader, const LineBuffer& line, std::size_t from, std::size_t end,
                const std::string& field, std::int64_t read, std::int64_t used,
                const NumberRange& range, int span) {
  if (reader.notes == nullptr) return;
  const WrittenNumber w = writtenNumber(line, from, end);
  if (w.blank) return;
  std::string why;
  if (!w.digits) {
    why = "is no number";
  } else if (w.value != read) {
    // With a span of 3, "1234" is read as 123, which differs from the written value.
    why = "is cut short: only " + std::to_string(span) + " characters are read there";
  } else if (w.value != used && w.value > kSixteenBits.high) {
    why = "is beyond what the field keeps (at most 32767)";
  } else if (w.value != used && w.value < kSixteenBits.low) {
    why = "is below what the field keeps (at least -32768)";
  } else if (w.value != used) {
    why = "is beyond the most mibo takes there (" + std::to_string(range.high) + ")";
  } else if (w.value < range.low || w.value > range.high) {
    why = "is outside " + std::to_string(range.low) + "–" + std::to_string(range.high) +
          range.meaning;
  } else {
    return;
  }
  reader.notes->numbers.push_back({reader.lineNumber, field, w.text, why, std::to_string(used)});
}

}  // namespace config_detail

// Spans are half-open: "7,15,0" gives {0,1}, {2,4} and {5,6}, while "7,15" gives {4,4} as its
// third.
std::array<std::pair<std::size_t, std::size_t>, 3> config_detail::colorTripleSpans(
    const LineBuffer& line) {
  std::array<std::pair<std::size_t, std::size_t>, 3> spans{};
  const std::size_t end = textEnd(line);
  std::size_t start = 0;
  for (std::size_t k = 0; k < 3; ++k) {
    // The first two parts end at a comma, the third at the line end; a part whose
    // comma is missing runs to the line end and the later parts stay empty.
    std::size_t stop = start;
    while (stop < end && (k == 2 || line.text[stop] != ',')) ++stop;
    spans[k] = {start, stop};
    if (stop >= end) {
      for (std::size_t rest = k + 1; rest < 3; ++rest) spans[rest] = {end, end};
      break;
    }
    start = stop + 1;
  }
  return spans;
}

void readColorTriple(Context& ctx, int index) {
  if (index < 0 || index >= static_cast<int>(ctx.config.settings.paletteSettings.size())) return;
  std::int32_t parts[3] = {0, 0, 0};
  const auto spans = config_detail::colorTripleSpans(ctx.line);
  for (std::size_t k = 0; k < 3; ++k) {
    // An empty span has length 0 and reads as 0, so a missing part sets its colour component to 0
    // instead of keeping the earlier one.
    parts[k] = readNumberAt(ctx.line, static_cast<int>(spans[k].first),
                            static_cast<int>(spans[k].second - spans[k].first));
  }
  ColorTriple& triple = ctx.config.settings.paletteSettings[static_cast<std::size_t>(index)];
  triple.red = low16(parts[0]);
  triple.green = low16(parts[1]);
  triple.blue = low16(parts[2]);
}

}  // namespace mibo
