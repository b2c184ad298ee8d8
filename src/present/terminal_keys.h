// Turns the bytes a terminal sends for key presses into PC-9801 key codes: plain
// characters, and the escape sequences of arrows, paging, End/F1 and the keypad.
#pragma once

#include <cstddef>
#include <string_view>

#include "platform/keys.h"

namespace mibo {

enum class KeyDecode {
  Key,      // a key press: `key` holds it
  Ignored,  // bytes of a key this program does not read
  NeedMore  // the start of a sequence: wait a little for the rest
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

// The wait for the rest of a lone ESC when ESCDELAY does not set it, as in ncurses.
inline constexpr int kDefaultEscDelayMs = 100;

// The ESCDELAY environment value (milliseconds, as ncurses reads it): a whole number,
// at most a minute; anything else, or none, gives the default.
int escDelayFromEnvironment(const char* value);

// How long to wait for the rest of the bytes before deciding with final set: escDelayMs
// after a lone ESC, and at least half a second once a sequence has clearly begun (it may
// arrive in pieces).
int followUpWaitMilliseconds(std::string_view pending, int escDelayMs = kDefaultEscDelayMs);

}  // namespace mibo
