// Key decoding for the terminal presenter. A sequence's extent comes from the grammar of
// escape sequences, so a whole sequence is always used up together; its key comes from
// the terminal's terminfo entry, then from the built-in table of the sequences xterm, VTE,
// tmux, screen, rxvt and the Linux console send in normal and application keypad mode.
#include "present/terminal_keys.h"

#include <algorithm>
#include <cstdint>

// ncurses' terminfo layer; its macros must not leak into the rest of the file.
#include <term.h>
#undef lines
#undef columns

namespace mibo {

namespace {

// Longest escape sequence taken as one key; anything longer is noise.
constexpr std::size_t kMaxSequence = 32;
constexpr char kEsc = '\x1b';

// A decoded key.
KeyDecodeResult pressed(KeyCode code, std::size_t consumed) {
  return {KeyDecode::Key, code, consumed};
}
// Bytes dropped without a key.
KeyDecodeResult ignored(std::size_t consumed) {
  return {KeyDecode::Ignored, 0, consumed};
}
// The sequence is not complete yet.
KeyDecodeResult needMore() {
  return {KeyDecode::NeedMore, 0, 0};
}

std::uint8_t byteAt(std::string_view s, std::size_t i) {
  return static_cast<std::uint8_t>(s[i]);
}

CapabilityMeaning keyMeaning(KeyCode key) {
  return {CapabilityRole::Key, key};
}
CapabilityMeaning noKey() {
  return {CapabilityRole::NoKey, 0};
}
// The key that types a character, if the program has one.
CapabilityMeaning typedMeaning(char c) {
  const std::optional<KeyCode> code = keyForCharacter(c);
  return code ? keyMeaning(*code) : noKey();
}

// The built-in table, with 7-bit introducers and without modifiers (see unmodified).
// A key that types a character names the character instead of a key code.
struct BuiltInKey {
  std::string_view sequence;
  KeyCode key;
  char typed;
};
constexpr BuiltInKey kBuiltInKeys[] = {
    // Cursor keys, normal and application mode; rxvt's shifted and control forms.
    {"\x1b[A", key::Up, 0},
    {"\x1b[B", key::Down, 0},
    {"\x1b[C", key::Right, 0},
    {"\x1b[D", key::Left, 0},
    {"\x1bOA", key::Up, 0},
    {"\x1bOB", key::Down, 0},
    {"\x1bOC", key::Right, 0},
    {"\x1bOD", key::Left, 0},
    {"\x1b[a", key::Up, 0},
    {"\x1b[b", key::Down, 0},
    {"\x1b[c", key::Right, 0},
    {"\x1b[d", key::Left, 0},
    {"\x1bOa", key::Up, 0},
    {"\x1bOb", key::Down, 0},
    {"\x1bOc", key::Right, 0},
    {"\x1bOd", key::Left, 0},
    // Page Up and Page Down as the PC-98 emulators map them.
    {"\x1b[5~", key::RollDown, 0},
    {"\x1b[6~", key::RollUp, 0},
    // End and F1 are HELP: xterm, VTE, the Linux console, screen and rxvt, and the Help
    // key of VT220 keyboards.
    {"\x1b[F", key::Help, 0},
    {"\x1bOF", key::Help, 0},
    {"\x1b[4~", key::Help, 0},
    {"\x1b[8~", key::Help, 0},
    {"\x1bOP", key::Help, 0},
    {"\x1b[P", key::Help, 0},
    {"\x1b[11~", key::Help, 0},
    {"\x1b[[A", key::Help, 0},
    {"\x1b[28~", key::Help, 0},
    // Shift-Tab: on the PC-98 the TAB key with SHIFT held.
    {"\x1b[Z", key::Tab, 0},
    // The keypad in application mode.
    {"\x1bOM", key::Return, 0},
    {"\x1bOm", key::KeypadMinus, 0},
    {"\x1bOj", key::KeypadStar, 0},
    {"\x1bOk", key::KeypadPlus, 0},
    {"\x1bOo", 0, '/'},
    {"\x1bOX", 0, '='},
    {"\x1bOp", 0, '0'},
    {"\x1bOq", 0, '1'},
    {"\x1bOr", 0, '2'},
    {"\x1bOs", 0, '3'},
    {"\x1bOt", 0, '4'},
    {"\x1bOu", 0, '5'},
    {"\x1bOv", 0, '6'},
    {"\x1bOw", 0, '7'},
    {"\x1bOx", 0, '8'},
    {"\x1bOy", 0, '9'},
};

// The built-in table's entry for a sequence, if it has one.
const BuiltInKey* builtInKey(std::string_view sequence) {
  for (const BuiltInKey& k : kBuiltInKeys) {
    if (k.sequence == sequence) return &k;
  }
  return nullptr;
}

// The key capabilities the program maps, and what they give.
struct MappedCapability {
  std::string_view name;
  KeyCode key;
  char typed;
};
constexpr MappedCapability kMappedCapabilities[] = {
    {"kcuu1", key::Up, 0},         {"kcud1", key::Down, 0},
    {"kcub1", key::Left, 0},       {"kcuf1", key::Right, 0},
    {"kpp", key::RollDown, 0},     {"knp", key::RollUp, 0},
    {"kend", key::Help, 0},        {"kf1", key::Help, 0},
    {"khlp", key::Help, 0},        {"kbs", key::Bs, 0},
    {"kent", key::Return, 0},      {"kcbt", key::Tab, 0},
    {"kpADD", key::KeypadPlus, 0}, {"kpSUB", key::KeypadMinus, 0},
    {"kpMUL", key::KeypadStar, 0}, {"kpDIV", 0, '/'},
};
// The modified forms (kUP Shift-Up, kUP3 Alt-Up, ... kUP8): the same key as unmodified.
constexpr MappedCapability kModifiedCapabilities[] = {
    {"kUP", key::Up, 0},     {"kDN", key::Down, 0},      {"kLFT", key::Left, 0},
    {"kRIT", key::Right, 0}, {"kPRV", key::RollDown, 0}, {"kNXT", key::RollUp, 0},
    {"kEND", key::Help, 0},
};

CapabilityMeaning meaningOfMapped(const MappedCapability& m) {
  return m.typed != 0 ? typedMeaning(m.typed) : keyMeaning(m.key);
}

// Keys that are the same key with Alt held (ESC before them); Alt with a key that
// types a character makes another character, which is no key of ours.
bool keepsItsKeyWithAlt(KeyCode key) {
  switch (key) {
    case key::Esc:
    case key::Return:
    case key::Bs:
    case key::Tab:
    case key::Up:
    case key::Down:
    case key::Left:
    case key::Right:
    case key::RollUp:
    case key::RollDown:
    case key::Help:
    case key::KeypadMinus:
    case key::KeypadPlus:
    case key::KeypadStar:
      return true;
    default:
      return false;
  }
}

// The key of a byte on its own.
CapabilityMeaning meaningOfByte(std::uint8_t b) {
  switch (b) {
    case 0x0D:
    case 0x0A:
      return keyMeaning(key::Return);
    case 0x08:
    case 0x7F:
      return keyMeaning(key::Bs);
    case 0x09:
      return keyMeaning(key::Tab);
    case 0x1B:
      return keyMeaning(key::Esc);
    default:
      break;
  }
  if (b < 0x20 || b >= 0x7F) return noKey();
  return typedMeaning(static_cast<char>(b));
}

// Bytes that are keys of their own, which no entry's key string may start with.
bool isKeyOfItsOwn(std::uint8_t b) {
  return b == 0x0D || b == 0x0A || b == 0x08 || b == 0x7F || b == 0x09 || b >= 0x20;
}

// The sequence of the same key without its modifiers, empty when it has none: xterm's
// (CSI 1;5A, CSI 5;5~), those of SS3 (old VTE's SS3 1;2P and SS3 2P) and rxvt's finals
// for ~ ($ Shift, ^ Control, @ both).
std::string unmodified(std::string_view s) {
  if (s.size() < 4 || s[0] != kEsc) return {};
  const char final = s.back();
  const std::string_view body = s.substr(2, s.size() - 3);
  const auto onlyParameters = [](std::string_view text) {
    return std::all_of(text.begin(), text.end(),
                       [](char c) { return (c >= '0' && c <= '9') || c == ';'; });
  };
  if (s[1] == 'O') {
    if (!onlyParameters(body)) return {};
    return std::string{kEsc, 'O', final};
  }
  if (s[1] != '[') return {};
  if (final == '~' || final == '$' || final == '^' || final == '@') {
    std::size_t digits = 0;
    while (digits < body.size() && body[digits] >= '0' && body[digits] <= '9') ++digits;
    if (digits == 0 || !onlyParameters(body.substr(digits))) return {};
    if (digits < body.size() && body[digits] != ';') return {};
    std::string plain = std::string{kEsc, '['} + std::string(body.substr(0, digits)) + '~';
    return plain == s ? std::string() : plain;
  }
  const bool letter = (final >= 'A' && final <= 'Z') || (final >= 'a' && final <= 'z');
  if (letter && (body == "1" || (body.substr(0, 2) == "1;" && onlyParameters(body)))) {
    return std::string{kEsc, '[', final};
  }
  return {};
}

// A key string with an 8-bit CSI or SS3 (first, or after an ESC) in its 7-bit form.
std::string withSevenBitIntroducer(std::string_view value) {
  std::string out(value);
  const std::size_t at = !out.empty() && out[0] == kEsc ? 1 : 0;
  if (at < out.size()) {
    const auto b = static_cast<std::uint8_t>(out[at]);
    if (b == 0x9B) out.replace(at, 1, std::string{kEsc, '['});
    if (b == 0x8F) out.replace(at, 1, std::string{kEsc, 'O'});
  }
  return out;
}

// Which of two meanings of one key string counts: a key over no key over none known.
int weight(CapabilityRole role) {
  switch (role) {
    case CapabilityRole::Key:
      return 3;
    case CapabilityRole::NoKey:
      return 2;
    case CapabilityRole::Other:
      return 1;
    case CapabilityRole::Skipped:
      break;
  }
  return 0;
}

}  // namespace

// How far a sequence reaches.
struct TerminalKeyDecoder::Extent {
  enum Kind { Complete, Incomplete, Broken } kind;
  // Complete: the sequence's bytes; Incomplete: those so far; Broken: those before the
  // byte that broke it, which is left to be read on its own.
  std::size_t length;
};

CapabilityMeaning meaningOfCapability(std::string_view name) {
  if (name.empty() || name[0] != 'k' || name == "kmous") return {CapabilityRole::Skipped, 0};
  for (const MappedCapability& m : kMappedCapabilities) {
    if (m.name == name) return meaningOfMapped(m);
  }
  // PuTTY's NumLock sends what is F1 elsewhere.
  if (name == "kpNUM") return noKey();
  for (const MappedCapability& m : kModifiedCapabilities) {
    if (name.substr(0, m.name.size()) != m.name) continue;
    const std::string_view modifier = name.substr(m.name.size());
    if (modifier.empty() || (modifier.size() == 1 && modifier[0] >= '2' && modifier[0] <= '9')) {
      return meaningOfMapped(m);
    }
  }
  return {CapabilityRole::Other, 0};
}

std::vector<KeyCapability> keyCapabilitiesOfLoadedEntry() {
  std::vector<KeyCapability> caps;
  if (cur_term == nullptr) return caps;
  const auto add = [&caps](const char* name) {
    if (name == nullptr || name[0] != 'k') return;
    // tigetstr's parameter is not const in every ncurses configuration.
    std::string copy(name);
    const char* value = tigetstr(copy.data());
    if (value == nullptr || value == reinterpret_cast<char*>(-1) || *value == '\0') return;
    caps.push_back({copy, value});
  };
  for (int i = 0; strnames[i] != nullptr; ++i) add(strnames[i]);
  // The entry's own names (kUP3, kpADD, ...) follow its extended booleans and numbers.
  const TERMTYPE& type = cur_term->type;
  const int firstString = type.ext_Booleans + type.ext_Numbers;
  for (int i = 0; i < type.ext_Strings; ++i) add(type.ext_Names[firstString + i]);
  return caps;
}

TerminalKeyDecoder::TerminalKeyDecoder(CodesetFamily codeset,
                                       const std::vector<KeyCapability>& entry)
    : codeset_(codeset) {
  for (const KeyCapability& cap : entry) {
    const CapabilityMeaning meaning = meaningOfCapability(cap.name);
    if (meaning.role == CapabilityRole::Skipped) continue;
    std::string sequence = withSevenBitIntroducer(cap.value);
    // A lone ESC stays the ESC key, and a byte that is a key of its own stays that key.
    if (sequence.empty() || sequence == std::string_view("\x1b", 1)) continue;
    if (isKeyOfItsOwn(static_cast<std::uint8_t>(sequence[0]))) continue;
    if (sequence.size() > kMaxSequence) continue;
    auto same = std::find_if(entry_.begin(), entry_.end(),
                             [&](const EntryKey& k) { return k.sequence == sequence; });
    if (same == entry_.end()) {
      entry_.push_back({std::move(sequence), meaning});
    } else if (weight(meaning.role) > weight(same->meaning.role)) {
      same->meaning = meaning;
    }
  }
  std::sort(entry_.begin(), entry_.end(),
            [](const EntryKey& a, const EntryKey& b) { return a.sequence < b.sequence; });
  // An entry whose key sends ESC [ M (SCO's F1) has no mouse reports of that form.
  x10Mouse_ = entryKey("\x1b[M") == nullptr;
}

const TerminalKeyDecoder::EntryKey* TerminalKeyDecoder::entryKey(std::string_view sequence) const {
  const auto at = std::lower_bound(
      entry_.begin(), entry_.end(), sequence,
      [](const EntryKey& k, std::string_view s) { return std::string_view(k.sequence) < s; });
  return at != entry_.end() && at->sequence == sequence ? &*at : nullptr;
}

const TerminalKeyDecoder::EntryKey* TerminalKeyDecoder::longestEntryPrefix(
    std::string_view s) const {
  for (std::size_t n = std::min(s.size(), kMaxSequence); n >= 1; --n) {
    if (const EntryKey* k = entryKey(s.substr(0, n))) return k;
  }
  return nullptr;
}

bool TerminalKeyDecoder::beginsEntryKey(std::string_view s) const {
  const auto at = std::lower_bound(
      entry_.begin(), entry_.end(), s,
      [](const EntryKey& k, std::string_view v) { return std::string_view(k.sequence) < v; });
  for (auto k = at; k != entry_.end(); ++k) {
    const std::string_view sequence(k->sequence);
    if (sequence.substr(0, s.size()) != s) break;
    if (sequence.size() > s.size()) return true;
  }
  return false;
}

TerminalKeyDecoder::Extent TerminalKeyDecoder::characterExtent(std::string_view s,
                                                               bool final) const {
  const std::uint8_t lead = byteAt(s, 0);
  std::size_t length = 1;
  std::uint8_t trailLow = 0x80;
  std::uint8_t trailHigh = 0xBF;
  bool gap = false;  // Shift_JIS trail bytes skip 0x7F
  switch (codeset_) {
    case CodesetFamily::EucJp:
      trailLow = 0xA1;
      trailHigh = 0xFE;
      if (lead == 0x8E) {
        length = 2;
        trailHigh = 0xDF;
      } else if (lead == 0x8F) {
        length = 3;
      } else if (lead >= 0xA1 && lead <= 0xFE) {
        length = 2;
      }
      break;
    case CodesetFamily::ShiftJis:
      if ((lead >= 0x81 && lead <= 0x9F) || (lead >= 0xE0 && lead <= 0xFC)) length = 2;
      trailLow = 0x40;
      trailHigh = 0xFC;
      gap = true;
      break;
    default:
      if (lead >= 0xC2 && lead <= 0xDF) length = 2;
      if (lead >= 0xE0 && lead <= 0xEF) length = 3;
      if (lead >= 0xF0 && lead <= 0xF4) length = 4;
      break;
  }
  for (std::size_t i = 1; i < length; ++i) {
    if (i >= s.size()) return {final ? Extent::Broken : Extent::Incomplete, i};
    const std::uint8_t b = byteAt(s, i);
    if (b < trailLow || b > trailHigh || (gap && b == 0x7F)) return {Extent::Broken, i};
  }
  return {Extent::Complete, length};
}

TerminalKeyDecoder::Extent TerminalKeyDecoder::escapeExtent(std::string_view s, bool final,
                                                            bool altAllowed) const {
  if (s.size() == 1) return {Extent::Incomplete, 1};
  const std::uint8_t next = byteAt(s, 1);
  if (next == '[') {
    if (s.size() == 2) return {Extent::Incomplete, 2};
    // The Linux console's function keys: ESC [ [ A..E.
    if (s[2] == '[') {
      if (s.size() == 3) return {Extent::Incomplete, 3};
      const std::uint8_t b = byteAt(s, 3);
      return b >= 0x40 && b <= 0x7E ? Extent{Extent::Complete, 4} : Extent{Extent::Broken, 3};
    }
    // A mouse report as xterm first sent them: three bytes of any value follow.
    if (s[2] == 'M' && x10Mouse_) {
      return s.size() >= 6 ? Extent{Extent::Complete, 6} : Extent{Extent::Incomplete, s.size()};
    }
    for (std::size_t i = 2; i < s.size(); ++i) {
      const std::uint8_t b = byteAt(s, i);
      // rxvt ends its shifted keys with '$', elsewhere an intermediate byte.
      if (b == '$' || (b >= 0x40 && b <= 0x7E)) return {Extent::Complete, i + 1};
      if (b < 0x20 || b > 0x3F) return {Extent::Broken, i};
      if (i + 1 >= kMaxSequence) return {Extent::Broken, i + 1};
    }
    return {Extent::Incomplete, s.size()};
  }
  if (next == 'O') {
    for (std::size_t i = 2; i < s.size(); ++i) {
      const std::uint8_t b = byteAt(s, i);
      if (b >= 0x30 && b <= 0x3F) {
        if (i + 1 >= kMaxSequence) return {Extent::Broken, i + 1};
        continue;
      }
      if (b >= 0x20 && b <= 0x7E) return {Extent::Complete, i + 1};
      return {Extent::Broken, i};
    }
    return {Extent::Incomplete, s.size()};
  }
  if (next == 0x1B) {
    // Three ESCs in a row are keys pressed one by one: the first is a key of its own.
    if (!altAllowed || (s.size() > 2 && s[2] == kEsc)) return {Extent::Complete, 1};
    const Extent inner = escapeExtent(s.substr(1), final, false);
    return {inner.kind, inner.length + 1};
  }
  // Alt with a byte of its own, or with a character.
  if (next < 0x80) return {Extent::Complete, 2};
  const Extent inner = characterExtent(s.substr(1), final);
  return {inner.kind, inner.length + 1};
}

CapabilityMeaning TerminalKeyDecoder::meaningOfSequence(std::string_view sequence) const {
  const EntryKey* own = entryKey(sequence);
  if (own != nullptr && own->meaning.role != CapabilityRole::Other) return own->meaning;
  if (sequence.size() >= 2 && sequence[0] == kEsc && sequence[1] != '[' && sequence[1] != 'O') {
    // ESC before a key: that key with Alt held.
    CapabilityMeaning held = noKey();
    if (sequence.size() == 2) held = meaningOfByte(byteAt(sequence, 1));
    if (sequence[1] == kEsc) held = meaningOfSequence(sequence.substr(1));
    const bool kept = held.role == CapabilityRole::Key && keepsItsKeyWithAlt(held.key);
    return kept ? held : noKey();
  }
  const std::string plain = unmodified(sequence);
  if (!plain.empty()) {
    const EntryKey* unmodifiedOwn = entryKey(plain);
    if (unmodifiedOwn != nullptr && unmodifiedOwn->meaning.role != CapabilityRole::Other) {
      return unmodifiedOwn->meaning;
    }
  }
  const BuiltInKey* builtIn = builtInKey(sequence);
  if (builtIn == nullptr && !plain.empty()) builtIn = builtInKey(plain);
  if (builtIn == nullptr) return noKey();
  return builtIn->typed != 0 ? typedMeaning(builtIn->typed) : keyMeaning(builtIn->key);
}

KeyDecodeResult TerminalKeyDecoder::decodeCanonical(std::string_view s, bool final) const {
  const auto result = [](const CapabilityMeaning& meaning, std::size_t consumed) {
    return meaning.role == CapabilityRole::Key ? pressed(meaning.key, consumed) : ignored(consumed);
  };
  const std::uint8_t first = byteAt(s, 0);
  if (first >= 0x80) {
    const Extent character = characterExtent(s, final);
    if (character.kind == Extent::Incomplete) return needMore();
    return ignored(character.length);  // no key of ours types it
  }
  if (first != 0x1B && isKeyOfItsOwn(first)) return result(meaningOfByte(first), 1);

  // ESC, or a control byte that may begin one of the entry's key strings.
  const Extent extent = first == 0x1B ? escapeExtent(s, final, true) : Extent{Extent::Complete, 1};
  if (!final && (extent.kind == Extent::Incomplete || beginsEntryKey(s))) return needMore();
  const EntryKey* own = longestEntryPrefix(s);
  if (own != nullptr &&
      (own->sequence.size() >= extent.length || extent.kind == Extent::Incomplete)) {
    return result(meaningOfSequence(own->sequence), own->sequence.size());
  }
  switch (extent.kind) {
    case Extent::Complete:
      if (first != 0x1B) return result(meaningOfByte(first), 1);
      if (extent.length == 1) return pressed(key::Esc, 1);
      return result(meaningOfSequence(s.substr(0, extent.length)), extent.length);
    case Extent::Incomplete:
      // Settled: ESC alone (or twice) is the ESC key, a cut sequence is dropped.
      if (extent.length == 1 || s.substr(0, extent.length) == std::string_view("\x1b\x1b", 2)) {
        return pressed(key::Esc, extent.length);
      }
      return ignored(extent.length);
    case Extent::Broken:
      break;
  }
  return ignored(std::max<std::size_t>(extent.length, 1));
}

KeyDecodeResult TerminalKeyDecoder::decode(std::string_view bytes, bool final) const {
  if (bytes.empty()) return needMore();
  // An 8-bit CSI or SS3 (first, or after an ESC) is read in its 7-bit form, ESC [ or
  // ESC O, as the codeset writes it: U+009B and U+008F in UTF-8, 0x9B in EUC-JP (where
  // 0x8F begins a character); in Shift_JIS 0x9B begins a character.
  const std::size_t at = bytes[0] == kEsc && bytes.size() > 1 ? 1 : 0;
  std::size_t introducer = 0;
  char sevenBit = 0;
  const std::uint8_t b = byteAt(bytes, at);
  if (codeset_ == CodesetFamily::Utf8 && b == 0xC2 && at + 1 < bytes.size()) {
    const std::uint8_t c1 = byteAt(bytes, at + 1);
    if (c1 == 0x9B || c1 == 0x8F) {
      introducer = 2;
      sevenBit = c1 == 0x9B ? '[' : 'O';
    }
  } else if (codeset_ == CodesetFamily::EucJp && b == 0x9B) {
    introducer = 1;
    sevenBit = '[';
  }
  if (introducer == 0) return decodeCanonical(bytes, final);
  std::string canonical(bytes.substr(0, at));
  canonical += kEsc;
  canonical += sevenBit;
  canonical += bytes.substr(at + introducer);
  KeyDecodeResult result = decodeCanonical(canonical, final);
  // Back to the bytes as they came: the two of the 7-bit form stand for the introducer.
  if (result.consumed > at) {
    result.consumed = std::max(result.consumed, at + 2) - 2 + introducer;
  }
  return result;
}

KeyDecodeResult decodeTerminalKey(std::string_view bytes, bool final) {
  return TerminalKeyDecoder().decode(bytes, final);
}

int escDelayFromEnvironment(const char* value) {
  constexpr int kLongest = 60000;
  if (value == nullptr || *value == '\0') return kDefaultEscDelayMs;
  int ms = 0;
  for (const char* p = value; *p != '\0'; ++p) {
    if (*p < '0' || *p > '9') return kDefaultEscDelayMs;
    ms = std::min(ms * 10 + (*p - '0'), kLongest);
  }
  return ms;
}

int followUpWaitMilliseconds(std::string_view pending, int escDelayMs) {
  constexpr int kInsideSequence = 500;
  return pending.size() <= 1 ? escDelayMs : std::max(escDelayMs, kInsideSequence);
}

}  // namespace mibo
