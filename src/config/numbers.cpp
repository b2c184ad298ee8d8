// The two small readers every configuration parser uses on the line buffer: a number in
// a column span, and a red,green,blue triple.
#include <cstddef>

#include "config/config.h"
#include "config/config_internal.h"

namespace mibo {

namespace {
// Longest span a number is read from; nine digits always fit 32 bits.
constexpr int kMaxNumberLength = 9;
using config_detail::low16;
}  // namespace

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

void readColorTriple(Context& ctx, int index) {
  if (index < 0 || index >= static_cast<int>(ctx.config.settings.paletteSettings.size())) return;
  const LineBuffer& line = ctx.line;
  const std::size_t textEnd = config_detail::textEnd(line);
  std::int32_t parts[3] = {0, 0, 0};
  std::size_t start = 0;
  for (int k = 0; k < 3 && start <= textEnd; ++k) {
    // The first two parts end at a comma, the third at the line end; a part whose
    // comma is missing runs to the line end and the later parts stay 0.
    std::size_t stop = start;
    while (stop < textEnd && (k == 2 || line.text[stop] != ',')) ++stop;
    parts[k] = readNumberAt(line, static_cast<int>(start), static_cast<int>(stop - start));
    if (stop >= textEnd) break;
    start = stop + 1;
  }
  ColorTriple& triple = ctx.config.settings.paletteSettings[static_cast<std::size_t>(index)];
  triple.red = low16(parts[0]);
  triple.green = low16(parts[1]);
  triple.blue = low16(parts[2]);
}

}  // namespace mibo
