// A key source for the dialog tests that keeps the text plane and the totals as they
// stood at every key read, and checks of what it kept.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/keys.h"
#include "state/context.h"
#include "support/test_support.h"

namespace mibo::test {

// Plays a key script; before handing out each key it keeps the text plane and the totals,
// so a test can look at what the user saw while the program waited.
class WatchingKeys : public KeySource {
 public:
  WatchingKeys(const Context& ctx, const std::string& script)
      : ctx_(ctx), keys_(scriptKeys(script)) {}
  KeyCode readKey() override {
    seen.push_back(ctx_.screen.text);
    seenTotals.push_back(ctx_.totals);
    if (next_ >= keys_.size()) throw InputEnded{};
    return keys_[next_++];
  }
  // Called while the program pauses without reading keys.
  void present() override { presented.push_back(ctx_.screen.text); }
  std::size_t consumed() const { return next_; }
  std::size_t size() const { return keys_.size(); }
  // The text plane at each read, the last one at the read that found no key.
  std::vector<TextPlane> seen;
  std::vector<Totals> seenTotals;
  // The text plane at each pause.
  std::vector<TextPlane> presented;

 private:
  const Context& ctx_;
  std::vector<KeyCode> keys_;
  std::size_t next_ = 0;
};

// textAt over a kept text plane.
inline std::string seenAt(const TextPlane& plane, int column, int row, int width) {
  static Screen scratch;
  scratch.text = plane;
  return textAt(scratch, column, row, width);
}

// True when the plane shows exactly this text from (column, row) on, over its own width.
inline ::testing::AssertionResult shows(const TextPlane& plane, int column, int row,
                                        const std::string& expected) {
  const std::string got = seenAt(plane, column, row, columnsOf(expected));
  if (got == expected) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "(" << column << ", " << row << ") shows \"" << got
                                       << "\", expected \"" << expected << "\"";
}

// Blanks of the given width.
inline std::string blanks(int width) {
  return std::string(static_cast<std::size_t>(width), ' ');
}

}  // namespace mibo::test
