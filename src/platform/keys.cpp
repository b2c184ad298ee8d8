// The PC-9801 keys behind the characters a user can type at this program.
#include "platform/keys.h"

#include <cctype>

namespace mibo {

namespace {

// Scan codes of the letter keys, indexed by letter.
constexpr std::uint8_t kLetterScan[26] = {
    0x1D, 0x2D, 0x2B, 0x1F, 0x12, 0x20, 0x21, 0x22, 0x17,  // A-I
    0x23, 0x24, 0x25, 0x2F, 0x2E, 0x18, 0x19, 0x10, 0x13,  // J-R
    0x1E, 0x14, 0x16, 0x2C, 0x11, 0x2A, 0x15, 0x29,        // S-Z
};

}  // namespace

std::optional<KeyCode> keyForCharacter(char c) {
  const auto ch = static_cast<unsigned char>(c);
  if (ch >= 'a' && ch <= 'z') return makeKey(kLetterScan[ch - 'a'], ch);
  if (ch >= 'A' && ch <= 'Z') return makeKey(kLetterScan[ch - 'A'], ch);
  if (ch >= '1' && ch <= '9') return makeKey(static_cast<std::uint8_t>(ch - '0'), ch);
  switch (ch) {
    case '0':
      return makeKey(0x0A, ch);
    case '-':
    case '=':
      return makeKey(scan::Minus, ch);
    case ';':
    case '+':
      return makeKey(scan::Semicolon, ch);
    case ':':
    case '*':
      return makeKey(scan::Colon, ch);
    case '/':
    case '?':
      return makeKey(scan::Slash, ch);
    case ' ':
      return makeKey(scan::Space, ch);
    default:
      return std::nullopt;
  }
}

}  // namespace mibo
