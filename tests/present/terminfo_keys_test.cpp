// Every key capability of the terminfo entries of common terminals, read as the terminal
// presenter reads them, through the decoder it builds from them.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "present/terminal_keys.h"
#include "support/test_support.h"

// ncurses' terminfo layer; its macros must not leak into the rest of the file.
#include <term.h>
#undef lines
#undef columns

namespace mibo {
namespace {

struct Terminal {
  const char* name;
  const char* package;  // where Debian has its entry; nullptr: tried where it is installed
};

const Terminal kTerminals[] = {
    {"xterm", "ncurses-base"},           {"xterm-256color", "ncurses-base"},
    {"vt100", "ncurses-base"},           {"vt220", "ncurses-base"},
    {"linux", "ncurses-base"},           {"rxvt-unicode-256color", "ncurses-base"},
    {"screen-256color", "ncurses-base"}, {"tmux-256color", "ncurses-base"},
    {"putty", "ncurses-term"},           {"konsole", "ncurses-term"},
    {"gnome-256color", "ncurses-term"},  {"st-256color", "ncurses-term"},
    {"alacritty", "ncurses-term"},       {"kitty", "ncurses-term"},
    {"iterm2", "ncurses-term"},          {"foot", nullptr},  // not in Debian 12's ncurses-term
};

// The PC-98 key of each terminal key the README's key table names.
struct ReadmeKey {
  const char* capability;
  KeyDecode status;
  KeyCode key;
};
const ReadmeKey kReadmeKeys[] = {
    {"kcuu1", KeyDecode::Key, 0x3A00}, {"kcud1", KeyDecode::Key, 0x3D00},
    {"kcub1", KeyDecode::Key, 0x3B00}, {"kcuf1", KeyDecode::Key, 0x3C00},
    {"kpp", KeyDecode::Key, 0x3700},   {"knp", KeyDecode::Key, 0x3600},
    {"kend", KeyDecode::Key, 0x3F00},  {"kf1", KeyDecode::Key, 0x3F00},
    {"khlp", KeyDecode::Key, 0x3F00},  {"kbs", KeyDecode::Key, 0x0E08},
    {"kent", KeyDecode::Key, 0x1C0D},  {"kcbt", KeyDecode::Key, 0x0F09},
    {"kpADD", KeyDecode::Key, 0x492B}, {"kpSUB", KeyDecode::Key, 0x402D},
    {"kpMUL", KeyDecode::Key, 0x452A}, {"kpDIV", KeyDecode::Key, 0x322F},
    {"kpNUM", KeyDecode::Ignored, 0},
};
// The modified forms, with Shift (no digit) or a modifier digit: the same key.
const ReadmeKey kReadmeModifiedKeys[] = {
    {"kUP", KeyDecode::Key, 0x3A00},  {"kDN", KeyDecode::Key, 0x3D00},
    {"kLFT", KeyDecode::Key, 0x3B00}, {"kRIT", KeyDecode::Key, 0x3C00},
    {"kPRV", KeyDecode::Key, 0x3700}, {"kNXT", KeyDecode::Key, 0x3600},
    {"kEND", KeyDecode::Key, 0x3F00},
};

// The key the README gives a capability, when it names one.
const ReadmeKey* readmeKey(const std::string& capability) {
  for (const ReadmeKey& k : kReadmeKeys) {
    if (capability == k.capability) return &k;
  }
  for (const ReadmeKey& k : kReadmeModifiedKeys) {
    const std::string base = k.capability;
    if (capability == base) return &k;
    if (capability.size() == base.size() + 1 && capability.compare(0, base.size(), base) == 0 &&
        capability.back() >= '3' && capability.back() <= '8') {
      return &k;
    }
  }
  return nullptr;
}

// The key capabilities of an entry as the presenter reads them; false when the entry is
// not installed.
bool loadEntry(const char* name, std::vector<KeyCapability>& caps) {
  const int null = ::open("/dev/null", O_RDWR | O_CLOEXEC);
  int error = 0;
  const bool found = setupterm(name, null, &error) == 0;
  if (found) {
    caps = keyCapabilitiesOfLoadedEntry();
    del_curterm(cur_term);
  }
  ::close(null);
  return found;
}

// The key capabilities infocmp lists for an entry (their names).
std::set<std::string> infocmpKeyNames(const std::string& name) {
  std::set<std::string> names;
  std::istringstream lines(test::shellOutput("infocmp -1 -x -q " + test::shellQuoted(name)));
  for (std::string line; std::getline(lines, line);) {
    const std::size_t start = line.find_first_not_of(" \t");
    const std::size_t equals = line.find('=');
    if (start == std::string::npos || equals == std::string::npos || line[start] != 'k') continue;
    names.insert(line.substr(start, equals - start));
  }
  return names;
}

std::string printable(const std::string& bytes) {
  std::string out;
  for (const char c : bytes) {
    const auto b = static_cast<unsigned char>(c);
    if (b == 0x1B) {
      out += "\\E";
    } else if (b < 0x20 || b == 0x7F) {
      out += '^';
      out += static_cast<char>(b ^ 0x40);
    } else {
      out += c;
    }
  }
  return out;
}

// One key string fed to the decoder: one key or none, whole, whatever follows it, and
// nothing decided before its last byte.
void checkKeyString(const TerminalKeyDecoder& decoder, const std::string& bytes,
                    KeyDecodeResult& whole) {
  whole = decoder.decode(bytes, false);
  EXPECT_NE(whole.status, KeyDecode::NeedMore);
  EXPECT_EQ(whole.consumed, bytes.size());
  const KeyDecodeResult settled = decoder.decode(bytes, true);
  EXPECT_EQ(settled.status, whole.status);
  EXPECT_EQ(settled.key, whole.key);
  EXPECT_EQ(settled.consumed, bytes.size());
  const KeyDecodeResult followed = decoder.decode(bytes + "q", false);
  EXPECT_EQ(followed.status, whole.status);
  EXPECT_EQ(followed.key, whole.key);
  EXPECT_EQ(followed.consumed, bytes.size());
  for (std::size_t n = 1; n < bytes.size(); ++n) {
    EXPECT_EQ(decoder.decode(bytes.substr(0, n), false).status, KeyDecode::NeedMore)
        << "after " << n << " bytes";
  }
}

TEST(TerminfoKeys, EveryKeyOfCommonTerminalsIsOneKeyOrNoneAndTheMappedOnesAsTheReadmeSays) {
  for (const Terminal& terminal : kTerminals) {
    SCOPED_TRACE(terminal.name);
    std::vector<KeyCapability> caps;
    if (!loadEntry(terminal.name, caps)) {
      if (terminal.package == nullptr) continue;
      MIBO_MISSING(std::string("the terminfo entry ") + terminal.name, terminal.package);
    }
    ASSERT_FALSE(caps.empty());
    // Every key capability of the entry, its own extended names included.
    if (test::haveProgram("infocmp")) {
      std::set<std::string> names;
      for (const KeyCapability& cap : caps) names.insert(cap.name);
      EXPECT_EQ(names, infocmpKeyNames(terminal.name));
    }
    const TerminalKeyDecoder decoder(CodesetFamily::Utf8, caps);
    const TerminalKeyDecoder eucJp(CodesetFamily::EucJp, caps);
    for (const KeyCapability& cap : caps) {
      SCOPED_TRACE(cap.name + "=" + printable(cap.value));
      std::string bytes = cap.value;
      // A mouse capability is the start of a report; a whole report is fed.
      if (cap.name == "kmous") bytes += bytes == "\x1b[M" ? " !!" : "0;12;5M";
      KeyDecodeResult whole;
      checkKeyString(decoder, bytes, whole);
      if (cap.name == "kmous") {
        EXPECT_EQ(whole.status, KeyDecode::Ignored);
      }
      if (const ReadmeKey* expected = readmeKey(cap.name)) {
        EXPECT_EQ(whole.status, expected->status);
        if (expected->status == KeyDecode::Key) {
          EXPECT_EQ(whole.key, expected->key) << std::hex << whole.key;
        }
      }
      // The same key with an 8-bit introducer, as UTF-8 and EUC-JP write it.
      if (bytes.size() >= 3 && bytes[0] == '\x1b' && (bytes[1] == '[' || bytes[1] == 'O')) {
        const std::string rest = bytes.substr(2);
        const std::string utf8 = (bytes[1] == '[' ? "\302\233" : "\302\217") + rest;
        const KeyDecodeResult eight = decoder.decode(utf8, false);
        EXPECT_EQ(eight.status, whole.status) << "UTF-8 C1";
        EXPECT_EQ(eight.key, whole.key) << "UTF-8 C1";
        EXPECT_EQ(eight.consumed, utf8.size()) << "UTF-8 C1";
        if (bytes[1] == '[') {
          const std::string euc = "\233" + rest;
          const KeyDecodeResult eucResult = eucJp.decode(euc, false);
          EXPECT_EQ(eucResult.status, whole.status) << "EUC-JP C1";
          EXPECT_EQ(eucResult.key, whole.key) << "EUC-JP C1";
          EXPECT_EQ(eucResult.consumed, euc.size()) << "EUC-JP C1";
        }
      }
    }
  }
}

// The keys of the faults met in real terminals, read through their own entries.
struct TerminalKeyCase {
  const char* terminal;
  const char* package;
  std::string bytes;
  KeyDecode status;
  KeyCode key;
};

TEST(TerminfoKeys, KeysThatTheirEntriesGiveAMeaningOfTheirOwn) {
  const TerminalKeyCase cases[] = {
      {"putty", "ncurses-term", "\x1bOS", KeyDecode::Key, 0x402D},    // keypad -
      {"putty", "ncurses-term", "\x1bOl", KeyDecode::Key, 0x492B},    // keypad +
      {"putty", "ncurses-term", "\x1bOR", KeyDecode::Key, 0x452A},    // keypad *
      {"putty", "ncurses-term", "\x1bOP", KeyDecode::Ignored, 0},     // NumLock
      {"putty", "ncurses-term", "\x1b[11~", KeyDecode::Key, 0x3F00},  // F1
      {"linux", "ncurses-base", "\x1b\t", KeyDecode::Key, 0x0F09},    // Shift-Tab
      {"iterm2", "ncurses-term", "\x1b\x1b[A", KeyDecode::Key, 0x3A00},
      {"iterm2", "ncurses-term", "\x1b\x1b[5~", KeyDecode::Key, 0x3700},
      {"gnome-256color", "ncurses-term", "\x1bO1;2Q", KeyDecode::Ignored, 0},
      {"rxvt-unicode-256color", "ncurses-base", "\x1b[8$", KeyDecode::Key, 0x3F00},
      {"rxvt-unicode-256color", "ncurses-base", "\x1b[5^", KeyDecode::Key, 0x3700},
      // Where the entry says nothing, the built-in table: xterm's modified keys.
      {"vt100", "ncurses-base", "\x1b[1;5D", KeyDecode::Key, 0x3B00},
      {"vt100", "ncurses-base", "\x1b[6;2~", KeyDecode::Key, 0x3600},
  };
  for (const TerminalKeyCase& c : cases) {
    SCOPED_TRACE(std::string(c.terminal) + " " + printable(c.bytes));
    std::vector<KeyCapability> caps;
    if (!loadEntry(c.terminal, caps)) {
      MIBO_MISSING(std::string("the terminfo entry ") + c.terminal, c.package);
    }
    const KeyDecodeResult result =
        TerminalKeyDecoder(CodesetFamily::Utf8, caps).decode(c.bytes, false);
    EXPECT_EQ(result.status, c.status);
    EXPECT_EQ(result.consumed, c.bytes.size());
    if (c.status == KeyDecode::Key) {
      EXPECT_EQ(result.key, c.key) << std::hex << result.key;
    }
  }
}

}  // namespace
}  // namespace mibo
