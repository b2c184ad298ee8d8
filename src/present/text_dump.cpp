// The text plane as plain UTF-8 lines, for --screen and for anyone comparing screens.
#include "platform/display.h"
#include "present/presenter.h"

namespace mibo {

// 25 lines of 80 columns each as shown, trailing blanks kept, each ending in a line feed.
std::string textPlaneToUtf8(const Screen& screen) {
  std::string text;
  for (int row = 1; row <= kTextRows; ++row) {
    text += displayRowUtf8(screen.text, row);
    text += '\n';
  }
  return text;
}

}  // namespace mibo
