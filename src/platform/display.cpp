// Turns text-plane bytes into what is shown: CP932 decoding of each cell pair, with the
// PC-98's yen sign for 5C and blanks for halves that lost their partner.
#include "platform/display.h"

#include <iconv.h>

#include <cerrno>
#include <mutex>
#include <vector>

#include "platform/sjis.h"

namespace mibo {

namespace {

// Position of a (lead, trail) pair in the decoding table.
std::size_t pairIndex(std::uint8_t lead, std::uint8_t trail) {
  return static_cast<std::size_t>(lead) * 256U + trail;
}

// Decodes one double-byte pair through iconv; 0 when CP932 has no character for it.
char32_t decodePair(iconv_t cd, std::uint8_t lead, std::uint8_t trail) {
  char in[2] = {static_cast<char>(lead), static_cast<char>(trail)};
  char out[8] = {};
  char* inPtr = in;
  char* outPtr = out;
  std::size_t inLeft = 2;
  std::size_t outLeft = sizeof out;
  const std::size_t rc = iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft);
  iconv(cd, nullptr, nullptr, nullptr, nullptr);
  if (rc == static_cast<std::size_t>(-1) || inLeft != 0 || sizeof out - outLeft != 4) return 0;
  const auto u = [&out](int i) {
    return static_cast<std::uint32_t>(static_cast<unsigned char>(out[i]));
  };
  return static_cast<char32_t>(u(0) | (u(1) << 8) | (u(2) << 16) | (u(3) << 24));
}

// Every double-byte code decoded once for the whole run (presenters redraw often).
const std::vector<char32_t>& pairTable() {
  static std::vector<char32_t> table;
  static std::once_flag once;
  std::call_once(once, [] {
    table.assign(65536, 0);
    iconv_t cd = iconv_open("UTF-32LE", "CP932");
    if (cd == reinterpret_cast<iconv_t>(-1)) return;
    for (unsigned lead = 0x81; lead <= 0xFC; ++lead) {
      if (!isLeadByte(static_cast<std::uint8_t>(lead))) continue;
      for (unsigned trail = 0x40; trail <= 0xFC; ++trail) {
        if (!isTrailByte(static_cast<std::uint8_t>(trail))) continue;
        table[pairIndex(static_cast<std::uint8_t>(lead), static_cast<std::uint8_t>(trail))] =
            decodePair(cd, static_cast<std::uint8_t>(lead), static_cast<std::uint8_t>(trail));
      }
    }
    iconv_close(cd);
  });
  return table;
}

// What a byte standing alone shows as.
DisplayCell singleCell(std::uint8_t b, std::uint8_t colour) {
  if (b < 0x20 || b == 0x7F) return {CellKind::Single, kControlPlaceholder, colour};
  if (b == 0x20) return {CellKind::Blank, U' ', colour};
  if (b == 0x5C) return {CellKind::Single, U'\u00A5', colour};
  if (b < 0x7F) return {CellKind::Single, static_cast<char32_t>(b), colour};
  if (b >= 0xA1 && b <= 0xDF) {
    return {CellKind::Single, static_cast<char32_t>(0xFF61U + (b - 0xA1U)), colour};
  }
  // A lead byte without its trail, or a byte that only ever ends a pair.
  return {CellKind::Blank, U' ', colour};
}

}  // namespace

DisplayRow displayRow(const TextPlane& plane, int row) {
  DisplayRow result{};
  if (row < 1 || row > kTextRows) return result;
  const auto& table = pairTable();
  int column = 1;
  while (column <= kTextColumns) {
    const TextCell& cell = plane.at(column, row);
    auto& out = result[static_cast<std::size_t>(column - 1)];
    if (plane.pairStartsAt(column, row)) {
      const TextCell& next = plane.at(column + 1, row);
      char32_t cp = table[pairIndex(cell.byte, next.byte)];
      // User-defined characters (private use) had glyphs only on their own machine.
      if (cp == 0 || (cp >= 0xE000 && cp <= 0xF8FF)) cp = kUnmappedWide;
      out = {CellKind::LeftHalf, cp, cell.colour};
      result[static_cast<std::size_t>(column)] = {CellKind::RightHalf, cp, next.colour};
      column += 2;
      continue;
    }
    // A half whose partner was overwritten, or that was cut at column 80, is no
    // character, whatever byte it holds.
    out = cell.half == CellHalf::Single ? singleCell(cell.byte, cell.colour)
                                        : DisplayCell{CellKind::Blank, U' ', cell.colour};
    ++column;
  }
  return result;
}

std::string displayRowUtf8(const TextPlane& plane, int row) {
  std::string text;
  for (const DisplayCell& cell : displayRow(plane, row)) {
    if (cell.kind == CellKind::RightHalf) continue;
    text += utf8Of(cell.kind == CellKind::Blank ? U' ' : cell.codePoint);
  }
  return text;
}

std::string utf8Of(char32_t codePoint) {
  std::string out;
  const auto cp = static_cast<std::uint32_t>(codePoint);
  const auto byte = [](std::uint32_t v) {
    return static_cast<char>(static_cast<unsigned char>(v));
  };
  if (cp < 0x80) {
    out += byte(cp);
  } else if (cp < 0x800) {
    out += byte(0xC0 | (cp >> 6));
    out += byte(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    if (cp >= 0xD800 && cp <= 0xDFFF) return "\xEF\xBF\xBD";
    out += byte(0xE0 | (cp >> 12));
    out += byte(0x80 | ((cp >> 6) & 0x3F));
    out += byte(0x80 | (cp & 0x3F));
  } else if (cp <= 0x10FFFF) {
    out += byte(0xF0 | (cp >> 18));
    out += byte(0x80 | ((cp >> 12) & 0x3F));
    out += byte(0x80 | ((cp >> 6) & 0x3F));
    out += byte(0x80 | (cp & 0x3F));
  } else {
    return "\xEF\xBF\xBD";
  }
  return out;
}

}  // namespace mibo
