// Key table of the window, the same as the terminal's: PC-98 emulators' usual mapping
// of a PC keyboard, with the keypad kept apart where the program tells it apart.
#include "present/window_keys.h"

namespace mibo {

std::optional<KeyCode> keyForScancode(SDL_Scancode scancode) {
  switch (scancode) {
    case SDL_SCANCODE_ESCAPE:
      return key::Esc;
    case SDL_SCANCODE_RETURN:
    case SDL_SCANCODE_RETURN2:
    case SDL_SCANCODE_KP_ENTER:
      return key::Return;
    case SDL_SCANCODE_BACKSPACE:
      return key::Bs;
    case SDL_SCANCODE_TAB:
      return key::Tab;
    case SDL_SCANCODE_SPACE:
      return key::Space;
    case SDL_SCANCODE_UP:
      return key::Up;
    case SDL_SCANCODE_DOWN:
      return key::Down;
    case SDL_SCANCODE_LEFT:
      return key::Left;
    case SDL_SCANCODE_RIGHT:
      return key::Right;
    case SDL_SCANCODE_PAGEDOWN:
      return key::RollUp;
    case SDL_SCANCODE_PAGEUP:
      return key::RollDown;
    case SDL_SCANCODE_END:
    case SDL_SCANCODE_F1:
    case SDL_SCANCODE_HELP:
      return key::Help;
    case SDL_SCANCODE_KP_MINUS:
      return key::KeypadMinus;
    case SDL_SCANCODE_KP_MULTIPLY:
      return key::KeypadStar;
    case SDL_SCANCODE_KP_PLUS:
      return key::KeypadPlus;
    default:
      return std::nullopt;
  }
}

std::vector<KeyCode> keysForText(std::string_view utf8) {
  std::vector<KeyCode> keys;
  for (const char c : utf8) {
    // Bytes of multi-byte characters are never ASCII, so they find no key.
    if (c == ' ' || static_cast<unsigned char>(c) >= 0x80) continue;
    if (const auto typed = keyForCharacter(c)) keys.push_back(*typed);
  }
  return keys;
}

}  // namespace mibo
