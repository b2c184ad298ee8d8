// The terminal's key bytes and escape sequences as PC-9801 key codes.
#include "present/terminal_keys.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace mibo {
namespace {

// One call of decodeTerminalKey and the result it must give. Rows share no state, so a row can be
// added or moved without touching its neighbours.
struct KeyCase {
  const char* name;
  // Built from a C literal, so the bytes end at the first NUL: a row with a zero byte in it would
  // need an explicit length.
  std::string bytes;
  // True tells the decoder that no more bytes will follow. The same ESC [ is NeedMore with false
  // and Ignored, two bytes long, with true.
  bool final;
  // NeedMore rows go with consumed 0, as the bytes must stay until the rest arrives; Ignored rows
  // use up at least one byte, so that input the program has no key for cannot block what follows.
  KeyDecode status;
  // The low byte is the character and the high byte the key: q is 1071 and Q is 1051, one key with
  // two characters. Keys without a character end in 00, as the up arrow's 3A00 does. Rows of
  // another status hold 0 as a filler.
  KeyCode key;  // checked when status is Key
  // How many bytes to drop from the front before the next call. "hq" gives 1, which leaves the q;
  // Alt-Up, ESC ESC [ A, gives 4 because the Alt prefix counts too.
  std::size_t consumed;
};

// The lengths matter as much as the keys, because bytes left over are read as typing. ESC O 1 ; 2
// Q must go as six bytes, or its Q would come out as 1051. ESC [ M takes three more bytes whatever
// they are, so "ESC [ M space ! ! q" uses six and leaves the q. A sequence broken by a control
// byte stops before it: ESC [ 1 03 uses three and leaves the 03 to be read by itself.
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
    {"UTF-8 from an input method, a character at a time", "\xE3\x81\x82", false, KeyDecode::Ignored,
     0, 3},
    {"a character cut short waits for the rest", "\xE3\x81", false, KeyDecode::NeedMore, 0, 0},
    {"a character cut short is dropped after the wait", "\xE3\x81", true, KeyDecode::Ignored, 0, 2},
    {"a byte no character begins with", "\x81q", false, KeyDecode::Ignored, 0, 1},
    // ESC on its own, and what is not ESC.
    {"lone ESC, more may come", "\x1b", false, KeyDecode::NeedMore, 0, 0},
    {"lone ESC after the wait", "\x1b", true, KeyDecode::Key, 0x001B, 1},
    // ESC before a key is Alt held with it: the same key where it types no character.
    {"ESC ESC may be Alt with a sequence: wait", "\x1b\x1b", false, KeyDecode::NeedMore, 0, 0},
    {"ESC ESC after the wait is ESC", "\x1b\x1b", true, KeyDecode::Key, 0x001B, 2},
    {"three ESCs: the first is a key", "\x1b\x1b\x1b", false, KeyDecode::Key, 0x001B, 1},
    {"Alt with Ctrl-C is no key", "\x1b\x03", false, KeyDecode::Ignored, 0, 2},
    {"Alt with a letter is no key", "\x1bq", false, KeyDecode::Ignored, 0, 2},
    {"Alt with Q does not quit", "\x1bQ", false, KeyDecode::Ignored, 0, 2},
    {"Alt-Up (iTerm2, urxvt)", "\x1b\x1b[A", false, KeyDecode::Key, 0x3A00, 4},
    {"Alt-Page Up", "\x1b\x1b[5~", false, KeyDecode::Key, 0x3700, 5},
    {"Alt-Left, application mode", "\x1b\x1bOD", false, KeyDecode::Key, 0x3B00, 4},
    {"Alt-F1 (SS3 with parameters)", "\x1b\x1bO1;3P", false, KeyDecode::Key, 0x3F00, 7},
    {"Alt-Home is no key", "\x1b\x1b[H", false, KeyDecode::Ignored, 0, 4},
    {"Alt-Up cut short waits", "\x1b\x1b[", false, KeyDecode::NeedMore, 0, 0},
    {"Alt-Up cut short is dropped", "\x1b\x1b[1;3", true, KeyDecode::Ignored, 0, 6},
    {"Alt-Up, then a key", "\x1b\x1b[Aq", false, KeyDecode::Key, 0x3A00, 4},
    {"Alt-TAB, the Linux console's Shift-Tab", "\x1b\t", false, KeyDecode::Key, 0x0F09, 2},
    {"Alt-RETURN", "\x1b\r", false, KeyDecode::Key, 0x1C0D, 2},
    {"Alt with a multibyte character is no key", "\x1b\xE3\x81\x82", false, KeyDecode::Ignored, 0,
     4},
    {"Alt with a multibyte character cut short waits", "\x1b\xE3\x81", false, KeyDecode::NeedMore,
     0, 0},
    {"Alt with a multibyte character, then Q", "\x1b\xE3\x81\x82Q", false, KeyDecode::Ignored, 0,
     4},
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
    // SS3 with parameters, as older VTE sends modified function keys: one key, whole.
    {"Shift-F1, older VTE", "\x1bO1;2P", false, KeyDecode::Key, 0x3F00, 6},
    {"Shift-F2, older VTE, types no Q", "\x1bO1;2Q", false, KeyDecode::Ignored, 0, 6},
    {"Ctrl-F4, older VTE", "\x1bO5S", false, KeyDecode::Ignored, 0, 4},
    {"SS3 cut after its parameters waits", "\x1bO1;2", false, KeyDecode::NeedMore, 0, 0},
    // rxvt's finals: $ Shift, ^ Control, @ both.
    {"Shift-End, rxvt", "\x1b[8$", false, KeyDecode::Key, 0x3F00, 4},
    {"Shift-End, rxvt, then a key", "\x1b[8$q", false, KeyDecode::Key, 0x3F00, 4},
    {"Shift-Page Up, rxvt", "\x1b[5$", false, KeyDecode::Key, 0x3700, 4},
    {"Ctrl-Page Up, rxvt, as xterm's CSI 5;5~", "\x1b[5^", false, KeyDecode::Key, 0x3700, 4},
    {"Ctrl-Page Up, xterm", "\x1b[5;5~", false, KeyDecode::Key, 0x3700, 6},
    {"Ctrl-Shift-Page Down, rxvt", "\x1b[6@", false, KeyDecode::Key, 0x3600, 4},
    {"Shift-Home, rxvt", "\x1b[7$", false, KeyDecode::Ignored, 0, 4},
    {"Shift-Up, rxvt", "\x1b[a", false, KeyDecode::Key, 0x3A00, 3},
    {"Ctrl-Left, rxvt", "\x1bOd", false, KeyDecode::Key, 0x3B00, 3},
    {"Shift-Tab", "\x1b[Z", false, KeyDecode::Key, 0x0F09, 3},
    // Keypad in application mode.
    {"keypad -", "\x1bOm", false, KeyDecode::Key, 0x402D, 3},
    {"keypad *", "\x1bOj", false, KeyDecode::Key, 0x452A, 3},
    {"keypad +", "\x1bOk", false, KeyDecode::Key, 0x492B, 3},
    {"keypad Enter", "\x1bOM", false, KeyDecode::Key, 0x1C0D, 3},
    {"keypad 1", "\x1bOq", false, KeyDecode::Key, 0x0131, 3},
    {"keypad /", "\x1bOo", false, KeyDecode::Key, 0x322F, 3},
    // An 8-bit CSI as UTF-8 writes it (U+009B) is ESC [: its parameters type nothing.
    {"8-bit CSI", "\302\2335~", false, KeyDecode::Key, 0x3700, 4},
    // Keys the program does not read.
    {"Insert", "\x1b[2~", false, KeyDecode::Ignored, 0, 4},
    {"Delete", "\x1b[3~", false, KeyDecode::Ignored, 0, 4},
    {"Home", "\x1b[H", false, KeyDecode::Ignored, 0, 3},
    {"F5", "\x1b[15~", false, KeyDecode::Ignored, 0, 5},
    {"mouse report", "\x1b[<0;12;5M", false, KeyDecode::Ignored, 0, 10},
    {"mouse report of three bytes", "\x1b[M !!q", false, KeyDecode::Ignored, 0, 6},
    {"mouse report of three bytes cut short", "\x1b[M !", false, KeyDecode::NeedMore, 0, 0},
    {"F2 with Ctrl", "\x1b[1;5Q", false, KeyDecode::Ignored, 0, 6},
    {"focus report", "\x1b[I", false, KeyDecode::Ignored, 0, 3},
    {"a broken sequence keeps the byte that broke it", "\x1b[1\x03", false, KeyDecode::Ignored, 0,
     3},
};

