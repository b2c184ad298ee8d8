// Messages for standard output: converted from Shift-JIS to what the user's terminal
// reads, held while the screen belongs to a presenter, and kept free of control bytes.
#include "platform/dos_console.h"

#include <iconv.h>
#include <langinfo.h>
#include <locale.h>

#include <cerrno>
#include <cstdlib>

#include "platform/sjis.h"

namespace mibo {

namespace {

// Strict conversion; false when any byte cannot be carried over.
bool convertStrict(std::string_view input, const std::string& to, std::string& output) {
  iconv_t cd = ::iconv_open(to.c_str(), "CP932");
  if (cd == reinterpret_cast<iconv_t>(-1)) return false;
  std::string buffer(input);
  char* in = buffer.data();
  std::size_t inLeft = buffer.size();
  output.clear();
  char chunk[512];
  bool ok = true;
  while (inLeft > 0) {
    char* out = chunk;
    std::size_t outLeft = sizeof chunk;
    const std::size_t rc = ::iconv(cd, &in, &inLeft, &out, &outLeft);
    output.append(chunk, sizeof chunk - outLeft);
    if (rc == static_cast<std::size_t>(-1) && errno != E2BIG) {
      ok = false;
      break;
    }
  }
  if (ok) {
    char* out = chunk;
    std::size_t outLeft = sizeof chunk;
    ::iconv(cd, nullptr, nullptr, &out, &outLeft);
    output.append(chunk, sizeof chunk - outLeft);
  }
  ::iconv_close(cd);
  return ok;
}

// The message with the function-key sequence taken out and other controls made visible.
std::string safeBytes(std::string_view sjisText) {
  std::string text;
  std::size_t i = 0;
  while (i < sjisText.size()) {
    if (sjisText.substr(i, kShowFunctionKeyLine.size()) == kShowFunctionKeyLine) {
      i += kShowFunctionKeyLine.size();
      continue;
    }
    const auto b = static_cast<unsigned char>(sjisText[i]);
    if (b == '\r' && i + 1 < sjisText.size() && sjisText[i + 1] == '\n') {
      ++i;  // a DOS line end: the terminal wants only the line feed
      continue;
    }
    // Shift-JIS trail bytes are never below 40h, so this cannot split a character.
    const bool control = (b < 0x20 && b != '\n' && b != '\t') || b == 0x7F;
    text.push_back(control ? '?' : sjisText[i]);
    ++i;
  }
  return text;
}

}  // namespace

std::string userCodeset() {
  locale_t loc = ::newlocale(LC_CTYPE_MASK, "", static_cast<locale_t>(nullptr));
  if (loc != static_cast<locale_t>(nullptr)) {
    const char* name = ::nl_langinfo_l(CODESET, loc);
    std::string codeset = name != nullptr ? name : "";
    ::freelocale(loc);
    return codeset;
  }
  // A locale that is not installed still says what the terminal speaks: the part of
  // its name between '.' and '@' (ja_JP.eucJP, ja_JP.SJIS@euro).
  for (const char* variable : {"LC_ALL", "LC_CTYPE", "LANG"}) {
    const char* value = std::getenv(variable);
    if (value == nullptr || *value == '\0') continue;
    const std::string name = value;
    const std::size_t dot = name.find('.');
    if (dot == std::string::npos) return {};
    return name.substr(dot + 1, name.find('@', dot) - dot - 1);
  }
  return {};
}

std::string toUserCodeset(std::string_view sjisText, const std::string& codeset) {
  const std::string target = codeset.empty() ? userCodeset() : codeset;
  std::string output;
  if (!target.empty() && convertStrict(sjisText, target, output)) return output;
  return sjisToUtf8(sjisText);
}

DosConsole::~DosConsole() {
  release();
}

void DosConsole::write(std::string_view sjisText) {
  transcript_.append(sjisText);
  if (held_) {
    pending_.emplace_back(sjisText);
    return;
  }
  emit(sjisText);
}

void DosConsole::showFunctionKeyLine() {
  transcript_.append(kShowFunctionKeyLine);
  functionKeyLineShown_ = true;
}

void DosConsole::hold() {
  held_ = true;
}

void DosConsole::release() {
  held_ = false;
  std::vector<std::string> waiting;
  waiting.swap(pending_);
  for (const std::string& message : waiting) emit(message);
}

void DosConsole::emit(std::string_view sjisText) {
  if (out_ == nullptr) return;
  const std::string text = toUserCodeset(safeBytes(sjisText), codeset_);
  errno = 0;
  const bool whole = std::fwrite(text.data(), 1, text.size(), out_) == text.size();
  if ((std::fflush(out_) != 0 || !whole) && writeError_ == 0) {
    writeError_ = errno != 0 ? errno : EIO;
  }
}

}  // namespace mibo
