// The console kit over the planes.
#include <gtest/gtest.h>

#include "platform/console_kit.h"

namespace mibo {
namespace {

TEST(PlaneKit, PutStringWrapsAtColumn80) {
  Screen screen;
  PlaneKit kit(screen);
  kit.Locate(1, 79);
  kit.PutString("ABC");
  EXPECT_EQ(screen.text.at(79, 1).byte, 'A');
  EXPECT_EQ(screen.text.at(80, 1).byte, 'B');
  EXPECT_EQ(screen.text.at(1, 2).byte, 'C');
  EXPECT_EQ(screen.text.cursorColumn, 2);
  EXPECT_EQ(screen.text.cursorRow, 2);
}

}  // namespace
}  // namespace mibo
