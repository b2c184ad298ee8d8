// Shift-JIS conversions through iconv, with a cache for the program's fixed texts.
#include "platform/sjis.h"

#include <iconv.h>

#include <algorithm>
#include <cerrno>
#include <map>
#include <mutex>

namespace mibo {

namespace {
// Converts with iconv; an unconvertible sequence becomes the given replacement.
std::string convert(const char* to, const char* from, std::string_view input,
                    std::string_view replacement, int inputStep) {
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
      // Skip one unit of the bad input and mark it.
      output.append(replacement);
      const std::size_t step = std::min<std::size_t>(inLeft, static_cast<std::size_t>(inputStep));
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
  std::string converted = convert("CP932", "UTF-8", utf8, "?", 1);
  return cache.emplace(std::string(utf8), std::move(converted)).first->second;
}

std::string sjisToUtf8(std::string_view sjisText) {
  return convert("UTF-8", "CP932", sjisText, "\xEF\xBF\xBD", 1);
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
