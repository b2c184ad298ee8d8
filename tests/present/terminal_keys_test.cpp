// The terminal's key bytes and escape sequences as PC-9801 key codes.
#include "present/terminal_keys.h"

#include <gtest/gtest.h>

#include <string>

namespace mibo {
namespace {

// One table row: the bytes given to decodeTerminalKey and the result expected. Status and consumed
// are checked for each row, key only when status is Key, so the 0 in the key column of other rows
// is a filler.
struct KeyCase {
  const char* name;
  // Built from a plain literal, which ends at the first NUL, so a row holding a zero byte would
  // need an explicit length.
  std::string bytes;
  // True means the wait for further bytes is over. It decides ambiguous input: a lone ESC is
  // NeedMore with false and key 0x001B with true.
  bool final;
  KeyDecode status;
  // For character keys the low byte is the character and the high byte tells keys apart: q 0x1071
  // and Q 0x1051 share 0x10, while - is 0x0B2D on the main keyboard and 0x402D on the keypad.
  KeyCode key;  // checked when status is Key
  // Bytes used up from the front; the rest belongs to the next call. "hq" uses 1 and leaves q;
  // NeedMore uses 0, so the begun sequence stays whole.
  std::size_t consumed;
};

// A \x escape swallows every hex digit after it, so ESC followed by 0-9 or a-f, in either case,
// needs a split literal; O, [ and q end the escape by themselves.
const KeyCase kCases[] = {
    // Plain bytes.
    {"RETURN", "\r", false, KeyDecode::Key, 0x1C0D, 1},
    {"line feed as RETURN", "\n", false, KeyDecode::Key, 0x1C0D, 1},
    {"DEL as BS", "\x7f", false, KeyDecode::Key, 0x0E08, 1},
    {"Ctrl-H as BS", "\x08", false, KeyDecode::Key, 0x0E08, 1},
    {"TAB", "\t", false, KeyDecode::Key, 0x0F09, 1},
    {"SPACE", " ", false, KeyDecode::Key, 0x3420, 1},
    {"q", "q", false, KeyDecode::Key, 0x1071, 1},
    {"Q", "Q", false, KeyDecode::Key, 0x1051, 1},
    {"5", "5", false, KeyDecode::Key, 0x0535, 1},
    {"0", "0", false, KeyDecode::Key, 0x0A30, 1},
    {"- on the main keyboard", "-", false, KeyDecode::Key, 0x0B2D, 1},
    {"+ on the main keyboard", "+", false, KeyDecode::Key, 0x262B, 1},
    {"* on the main keyboard", "*", false, KeyDecode::Key, 0x272A, 1},
    {"?", "?", false, KeyDecode::Key, 0x323F, 1},
    {"first key of several", "hq", false, KeyDecode::Key, 0x2268, 1},
    // The terminal turns its interrupt character into a signal; the byte itself, when a
    // user has made another character the interrupt, is no key of ours.
    {"Ctrl-C as a byte", "\x03", false, KeyDecode::Ignored, 0, 1},
    {"other control byte", "\x01", false, KeyDecode::Ignored, 0, 1},
    {"a character no key carries", "~", false, KeyDecode::Ignored, 0, 1},
    {"UTF-8 from an input method, byte by byte", "\xE3\x81\x82", false, KeyDecode::Ignored, 0, 1},
    // ESC on its own, and what is not ESC.
    {"lone ESC, more may come", "\x1b", false, KeyDecode::NeedMore, 0, 0},
    {"lone ESC after the wait", "\x1b", true, KeyDecode::Key, 0x001B, 1},
    {"ESC ESC: the first is a key", "\x1b\x1b", false, KeyDecode::Key, 0x001B, 1},
    {"ESC before Ctrl-C", "\x1b\x03", false, KeyDecode::Key, 0x001B, 1},
    {"Alt with a letter is no key", "\x1bq", false, KeyDecode::Ignored, 0, 2},
    {"arrow cut after ESC [ waits", "\x1b[", false, KeyDecode::NeedMore, 0, 0},
    {"arrow cut after ESC [ is dropped, not ESC", "\x1b[", true, KeyDecode::Ignored, 0, 2},
    {"cut after a parameter is dropped", "\x1b[1;5", true, KeyDecode::Ignored, 0, 5},
    {"cut after ESC O is dropped", "\x1bO", true, KeyDecode::Ignored, 0, 2},
    // Cursor keys, normal and application mode, with modifiers.
    {"up", "\x1b[A", false, KeyDecode::Key, 0x3A00, 3},
    {"down", "\x1b[B", false, KeyDecode::Key, 0x3D00, 3},
    {"right", "\x1b[C", false, KeyDecode::Key, 0x3C00, 3},
    {"left", "\x1b[D", false, KeyDecode::Key, 0x3B00, 3},
    {"up, application mode", "\x1bOA", false, KeyDecode::Key, 0x3A00, 3},
    {"left, application mode", "\x1bOD", false, KeyDecode::Key, 0x3B00, 3},
    {"ctrl-right", "\x1b[1;5C", false, KeyDecode::Key, 0x3C00, 6},
    {"arrow, then a key", "\x1b[Dq", false, KeyDecode::Key, 0x3B00, 3},
    // Paging, End and F1.
    {"Page Down is ROLL UP", "\x1b[6~", false, KeyDecode::Key, 0x3600, 4},
    {"Page Up is ROLL DOWN", "\x1b[5~", false, KeyDecode::Key, 0x3700, 4},
    {"End is HELP", "\x1b[F", false, KeyDecode::Key, 0x3F00, 3},
    {"End, application mode", "\x1bOF", false, KeyDecode::Key, 0x3F00, 3},
    {"End, Linux console", "\x1b[4~", false, KeyDecode::Key, 0x3F00, 4},
    {"End, rxvt", "\x1b[8~", false, KeyDecode::Key, 0x3F00, 4},
    {"F1 is HELP", "\x1bOP", false, KeyDecode::Key, 0x3F00, 3},
    {"F1, rxvt", "\x1b[11~", false, KeyDecode::Key, 0x3F00, 5},
    {"F1, Linux console", "\x1b[[A", false, KeyDecode::Key, 0x3F00, 4},
    {"F2, Linux console", "\x1b[[B", false, KeyDecode::Ignored, 0, 4},
    {"F1 with shift", "\x1b[1;2P", false, KeyDecode::Key, 0x3F00, 6},
    // Keypad in application mode.
    {"keypad -", "\x1bOm", false, KeyDecode::Key, 0x402D, 3},
    {"keypad *", "\x1bOj", false, KeyDecode::Key, 0x452A, 3},
    {"keypad +", "\x1bOk", false, KeyDecode::Key, 0x492B, 3},
    {"keypad Enter", "\x1bOM", false, KeyDecode::Key, 0x1C0D, 3},
    {"keypad 1", "\x1bOq", false, KeyDecode::Key, 0x0131, 3},
    {"keypad /", "\x1bOo", false, KeyDecode::Key, 0x322F, 3},
    // Keys the program does not read.
    {"Insert", "\x1b[2~", false, KeyDecode::Ignored, 0, 4},
    {"Delete", "\x1b[3~", false, KeyDecode::Ignored, 0, 4},
    {"Home", "\x1b[H", false, KeyDecode::Ignored, 0, 3},
    {"F5", "\x1b[15~", false, KeyDecode::Ignored, 0, 5},
    {"mouse report", "\x1b[<0;12;5M", false, KeyDecode::Ignored, 0, 10},
    {"a broken sequence keeps the byte that broke it", "\x1b[1\x03", false, KeyDecode::Ignored, 0,
     3},
};

TEST(TerminalKeys, BytesAndSequencesDecodeToPc98Keys) {
  for (const KeyCase& c : kCases) {
    SCOPED_TRACE(c.name);
    const KeyDecodeResult result = decodeTerminalKey(c.bytes, c.final);
    EXPECT_EQ(result.status, c.status);
    EXPECT_EQ(result.consumed, c.consumed);
    // What key holds after Ignored or NeedMore is left open on purpose of the table's filler, so
    // callers must look at status first.
    if (c.status == KeyDecode::Key) {
      EXPECT_EQ(result.key, c.key) << std::hex << result.key;
    }
  }
}

// ESC [ and 100 digits make 102 bytes with no final letter. Although more input may come, the
// answer must be Ignored, since NeedMore would let such a run pile up without limit.
TEST(TerminalKeys, AnOverlongSequenceIsDroppedInBoundedPieces) {
  const std::string noise = "\x1b[" + std::string(100, '1');
  const KeyDecodeResult result = decodeTerminalKey(noise, false);
  EXPECT_EQ(result.status, KeyDecode::Ignored);
  // With 0 consumed, a caller looping over its buffer would meet the same bytes again and never
  // advance.
  EXPECT_GT(result.consumed, 0U);
  // At least 70 of the 102 bytes are therefore left for later calls.
  EXPECT_LE(result.consumed, 32U);
}

TEST(TerminalKeys, WaitsAreShortForEscAndLongerInsideASequence) {
  // Without a second argument the lone-ESC wait is 100, the same value escDelayFromEnvironment
  // gives for an unset variable.
  EXPECT_EQ(followUpWaitMilliseconds("\x1b"), 100);
  EXPECT_GE(followUpWaitMilliseconds("\x1b["), 300);
  EXPECT_GE(followUpWaitMilliseconds("\x1b[1;"), 300);
  // ESCDELAY sets the wait after a lone ESC; a begun sequence waits at least as long.
  EXPECT_EQ(followUpWaitMilliseconds("\x1b", 1500), 1500);
  // The larger of the two waits counts, not their sum: 1500 exceeds the floor and comes back
  // unchanged.
  EXPECT_EQ(followUpWaitMilliseconds("\x1b[", 1500), 1500);
  // Zero is a real setting, not a sign for the default.
  EXPECT_EQ(followUpWaitMilliseconds("\x1b", 0), 0);
  // The floor holds even then, because an arrow key cut after ESC [ is dropped once the wait ends.
  EXPECT_GE(followUpWaitMilliseconds("\x1b[", 0), 300);
}

TEST(TerminalKeys, EscDelayIsReadAsNcursesReadsIt) {
  struct Case {
    const char* value;
    int ms;
  };
  // Only a string made wholly of digits counts; a sign, a leading blank or a trailing unit gives
  // 100. Values above 60000 are capped, and 99999999999999, too big for a 32-bit int, must reach
  // the cap too instead of wrapping or falling back to 100.
  const Case cases[] = {
      {nullptr, 100}, {"", 100},    {"250", 250},     {"0", 0},         {"25ms", 100},
      {"-5", 100},    {" 50", 100}, {"60000", 60000}, {"60001", 60000}, {"99999999999999", 60000},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(escDelayFromEnvironment(c.value), c.ms) << (c.value != nullptr ? c.value : "(unset)");
  }
}

}  // namespace
}  // namespace mibo