// Goes through the free function, which takes no codeset and no key strings; the rows with
// multibyte characters show that it reads the bytes as UTF-8.
TEST(TerminalKeys, BytesAndSequencesDecodeToPc98Keys) {
  for (const KeyCase& c : kCases) {
    // The checks below are the same lines for the whole table, so the name in the trace is what
    // tells which row failed.
    SCOPED_TRACE(c.name);
    const KeyDecodeResult result = decodeTerminalKey(c.bytes, c.final);
    // EXPECT rather than ASSERT, so one wrong row does not hide the rows after it.
    EXPECT_EQ(result.status, c.status);
    // Checked whatever the status is: a right key with a wrong length would still spoil the next
    // key.
    EXPECT_EQ(result.consumed, c.consumed);
    if (c.status == KeyDecode::Key) {
      EXPECT_EQ(result.key, c.key) << std::hex << result.key;
    }
  }
}

// A KeyCase with the codeset added, since the same byte can mean different things. 9B opens a
// sequence in EUC-JP, so 9B 42 is the down arrow, but in Shift_JIS it leads a two-byte character,
// so 9B 41 is dropped whole.
struct CodesetCase {
  const char* name;
  CodesetFamily codeset;
  // Bytes followed by a digit are written in octal, which stops after three digits: "\2336~" is 9B
  // 36 7E. In hexadecimal the escape would swallow the 6 as well.
  std::string bytes;
  bool final;
  KeyDecode status;
  KeyCode key;  // checked when status is Key
  // Counted in bytes, not characters. The 8-bit CSI is C2 9B in UTF-8 and 9B in EUC-JP, so an
  // arrow sent with it takes three bytes in the one and two in the other.
  std::size_t consumed;
};

