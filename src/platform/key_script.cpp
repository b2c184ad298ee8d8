// Key presses from a script, so the program runs without a keyboard (tests, batch use).
#include <sys/stat.h>

#include <cstdio>
#include <string_view>

#include "platform/keys.h"

namespace mibo {

namespace {

struct NamedKey {
  std::string_view name;
  KeyCode code;
};

// Tokens that name a key rather than type characters (upper case only, so "esc" types
// the three letters).
constexpr NamedKey kNamedKeys[] = {
    {"ESC", key::Esc},         {"RET", key::Return},        {"BS", key::Bs},
    {"TAB", key::Tab},         {"SPC", key::Space},         {"UP", key::Up},
    {"DOWN", key::Down},       {"LEFT", key::Left},         {"RIGHT", key::Right},
    {"ROLLUP", key::RollUp},   {"ROLLDOWN", key::RollDown}, {"HELP", key::Help},
    {"KP-", key::KeypadMinus}, {"KP+", key::KeypadPlus},    {"KP*", key::KeypadStar},
};

// Blanks between tokens: spaces, tabs and line ends (a script file may span lines).
bool isBlank(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// A character for a message, printable whatever byte it was.
std::string describe(char c) {
  const auto b = static_cast<unsigned char>(c);
  if (b > 0x20 && b < 0x7F) return std::string("'") + c + "'";
  static const char digits[] = "0123456789ABCDEF";
  return std::string("byte 0x") + digits[b >> 4] + digits[b & 0x0F];
}

}  // namespace

bool parseKeyScript(const std::string& script, std::vector<KeyCode>& keys, std::string& error) {
  std::vector<KeyCode> parsed;
  std::size_t i = 0;
  while (i < script.size()) {
    if (isBlank(script[i])) {
      ++i;
      continue;
    }
    std::size_t end = i;
    while (end < script.size() && !isBlank(script[end])) ++end;
    const std::string_view token(script.data() + i, end - i);
    bool named = false;
    for (const NamedKey& k : kNamedKeys) {
      if (token == k.name) {
        parsed.push_back(k.code);
        named = true;
        break;
      }
    }
    if (!named) {
      for (char c : token) {
        const auto code = keyForCharacter(c);
        if (!code) {
          error = "no key types " + describe(c) + " in the key script";
          return false;
        }
        parsed.push_back(*code);
      }
    }
    i = end;
  }
  keys = std::move(parsed);
  return true;
}

bool loadKeysOption(const std::string& value, std::vector<KeyCode>& keys, std::string& error) {
  if (value.empty() || value[0] != '@') return parseKeyScript(value, keys, error);
  const std::string path = value.substr(1);
  // Only a regular file: a device such as /dev/zero would be read for ever, and opening
  // a FIFO would wait for a writer.
  struct stat info {};
  bool ok = ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
  std::string text;
  std::FILE* file = ok ? std::fopen(path.c_str(), "rb") : nullptr;
  ok = file != nullptr;
  if (ok) {
    char chunk[4096];
    std::size_t n = 0;
    while ((n = std::fread(chunk, 1, sizeof chunk, file)) > 0) text.append(chunk, n);
    ok = std::ferror(file) == 0;
    std::fclose(file);
  }
  if (!ok) {
    error = "cannot read the key script " + path;
    return false;
  }
  return parseKeyScript(text, keys, error);
}

KeyCode ScriptKeySource::readKey() {
  if (next_ >= keys_.size()) throw InputEnded{};
  return keys_[next_++];
}

}  // namespace mibo
