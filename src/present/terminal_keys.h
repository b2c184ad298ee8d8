// Turns the bytes a terminal sends for key presses into PC-9801 key codes: plain
// characters, and the escape sequences of arrows, paging, End/F1 and the keypad, read
// through the terminal's own terminfo entry first and a built-in table after it.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "platform/keys.h"
#include "present/terminal_codeset.h"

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

// A key capability of a terminfo entry (kcuu1, kpADD, kUP3, ...) and the string the
// terminal sends for that key.
struct KeyCapability {
  std::string name;
  std::string value;
};

// What a key capability means to the program.
enum class CapabilityRole {
  Key,     // a key of ours: `key` holds it
  NoKey,   // a key the program must not take for another (PuTTY's NumLock)
  Other,   // a key the program does not map; its bytes are read as the built-in table reads them
  Skipped  // not a key string (the start of a mouse report)
};

struct CapabilityMeaning {
  CapabilityRole role = CapabilityRole::Other;
  KeyCode key = 0;
};

// The meaning of a key capability by its name.
CapabilityMeaning meaningOfCapability(std::string_view name);

// The key capabilities of the terminfo entry setupterm loaded last, with their strings;
// none when no entry is loaded.
std::vector<KeyCapability> keyCapabilitiesOfLoadedEntry();

// Reads key bytes in a codeset (which decides the multibyte characters and how an 8-bit
// CSI or SS3 comes: U+009B and U+008F in UTF-8, 0x9B in EUC-JP, never in Shift_JIS),
// with the key strings of a terminfo entry taking precedence over the built-in table.
class TerminalKeyDecoder {
 public:
  explicit TerminalKeyDecoder(CodesetFamily codeset = CodesetFamily::Utf8,
                              const std::vector<KeyCapability>& entry = {});

  // Decodes the first key in bytes (not empty). With final set no more bytes will come
  // soon, so an unfinished sequence is settled: a lone ESC is the ESC key, a cut escape
  // sequence is dropped rather than taken for ESC. A whole escape sequence is always
  // consumed together, as one key or as none.
  KeyDecodeResult decode(std::string_view bytes, bool final) const;

 private:
  struct EntryKey {
    std::string sequence;  // with 7-bit introducers
    CapabilityMeaning meaning;
  };
  struct Extent;

  KeyDecodeResult decodeCanonical(std::string_view s, bool final) const;
  Extent escapeExtent(std::string_view s, bool final, bool altAllowed) const;
  Extent characterExtent(std::string_view s, bool final) const;
  CapabilityMeaning meaningOfSequence(std::string_view sequence) const;
  const EntryKey* entryKey(std::string_view sequence) const;
  const EntryKey* longestEntryPrefix(std::string_view s) const;
  bool beginsEntryKey(std::string_view s) const;

  CodesetFamily codeset_;
  std::vector<EntryKey> entry_;  // sorted by sequence
  bool x10Mouse_ = true;         // ESC [ M begins a mouse report of three more bytes
};

// Decodes with the built-in table alone, in UTF-8.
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