// 8-bit introducers as each codeset writes them, and its multibyte characters.
const CodesetCase kCodesetCases[] = {
    {"8-bit CSI in UTF-8", CodesetFamily::Utf8, "\302\233A", false, KeyDecode::Key, 0x3A00, 3},
    {"8-bit CSI in UTF-8, Home", CodesetFamily::Utf8, "\302\2331;5H", false, KeyDecode::Ignored, 0,
     6},
    {"8-bit CSI in UTF-8 cut short", CodesetFamily::Utf8, "\302\2335", false, KeyDecode::NeedMore,
     0, 0},
    {"8-bit CSI in UTF-8 cut short, dropped", CodesetFamily::Utf8, "\302\2335", true,
     KeyDecode::Ignored, 0, 3},
    {"8-bit SS3 in UTF-8", CodesetFamily::Utf8, "\302\217P", false, KeyDecode::Key, 0x3F00, 3},
    {"Alt with an 8-bit CSI in UTF-8", CodesetFamily::Utf8, "\x1b\302\233D", false, KeyDecode::Key,
     0x3B00, 4},
    {"its lead byte alone waits", CodesetFamily::Utf8, "\302", false, KeyDecode::NeedMore, 0, 0},
    {"another C1 control in UTF-8", CodesetFamily::Utf8,
     "\302\x85"
     "q",
     false, KeyDecode::Ignored, 0, 2},
    {"8-bit CSI in EUC-JP", CodesetFamily::EucJp, "\233B", false, KeyDecode::Key, 0x3D00, 2},
    {"8-bit CSI in EUC-JP with a parameter", CodesetFamily::EucJp, "\2336~", false, KeyDecode::Key,
     0x3600, 3},
    {"Alt with an 8-bit CSI in EUC-JP", CodesetFamily::EucJp, "\x1b\2335~", false, KeyDecode::Key,
     0x3700, 4},
    {"EUC-JP character", CodesetFamily::EucJp,
     "\xA4\xA2"
     "q",
     false, KeyDecode::Ignored, 0, 2},
    {"EUC-JP half-width kana", CodesetFamily::EucJp, "\x8E\xB1", false, KeyDecode::Ignored, 0, 2},
    {"EUC-JP character of JIS X 0212", CodesetFamily::EucJp, "\217\xB0\xA1", false,
     KeyDecode::Ignored, 0, 3},
    {"Alt with an EUC-JP character", CodesetFamily::EucJp, "\x1b\xA4\xA2", false,
     KeyDecode::Ignored, 0, 3},
    {"0x9B leads a Shift_JIS character", CodesetFamily::ShiftJis, "\233A", false,
     KeyDecode::Ignored, 0, 2},
    // ゲ is 83 51 in Shift_JIS: its second byte is Q's.
    {"a Shift_JIS character whose second byte is Q", CodesetFamily::ShiftJis, "\x83\x51", false,
     KeyDecode::Ignored, 0, 2},
    {"Alt with a Shift_JIS character", CodesetFamily::ShiftJis, "\x1b\x83\x51", false,
     KeyDecode::Ignored, 0, 3},
    {"Shift_JIS half-width kana", CodesetFamily::ShiftJis,
     "\xB1"
     "q",
     false, KeyDecode::Ignored, 0, 1},
    {"a Shift_JIS lead byte before RETURN", CodesetFamily::ShiftJis, "\x83\r", false,
     KeyDecode::Ignored, 0, 1},
    {"ESC [ A in Shift_JIS", CodesetFamily::ShiftJis, "\x1b[A", false, KeyDecode::Key, 0x3A00, 3},
};

