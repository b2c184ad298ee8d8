// The text plane as plain UTF-8 lines, for --screen and for anyone comparing screens.
#include "platform/display.h"
#include "platform/output_file.h"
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
  OutputFile out;
  if (!out.open(path, OutputFile::Regular::Truncate, error)) return false;
  out.write(textPlaneToUtf8(screen));
  return out.commit(error);
}

}  // namespace mibo
