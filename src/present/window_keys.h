// The window's keyboard as the PC-98's: SDL scan codes of the keys that type no text,
// and the characters of text input, turned into PC-9801 key codes.
#pragma once

#include <SDL.h>

#include <optional>
#include <string_view>
#include <vector>

#include "platform/keys.h"

namespace mibo {

// The key a non-text key stands for (ESC, RETURN, BS, TAB, SPACE, arrows, PageDown as
// ROLL UP, PageUp as ROLL DOWN, End, F1 and Help as HELP, the keypad's - * +); nullopt
// for keys that type text or that the program never reads.
std::optional<KeyCode> keyForScancode(SDL_Scancode scancode);

// The keys that type the characters of a text-input event; characters no key of ours
// carries, and blanks (SPACE comes as a key), are left out.
std::vector<KeyCode> keysForText(std::string_view utf8);

}  // namespace mibo