TEST(TerminalKeys, EachCodesetsCharactersAndEightBitIntroducers) {
  for (const CodesetCase& c : kCodesetCases) {
    SCOPED_TRACE(c.name);
    // A new decoder for each row, as the codeset is fixed when it is constructed. No key strings
    // are passed, so the results rest on the codeset and the built-in table.
    const KeyDecodeResult result = TerminalKeyDecoder(c.codeset).decode(c.bytes, c.final);
    EXPECT_EQ(result.status, c.status);
    EXPECT_EQ(result.consumed, c.consumed);
    if (c.status == KeyDecode::Key) {
      EXPECT_EQ(result.key, c.key) << std::hex << result.key;
    }
  }
}

// A KeyCase for a decoder that also has the strings of kEntry. The codeset is no field here
// because the test uses UTF-8 for the whole table.
struct EntryCase {
  const char* name;
  std::string bytes;
  bool final;
  KeyDecode status;
  KeyCode key;  // checked when status is Key
  // Shows which reading won where the status cannot: ESC [ M is Ignored either way, but takes
  // three bytes as kEntry's kf2 and six as a mouse report.
  std::size_t consumed;
};

// A made-up entry with the key strings that differ from the built-in table: PuTTY's
// keypad, the Linux console's Shift-Tab, a key of SCO's that looks like a mouse report,
// a function key of Wyse's that begins with a control byte, and strings no key can
// have.
const std::vector<KeyCapability> kEntry = {
    {"kpADD", "\x1bOl"}, {"kpSUB", "\x1bOS"}, {"kpMUL", "\x1bOR"},   {"kpDIV", "\x1bOQ"},
    {"kpNUM", "\x1bOP"}, {"kf1", "\x1b[11~"}, {"kcbt", "\x1b\t"},    {"kf2", "\x1b[M"},
    {"khlp", "\x01@\r"}, {"kcan", "\x1b"},    {"kf4", "\r\n"},       {"kf5", "x"},
    {"kmous", "\x1b[<"}, {"kcuu1", "\233A"},  {"kUP5", "\x1b[1;5A"}, {"kf6", "\x1b[5~"},
};

