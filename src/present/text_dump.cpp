// The text plane as plain UTF-8 lines, for --screen and for anyone comparing screens.
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform/display.h"
#include "present/presenter.h"

namespace mibo {

std::string textPlaneToUtf8(const Screen& screen) {
  std::string text;
  for (int row = 1; row <= kTextRows; ++row) {
    text += displayRowUtf8(screen.text, row);
    text += '\n';
  }
  return text;
}

bool writeScreenText(const Screen& screen, const std::string& path, std::string& error) {
  const std::string text = textPlaneToUtf8(screen);
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) {
    error = "cannot write " + path + ": " + std::strerror(errno);
    return false;
  }
  bool ok = std::fwrite(text.data(), 1, text.size(), file) == text.size() && std::fflush(file) == 0;
  // The reason of a failed write, before fclose can change errno.
  int reason = ok ? 0 : errno;
  if (std::fclose(file) != 0 && ok) {
    ok = false;
    reason = errno;
  }
  if (!ok) error = "cannot write " + path + ": " + std::strerror(reason != 0 ? reason : EIO);
  return ok;
}

}  // namespace mibo
