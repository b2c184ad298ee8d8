// Printable UTF-8 and display widths, for the plain-text and the machine-read reports.
#include "report/text.h"

#include "platform/sjis.h"

namespace mibo {

namespace {

// One UTF-8 character at the start of text: its code point and byte count (a malformed
// byte counts as one character of its own, U+FFFD).
char32_t decodeOne(std::string_view text, std::size_t& length) {
  const auto b = static_cast<unsigned char>(text[0]);
  int extra = 0;
  char32_t cp = b;
  if (b >= 0xC2 && b <= 0xDF) {
    extra = 1;
    cp = b & 0x1FU;
  } else if (b >= 0xE0 && b <= 0xEF) {
    extra = 2;
    cp = b & 0x0FU;
  } else if (b >= 0xF0 && b <= 0xF4) {
    extra = 3;
    cp = b & 0x07U;
  } else if (b >= 0x80) {
    length = 1;
    return 0xFFFD;
  }
  if (text.size() < static_cast<std::size_t>(extra) + 1) {
    length = 1;
    return 0xFFFD;
  }
  for (int i = 1; i <= extra; ++i) {
    const auto c = static_cast<unsigned char>(text[static_cast<std::size_t>(i)]);
    if ((c & 0xC0U) != 0x80U) {
      length = 1;
      return 0xFFFD;
    }
    cp = (cp << 6) | (c & 0x3FU);
  }
  length = static_cast<std::size_t>(extra) + 1;
  return cp;
}

bool isControl(char32_t cp) {
  return cp < 0x20 || (cp >= 0x7F && cp <= 0x9F);
}

// Wide and full-width characters of East Asian text (the ranges Shift-JIS reaches, and
// their neighbours).
bool isWide(char32_t cp) {
  return (cp >= 0x1100 && cp <= 0x115F) || (cp >= 0x2E80 && cp <= 0x303E) ||
         (cp >= 0x3041 && cp <= 0x33FF) || (cp >= 0x3400 && cp <= 0x4DBF) ||
         (cp >= 0x4E00 && cp <= 0x9FFF) || (cp >= 0xA000 && cp <= 0xA4CF) ||
         (cp >= 0xAC00 && cp <= 0xD7A3) || (cp >= 0xF900 && cp <= 0xFAFF) ||
         (cp >= 0xFE30 && cp <= 0xFE4F) || (cp >= 0xFF00 && cp <= 0xFF60) ||
         (cp >= 0xFFE0 && cp <= 0xFFE6) || (cp >= 0x20000 && cp <= 0x3FFFD);
}

}  // namespace

std::string printableUtf8(std::string_view utf8) {
  std::string out;
  out.reserve(utf8.size());
  std::size_t i = 0;
  while (i < utf8.size()) {
    std::size_t length = 1;
    const char32_t cp = decodeOne(utf8.substr(i), length);
    if (isControl(cp)) {
      out.push_back('?');
    } else if (cp == 0xFFFD && length == 1) {
      out.append("\xEF\xBF\xBD");
    } else {
      out.append(utf8.substr(i, length));
    }
    i += length;
  }
  return out;
}

std::string shownText(std::string_view sjisText) {
  return printableUtf8(sjisToUtf8(sjisText));
}

int displayWidth(std::string_view utf8) {
  int width = 0;
  std::size_t i = 0;
  while (i < utf8.size()) {
    std::size_t length = 1;
    width += isWide(decodeOne(utf8.substr(i), length)) ? 2 : 1;
    i += length;
  }
  return width;
}

std::string cutToWidth(std::string_view utf8, int columns) {
  int width = 0;
  std::size_t i = 0;
  while (i < utf8.size()) {
    std::size_t length = 1;
    const int w = isWide(decodeOne(utf8.substr(i), length)) ? 2 : 1;
    if (width + w > columns) break;
    width += w;
    i += length;
  }
  return std::string(utf8.substr(0, i));
}

std::string grouped(std::int64_t value) {
  // Formed from the magnitude, so the lowest value has no sign to overflow.
  std::uint64_t magnitude =
      value < 0 ? 0 - static_cast<std::uint64_t>(value) : static_cast<std::uint64_t>(value);
  std::string digits = std::to_string(magnitude);
  std::string out;
  const std::size_t first = digits.size() % 3 == 0 ? 3 : digits.size() % 3;
  out.append(digits, 0, first);
  for (std::size_t i = first; i < digits.size(); i += 3) {
    out.push_back(',');
    out.append(digits, i, 3);
  }
  return value < 0 ? "-" + out : out;
}

}  // namespace mibo
