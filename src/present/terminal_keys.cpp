// Key decoding for the terminal presenter. The sequences are those xterm, VTE, tmux,
// screen, rxvt and the Linux console send, in normal and application keypad mode.
#include "present/terminal_keys.h"

#include <algorithm>
#include <cstdint>

namespace mibo {

namespace {

// Longest escape sequence taken as one key; anything longer is noise.
constexpr std::size_t kMaxSequence = 32;

// A decoded key.
KeyDecodeResult pressed(KeyCode code, std::size_t consumed) {
  return {KeyDecode::Key, code, consumed};
}
// Bytes dropped without a key.
KeyDecodeResult ignored(std::size_t consumed) {
  return {KeyDecode::Ignored, 0, consumed};
}
// The sequence is not complete yet.
KeyDecodeResult needMore() {
  return {KeyDecode::NeedMore, 0, 0};
}

// The key that types a character, if the program has one.
KeyDecodeResult typed(char c, std::size_t consumed) {
  const std::optional<KeyCode> code = keyForCharacter(c);
  return code ? pressed(*code, consumed) : ignored(consumed);
}

// A key named by a sequence's final byte after ESC O (application mode keys and keypad).
KeyDecodeResult ss3Key(char final, std::size_t consumed) {
  switch (final) {
    case 'A':
      return pressed(key::Up, consumed);
    case 'B':
      return pressed(key::Down, consumed);
    case 'C':
      return pressed(key::Right, consumed);
    case 'D':
      return pressed(key::Left, consumed);
    case 'F':  // End
    case 'P':  // F1
      return pressed(key::Help, consumed);
    case 'M':
      return pressed(key::Return, consumed);  // keypad Enter
    case 'm':
      return pressed(key::KeypadMinus, consumed);
    case 'j':
      return pressed(key::KeypadStar, consumed);
    case 'k':
      return pressed(key::KeypadPlus, consumed);
    case 'o':
      return typed('/', consumed);
    case 'X':
      return typed('=', consumed);
    default:
      if (final >= 'p' && final <= 'y')
        return typed(static_cast<char>('0' + (final - 'p')), consumed);
      return ignored(consumed);
  }
}

// The key of a complete CSI sequence: its first numeric parameter and final byte.
KeyDecodeResult csiKey(int firstParameter, char final, std::size_t consumed) {
  switch (final) {
    case 'A':
      return pressed(key::Up, consumed);
    case 'B':
      return pressed(key::Down, consumed);
    case 'C':
      return pressed(key::Right, consumed);
    case 'D':
      return pressed(key::Left, consumed);
    case 'F':  // End
    case 'P':  // F1 with modifiers
      return pressed(key::Help, consumed);
    case '~':
      switch (firstParameter) {
        case 4:   // End (Linux console, screen)
        case 8:   // End (rxvt)
        case 11:  // F1 (rxvt, old xterm)
        case 28:  // Help (VT220 keyboards)
          return pressed(key::Help, consumed);
        case 5:
          return pressed(key::RollDown, consumed);  // Page Up
        case 6:
          return pressed(key::RollUp, consumed);  // Page Down
        default:
          return ignored(consumed);
      }
    default:
      return ignored(consumed);
  }
}

// Decodes what follows ESC [ (bytes holds the whole sequence so far).
KeyDecodeResult decodeCsi(std::string_view bytes, bool final) {
  // The Linux console's function keys: ESC [ [ A..E.
  if (bytes.size() >= 3 && bytes[2] == '[') {
    if (bytes.size() < 4) return final ? ignored(bytes.size()) : needMore();
    return bytes[3] == 'A' ? pressed(key::Help, 4) : ignored(4);
  }
  int firstParameter = 0;
  bool inFirst = true;
  for (std::size_t i = 2; i < bytes.size(); ++i) {
    const auto b = static_cast<std::uint8_t>(bytes[i]);
    if (b >= 0x40 && b <= 0x7E) return csiKey(firstParameter, static_cast<char>(b), i + 1);
    if (b >= '0' && b <= '9') {
      if (inFirst && firstParameter < 1000) firstParameter = firstParameter * 10 + (b - '0');
    } else if (b >= 0x20 && b <= 0x3F) {
      inFirst = false;  // parameter separators, private markers, intermediates
    } else {
      // Not a sequence after all: drop what came before this byte.
      return ignored(i);
    }
    if (i + 1 >= kMaxSequence) return ignored(i + 1);
  }
  return final ? ignored(bytes.size()) : needMore();
}

// Decodes what follows ESC O, allowing modifier digits before the final byte.
KeyDecodeResult decodeSs3(std::string_view bytes, bool final) {
  for (std::size_t i = 2; i < bytes.size(); ++i) {
    const char b = bytes[i];
    if (b >= '0' && b <= '9' && i + 1 < kMaxSequence) continue;
    if (b >= 0x40 && b <= 0x7E) return ss3Key(b, i + 1);
    return ignored(i);
  }
  return final ? ignored(bytes.size()) : needMore();
}

// Decodes input that starts with ESC.
KeyDecodeResult decodeEscape(std::string_view bytes, bool final) {
  const KeyCode esc = key::Esc;
  if (bytes.size() == 1) return final ? pressed(esc, 1) : needMore();
  const auto next = static_cast<std::uint8_t>(bytes[1]);
  if (next == '[') return decodeCsi(bytes, final);
  if (next == 'O') return decodeSs3(bytes, final);
  // ESC before a control byte, another ESC or a non-ASCII byte: a key of its own.
  if (next < 0x20 || next >= 0x7F) return pressed(esc, 1);
  // ESC with a printable character is Alt held with that key: not a key of ours.
  return ignored(2);
}

}  // namespace

KeyDecodeResult decodeTerminalKey(std::string_view bytes, bool final) {
  if (bytes.empty()) return needMore();
  const auto b = static_cast<std::uint8_t>(bytes[0]);
  switch (b) {
    case 0x1B:
      return decodeEscape(bytes, final);
    case 0x0D:
    case 0x0A:
      return pressed(key::Return, 1);
    case 0x08:
    case 0x7F:
      return pressed(key::Bs, 1);
    case 0x09:
      return pressed(key::Tab, 1);
    case 0x20:
      return pressed(key::Space, 1);
    default:
      break;
  }
  if (b < 0x20 || b >= 0x7F) return ignored(1);
  return typed(static_cast<char>(b), 1);
}

int escDelayFromEnvironment(const char* value) {
  constexpr int kLongest = 60000;
  if (value == nullptr || *value == '\0') return kDefaultEscDelayMs;
  int ms = 0;
  for (const char* p = value; *p != '\0'; ++p) {
    if (*p < '0' || *p > '9') return kDefaultEscDelayMs;
    ms = std::min(ms * 10 + (*p - '0'), kLongest);
  }
  return ms;
}

int followUpWaitMilliseconds(std::string_view pending, int escDelayMs) {
  constexpr int kInsideSequence = 500;
  return pending.size() <= 1 ? escDelayMs : std::max(escDelayMs, kInsideSequence);
}

}  // namespace mibo
