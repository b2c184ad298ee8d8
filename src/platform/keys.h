// Keys as the PC-9801 keyboard BIOS gives them: scan code in the high byte, character
// code in the low byte. Every key source (terminal, window, script) speaks these codes.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace mibo {

using KeyCode = std::uint16_t;

// PC-9801 scan codes of the keys the program reads.
namespace scan {
constexpr std::uint8_t Esc = 0x00;
constexpr std::uint8_t Minus = 0x0B;  // the key carrying '-' and '='
constexpr std::uint8_t Bs = 0x0E;
constexpr std::uint8_t Tab = 0x0F;
constexpr std::uint8_t Q = 0x10;
constexpr std::uint8_t E = 0x12;
constexpr std::uint8_t Y = 0x15;
constexpr std::uint8_t I = 0x17;
constexpr std::uint8_t Return = 0x1C;
constexpr std::uint8_t S = 0x1E;
constexpr std::uint8_t H = 0x22;
constexpr std::uint8_t Semicolon = 0x26;  // ';' and '+'
constexpr std::uint8_t Colon = 0x27;      // ':' and '*'
constexpr std::uint8_t B = 0x2D;
constexpr std::uint8_t N = 0x2E;
constexpr std::uint8_t M = 0x2F;
constexpr std::uint8_t Slash = 0x32;  // '/' and '?'
constexpr std::uint8_t Space = 0x34;
constexpr std::uint8_t RollUp = 0x36;
constexpr std::uint8_t RollDown = 0x37;
constexpr std::uint8_t Up = 0x3A;
constexpr std::uint8_t Left = 0x3B;
constexpr std::uint8_t Right = 0x3C;
constexpr std::uint8_t Down = 0x3D;
constexpr std::uint8_t Help = 0x3F;
constexpr std::uint8_t KeypadMinus = 0x40;
constexpr std::uint8_t KeypadStar = 0x45;
constexpr std::uint8_t KeypadPlus = 0x49;
}  // namespace scan

constexpr KeyCode makeKey(std::uint8_t scanCode, std::uint8_t character) {
  return static_cast<KeyCode>((scanCode << 8) | character);
}
constexpr std::uint8_t scanOf(KeyCode key) {
  return static_cast<std::uint8_t>(key >> 8);
}
constexpr std::uint8_t charOf(KeyCode key) {
  return static_cast<std::uint8_t>(key & 0xFF);
}

// Whole codes of the keys that type no letter, digit or punctuation. The control keys
// carry their ASCII code; cursor, roll and HELP keys carry 0; the keypad keys type
// their sign.
namespace key {
constexpr KeyCode Esc = makeKey(scan::Esc, 0x1B);
constexpr KeyCode Return = makeKey(scan::Return, 0x0D);
constexpr KeyCode Bs = makeKey(scan::Bs, 0x08);
constexpr KeyCode Tab = makeKey(scan::Tab, 0x09);
constexpr KeyCode Space = makeKey(scan::Space, 0x20);
constexpr KeyCode Up = makeKey(scan::Up, 0);
constexpr KeyCode Down = makeKey(scan::Down, 0);
constexpr KeyCode Left = makeKey(scan::Left, 0);
constexpr KeyCode Right = makeKey(scan::Right, 0);
constexpr KeyCode RollUp = makeKey(scan::RollUp, 0);
constexpr KeyCode RollDown = makeKey(scan::RollDown, 0);
constexpr KeyCode Help = makeKey(scan::Help, 0);
constexpr KeyCode KeypadMinus = makeKey(scan::KeypadMinus, '-');
constexpr KeyCode KeypadPlus = makeKey(scan::KeypadPlus, '+');
constexpr KeyCode KeypadStar = makeKey(scan::KeypadStar, '*');
}  // namespace key

// The key a typed character comes from (letters in either case, digits and the
// punctuation the program reads); nullopt for characters no key of ours carries.
std::optional<KeyCode> keyForCharacter(char c);

// Thrown by a key source when input has ended (script run out, window closed, Ctrl-C,
// hang-up): the program then ends as after Q, from wherever it was waiting.
struct InputEnded {};

// Where keys come from. The presenter behind it shows the planes before it waits.
class KeySource {
 public:
  virtual ~KeySource() = default;
  // Blocks until a key; throws InputEnded when there will be none.
  virtual KeyCode readKey() = 0;
  // Called while the program pauses without reading keys, so the screen is shown.
  virtual void present() {}
};

// Keys from a script: tokens separated by blanks; ESC RET BS TAB SPC UP DOWN LEFT RIGHT
// ROLLUP ROLLDOWN HELP KP- KP+ KP* name keys, any other token is typed character by
// character. Returns false with a message when a character has no key.
bool parseKeyScript(const std::string& script, std::vector<KeyCode>& keys, std::string& error);

// The value of --keys: a script, or "@FILE" for a script read from that file. Returns
// false with a message when the file cannot be read or the script has a bad character.
bool loadKeysOption(const std::string& value, std::vector<KeyCode>& keys, std::string& error);

// A key source that plays a prepared list of keys, then throws InputEnded.
class ScriptKeySource : public KeySource {
 public:
  explicit ScriptKeySource(std::vector<KeyCode> keys) : keys_(std::move(keys)) {}
  KeyCode readKey() override;
  std::size_t consumed() const { return next_; }

 private:
  std::vector<KeyCode> keys_;
  std::size_t next_ = 0;
};

}  // namespace mibo
