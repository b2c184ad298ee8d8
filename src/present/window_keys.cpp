// Key table of the window, the same as the terminal's: PC-98 emulators' usual mapping
// of a PC keyboard, with the keypad kept apart where the program tells it apart.
#include "present/window_keys.h"

namespace mibo {

std::optional<KeyCode> keyForScancode(SDL_Scancode scancode) {
  switch (scancode) {
    case SDL_SCANCODE_ESCAPE:
      return makeKey(scan::Esc, 0x1B);
    case SDL_SCANCODE_RETURN:
    case SDL_SCANCODE_RETURN2:
    case SDL_SCANCODE_KP_ENTER:
      return makeKey(scan::Return, 0x0D);
    case SDL_SCANCODE_BACKSPACE:
      return makeKey(scan::Bs, 0x08);
    case SDL_SCANCODE_TAB:
      return makeKey(scan::Tab, 0x09);
    case SDL_SCANCODE_SPACE:
      return makeKey(scan::Space, 0x20);
    case SDL_SCANCODE_UP:
      return makeKey(scan::Up, 0);
    case SDL_SCANCODE_DOWN:
      return makeKey(scan::Down, 0);
    case SDL_SCANCODE_LEFT:
      return makeKey(scan::Left, 0);
    case SDL_SCANCODE_RIGHT:
      return makeKey(scan::Right, 0);
    case SDL_SCANCODE_PAGEDOWN:
      return makeKey(scan::RollUp, 0);
    case SDL_SCANCODE_PAGEUP:
      return makeKey(scan::RollDown, 0);
    case SDL_SCANCODE_END:
    case SDL_SCANCODE_F1:
    case SDL_SCANCODE_HELP:
      return makeKey(scan::Help, 0);
    case SDL_SCANCODE_KP_MINUS:
      return makeKey(scan::KeypadMinus, '-');
    case SDL_SCANCODE_KP_MULTIPLY:
      return makeKey(scan::KeypadStar, '*');
    case SDL_SCANCODE_KP_PLUS:
      return makeKey(scan::KeypadPlus, '+');
    default:
      return std::nullopt;
  }
}

std::vector<KeyCode> keysForText(std::string_view utf8) {
  std::vector<KeyCode> keys;
  for (const char c : utf8) {
    // Bytes of multi-byte characters are never ASCII, so they find no key.
    if (c == ' ' || static_cast<unsigned char>(c) >= 0x80) continue;
    if (const auto key = keyForCharacter(c)) keys.push_back(*key);
  }
  return keys;
}

}  // namespace mibo
