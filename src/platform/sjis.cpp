// Shift-JIS conversions through iconv, with a cache for the program's fixed texts.
#include "platform/sjis.h"

#include <iconv.h>

#include <algorithm>
#include <cerrno>
#include <map>
#include <mutex>

namespace mibo {

namespace {

// Bytes of the UTF-8 sequence the input starts with, as far as it is well formed
// (at least 1), so one bad character costs one replacement and nothing after it.
std::size_t utf8Length(std::string_view rest) {
  const auto b = static_cast<unsigned char>(rest[0]);
  std::size_t want = 1;
  if (b >= 0xC2 && b <= 0xDF) want = 2;
  if (b >= 0xE0 && b <= 0xEF) want = 3;
  if (b >= 0xF0 && b <= 0xF4) want = 4;
  std::size_t n = 1;
  while (n < want && n < rest.size()) {
    const auto c = static_cast<unsigned char>(rest[n]);
    if (c < 0x80 || c > 0xBF) break;
    ++n;
  }
  return n;
}

// Bytes of the Shift-JIS character that starts the input (1 or 2).
std::size_t sjisLength(std::string_view rest) {
  if (rest.size() >= 2 && isLeadByte(static_cast<std::uint8_t>(rest[0]))) {
    const auto trail = static_cast<std::uint8_t>(rest[1]);
    if (trail >= 0x40 && trail <= 0xFC && trail != 0x7F) return 2;
  }
  return 1;
}

// Converts with iconv; each character it cannot take becomes the replacement once.
std::string convert(const char* to, const char* from, std::string_view input,
                    std::string_view replacement, bool fromUtf8) {
  iconv_t cd = iconv_open(to, from);
  if (cd == reinterpret_cast<iconv_t>(-1)) return std::string(input);
  std::string output;
  std::string buffer(input);
  char* in = buffer.data();
  std::size_t inLeft = buffer.size();
  char chunk[256];
  while (inLeft > 0) {
    char* outPtr = chunk;
    std::size_t outLeft = sizeof chunk;
    const std::size_t rc = iconv(cd, &in, &inLeft, &outPtr, &outLeft);
    output.append(chunk, sizeof chunk - outLeft);
    if (rc == static_cast<std::size_t>(-1) && errno != E2BIG) {
      // Skip the character iconv stopped at and mark it.
      output.append(replacement);
      const std::string_view rest(in, inLeft);
      const std::size_t step = fromUtf8 ? utf8Length(rest) : sjisLength(rest);
      in += step;
      inLeft -= step;
      iconv(cd, nullptr, nullptr, nullptr, nullptr);
    }
  }
  iconv_close(cd);
  return output;
}
}  // namespace

const std::string& sjis(std::string_view utf8) {
  static std::mutex mutex;
  static std::map<std::string, std::string, std::less<>> cache;
  std::lock_guard<std::mutex> lock(mutex);
  auto it = cache.find(utf8);
  if (it != cache.end()) return it->second;
  std::string converted = convert("CP932", "UTF-8", utf8, "?", true);
  return cache.emplace(std::string(utf8), std::move(converted)).first->second;
}

std::string sjisToUtf8(std::string_view sjisText) {
  return convert("UTF-8", "CP932", sjisText, "\xEF\xBF\xBD", false);
}

std::string cutSjis(std::string_view sjisText, std::size_t maxBytes) {
  std::size_t i = 0;
  while (i < sjisText.size()) {
    const auto b = static_cast<std::uint8_t>(sjisText[i]);
    const std::size_t width = isLeadByte(b) && i + 1 < sjisText.size() ? 2 : 1;
    if (i + width > maxBytes) break;
    i += width;
  }
  return std::string(sjisText.substr(0, i));
}

}  // namespace mibo