// An entry's string can also change what waits: 01 is dropped at once by the built-in table, but
// here it is NeedMore, since khlp begins with it. Strings that would take over ordinary input have
// no effect: kcan is a bare ESC, kf4 begins with RETURN and kf5 is x, and those keys keep their
// codes and a length of one. kcuu1 is given as 9B 41 and still matches both ESC [ A and C2 9B 41.
const EntryCase kEntryCases[] = {
    {"PuTTY's keypad +", "\x1bOl", false, KeyDecode::Key, 0x492B, 3},
    {"PuTTY's keypad -", "\x1bOS", false, KeyDecode::Key, 0x402D, 3},
    {"PuTTY's keypad *", "\x1bOR", false, KeyDecode::Key, 0x452A, 3},
    {"PuTTY's keypad /", "\x1bOQ", false, KeyDecode::Key, 0x322F, 3},
    {"PuTTY's NumLock is no HELP", "\x1bOP", false, KeyDecode::Ignored, 0, 3},
    {"PuTTY's F1", "\x1b[11~", false, KeyDecode::Key, 0x3F00, 5},
    {"the Linux console's Shift-Tab", "\x1b\t", false, KeyDecode::Key, 0x0F09, 2},
    {"the Linux console's Shift-Tab, then a key", "\x1b\tq", false, KeyDecode::Key, 0x0F09, 2},
    {"a key that sends ESC [ M", "\x1b[M !!", false, KeyDecode::Ignored, 0, 3},
    {"a key string beginning with a control byte", "\x01@\r", false, KeyDecode::Key, 0x3F00, 3},
    {"its first byte waits for the rest", "\x01", false, KeyDecode::NeedMore, 0, 0},
    {"its first byte alone after the wait", "\x01", true, KeyDecode::Ignored, 0, 1},
    {"its first byte with something else", "\x01q", false, KeyDecode::Ignored, 0, 1},
    {"a lone ESC stays ESC", "\x1b", true, KeyDecode::Key, 0x001B, 1},
    {"RETURN stays RETURN", "\r\n", false, KeyDecode::Key, 0x1C0D, 1},
    {"x stays x", "x", false, KeyDecode::Key, 0x2A78, 1},
    {"a mouse report is still read whole", "\x1b[<0;1;1M", false, KeyDecode::Ignored, 0, 9},
    {"an 8-bit key string matches the 7-bit form", "\x1b[A", false, KeyDecode::Key, 0x3A00, 3},
    {"and the codeset's 8-bit form", "\302\233A", false, KeyDecode::Key, 0x3A00, 3},
    // A key the program does not map is read as the built-in table reads its bytes.
    {"an unmapped key string", "\x1b[5~", false, KeyDecode::Key, 0x3700, 4},
    // What the entry leaves out comes from the built-in table.
    {"Ctrl-Down, built in", "\x1b[1;5B", false, KeyDecode::Key, 0x3D00, 6},
    {"Page Down, built in", "\x1b[6~", false, KeyDecode::Key, 0x3600, 4},
    {"PuTTY's keypad - with a modifier", "\x1bO2S", false, KeyDecode::Key, 0x402D, 4},
};

TEST(TerminalKeys, TheEntrysKeyStringsComeBeforeTheBuiltInTable) {
  // One decoder serves the whole table; it is const, and each row hands it a complete input.
  const TerminalKeyDecoder decoder(CodesetFamily::Utf8, kEntry);
  for (const EntryCase& c : kEntryCases) {
    SCOPED_TRACE(c.name);
    const KeyDecodeResult result = decoder.decode(c.bytes, c.final);
    EXPECT_EQ(result.status, c.status);
    EXPECT_EQ(result.consumed, c.consumed);
    if (c.status == KeyDecode::Key) {
      EXPECT_EQ(result.key, c.key) << std::hex << result.key;
    }
  }
  // Without the entry, the same bytes are what the built-in table makes of them.
  EXPECT_EQ(decodeTerminalKey("\x1bOP", false).key, key::Help);
  // With kEntry these bytes are kpSUB, the keypad's minus, 402D.
  EXPECT_EQ(decodeTerminalKey("\x1bOS", false).status, KeyDecode::Ignored);
  // Six is ESC [ M and the three bytes of a mouse report; with kEntry the same input ended after
  // three.
  EXPECT_EQ(decodeTerminalKey("\x1b[M !!", false).consumed, 6U);
}

// Noise of every kind, read as the presenter reads it: every step uses up some bytes,
// never more than a sequence can hold, and once no more will come nothing waits.
TEST(TerminalKeys, AnyBytesAreReadThroughInBoundedStepsInEveryCodeset) {
  // A fixed seed gives the same noise on every run, so a failure can be repeated. It stands
  // outside the codeset loop, so each codeset gets a different stretch of the sequence.
  std::uint32_t seed = 12345;
  const auto next = [&seed] {
    // The product overflows on purpose: unsigned arithmetic wraps modulo 2^32, which is the
    // generator's modulus.
    seed = seed * 1103515245U + 12345U;
    // Bits 16 to 23, because the low bits of such a generator repeat after a few steps; the lowest
    // merely alternates.
    return static_cast<std::uint8_t>(seed >> 16);
  };
  // Mostly the bytes sequences are made of, so they begin and break often.
  const std::string alphabet = "\x1b\x1b\x1b[[O;15~$^@AMPq\t\r\x7f\302\233\217\203\244\343\201";
  for (const CodesetFamily codeset :
       {CodesetFamily::Utf8, CodesetFamily::EucJp, CodesetFamily::ShiftJis}) {
    // kEntry goes in here too, so its odd strings, such as the one beginning with 01, meet the
    // noise in each codeset.
    const TerminalKeyDecoder decoder(codeset, kEntry);
    std::string bytes;
    for (int i = 0; i < 200000; ++i) {
      const std::uint8_t r = next();
      // 200 of the 256 values of r pick from the alphabet and the other 56 draw a second byte of
      // any value, zero included. The alphabet has 27 entries, so its first eleven get eight
      // values of r each and the rest seven; the three ESCs together come to 24 in 256, about one
      // byte in eleven.
      bytes += r < 200 ? alphabet[r % alphabet.size()] : static_cast<char>(next());
    }
    // A view, so that dropping the front costs nothing however long the noise is. It points into
    // bytes, which must not be changed while the loop runs.
    std::string_view rest(bytes);
    while (!rest.empty()) {
      // final is true although more noise follows, so each call has to settle on something from
      // what it is given.
      const KeyDecodeResult result = decoder.decode(rest, true);
      // ASSERT, as this and the next check keep the loop finite: a step that uses up nothing would
      // leave rest as it was and repeat for ever.
      ASSERT_NE(result.status, KeyDecode::NeedMore);
      ASSERT_GE(result.consumed, 1U);
      // The bound by rest.size() also guards remove_prefix below, whose behaviour is undefined for
      // more than the view holds.
      ASSERT_LE(result.consumed, std::min<std::size_t>(rest.size(), 40));
      rest.remove_prefix(result.consumed);
    }
  }
}

