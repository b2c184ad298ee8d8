// Ratios of the summary and detail screens shown with the sign and width a reader
// expects, whatever the totals are.
#include <cstdio>

#include "screen/screen.h"

namespace mibo {

std::string formatRatio(std::int32_t tenths, int integerWidth) {
  const bool negative = tenths < 0;
  // 64 bits so the magnitude of the smallest 32-bit value is representable.
  const std::int64_t magnitude = negative ? -static_cast<std::int64_t>(tenths) : tenths;
  char integerPart[24];
  std::snprintf(integerPart, sizeof integerPart, "%s%lld", negative ? "-" : "",
                static_cast<long long>(magnitude / 10));
  char text[40];
  if (integerWidth < 0) integerWidth = 0;
  if (integerWidth > 16) integerWidth = 16;
  std::snprintf(text, sizeof text, "%*s.%d", integerWidth, integerPart,
                static_cast<int>(magnitude % 10));
  return text;
}

}  // namespace mibo
