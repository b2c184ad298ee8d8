// Turns the bytes a terminal sends for key presses into PC-9801 key codes: plain
// characters, and the escape sequences of arrows, paging, End/F1 and the keypad.
#pragma once

#include <cstddef>
#include <string_view>

#include "platform/keys.h"

namespace mibo {

enum class KeyDecode {
  Key,       // a key press: `key` holds it
  Ignored,   // bytes of a key this program does not read
  NeedMore,  // the start of a sequence: wait a little for the rest
  Interrupt  // Ctrl-C: the program ends as after Q
};

struct KeyDecodeResult {
  KeyDecode status = KeyDecode::Ignored;
  KeyCode key = 0;
  std::size_t consumed = 0;  // bytes used up (0 only with NeedMore)
};

// Decodes the first key in bytes (not empty). With final set no more bytes will come
// soon, so an unfinished sequence is settled: a lone ESC is the ESC key, a cut escape
// sequence is dropped rather than taken for ESC.
KeyDecodeResult decodeTerminalKey(std::string_view bytes, bool final);

// How long to wait for the rest of the bytes before deciding with final set: short after
// a lone ESC, longer once a sequence has clearly begun (it may arrive in pieces).
int followUpWaitMilliseconds(std::string_view pending);

}  // namespace mibo