// 102 bytes of a sequence that has not ended. Though final is false, the decoder must give up
// instead of waiting: with NeedMore nothing would be used up, and the caller's buffer could grow
// as long as such bytes came.
TEST(TerminalKeys, AnOverlongSequenceIsDroppedInBoundedPieces) {
  const std::string noise = "\x1b[" + std::string(100, '1');
  const KeyDecodeResult result = decodeTerminalKey(noise, false);
  EXPECT_EQ(result.status, KeyDecode::Ignored);
  EXPECT_GT(result.consumed, 0U);
  // An upper limit, not the exact length; what is left of the 102 bytes stays for later calls.
  EXPECT_LE(result.consumed, 32U);
}

// The wait is chosen by what has arrived so far. After a lone ESC it is felt as a delay of the ESC
// key, so it is short; after ESC [ the user is not waiting for a key of his own, and more bytes
// are expected.
TEST(TerminalKeys, WaitsAreShortForEscAndLongerInsideASequence) {
  // Without a second argument the delay is 100, the same value escDelayFromEnvironment gives when
  // the variable is unset.
  EXPECT_EQ(followUpWaitMilliseconds("\x1b"), 100);
  EXPECT_GE(followUpWaitMilliseconds("\x1b["), 300);
  EXPECT_GE(followUpWaitMilliseconds("\x1b[1;"), 300);
  // ESCDELAY sets the wait after a lone ESC; a begun sequence waits at least as long.
  EXPECT_EQ(followUpWaitMilliseconds("\x1b", 1500), 1500);
  // The given delay wins here because it is above the 300 a begun sequence gets at the least.
  EXPECT_EQ(followUpWaitMilliseconds("\x1b[", 1500), 1500);
  EXPECT_EQ(followUpWaitMilliseconds("\x1b", 0), 0);
  // A delay of 0 must not reach into a sequence. If ESC [ were given up at once it would be
  // dropped, and an A arriving a moment later would be read as a typed letter.
  EXPECT_GE(followUpWaitMilliseconds("\x1b[", 0), 300);
}

// The value is taken whole or not at all: "25ms" gives the default 100, not 25, and a sign or a
// leading blank does the same. Zero is a valid delay, different from an unset or empty value.
TEST(TerminalKeys, EscDelayIsReadAsNcursesReadsIt) {
  struct Case {
    const char* value;
    int ms;
  };
  // 60000 and 60001 stand on both sides of the upper limit. The fourteen-digit value does not fit
  // in 32 bits, so it shows that a huge number ends at the limit too and does not wrap to a small
  // one.
  const Case cases[] = {
      {nullptr, 100}, {"", 100},    {"250", 250},     {"0", 0},         {"25ms", 100},
      {"-5", 100},    {" 50", 100}, {"60000", 60000}, {"60001", 60000}, {"99999999999999", 60000},
  };
  for (const Case& c : cases) {
    // The null row is labelled "(unset)" so that a failure there can be told from one in the row
    // with the empty string.
    EXPECT_EQ(escDelayFromEnvironment(c.value), c.ms) << (c.value != nullptr ? c.value : "(unset)");
  }
}

}  // namespace
}  // namespace mibo
