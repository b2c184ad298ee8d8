// Scaffolding until the platform services land; deleted by their author.
#include "platform/bios.h"
#include "platform/clock.h"
#include "platform/dos_console.h"
#include "platform/keys.h"
#include "platform/text_file.h"

namespace mibo {
std::optional<KeyCode> keyForCharacter(char) { return std::nullopt; }
bool parseKeyScript(const std::string&, std::vector<KeyCode>&, std::string&) { return false; }
// The bounds check comes before next_ moves, so once the list has run out every further call
// throws again and consumed() stays at the list's size.
KeyCode ScriptKeySource::readKey() {
  if (next_ >= keys_.size()) throw InputEnded{};
  return keys_[next_++];
}
// A date set in fixedToday_ wins; without one the answer is a constant, so it never depends on the
// host's clock.
CivilDate SystemClock::today() { return fixedToday_.value_or(CivilDate{2000, 1, 1}); }
std::string SystemClock::timeOfDay() { return "00:00:00"; }
void SystemClock::sleepMilliseconds(int) {}
std::optional<CivilDate> parseIsoDate(const std::string&) { return std::nullopt; }
std::uint16_t Bios::int18(std::uint16_t ax, std::uint16_t bx) {
  calls_.push_back({ax, bx, ax});
  return ax;
}
void DosConsole::write(std::string_view s) { transcript_.append(s); }
void DosConsole::hold() { held_ = true; }
void DosConsole::release() { held_ = false; }
// One byte is kept back for the terminator, which copy does not write: were kCapacity 8, ten bytes
// would leave length 7 and the NUL in text[7].
void LineBuffer::assign(std::string_view bytes) {
  length = std::min(bytes.size(), kCapacity - 1);
  bytes.copy(text, length);
  text[length] = '\0';
}
bool DosLineReader::next(LineBuffer&) { return false; }
std::unique_ptr<DosLineReader> openDosTextFile(const std::string&) { return nullptr; }
AppendResult appendDosLine(const std::string&, std::string_view) {
  return AppendResult::CannotOpen;
}
}  // namespace mibo
