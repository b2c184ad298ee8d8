// Keys for the correction tests: a small script of typed characters and named keys, and
// a key source that keeps the text plane as it stood at every key read.
#pragma once

#include <gtest/gtest.h>

#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/keys.h"
#include "state/context.h"
#include "support/test_support.h"

namespace mibo::test {

// The PC-9801 key a typed character comes from.
inline KeyCode typedKey(char c) {
  if (c >= '1' && c <= '9') {
    return makeKey(static_cast<std::uint8_t>(c - '1' + 1), static_cast<std::uint8_t>(c));
  }
  switch (c) {
    case '0':
      return makeKey(0x0A, '0');
    case '-':
      return makeKey(scan::Minus, '-');
    case '+':
      return makeKey(scan::Semicolon, '+');
    case 'y':
      return makeKey(scan::Y, 'y');
    case 'n':
      return makeKey(scan::N, 'n');
    case 'a':
      return makeKey(0x1D, 'a');
    case 'e':
      return makeKey(scan::E, 'e');
    case 'h':
      return makeKey(scan::H, 'h');
    case 'q':
      return makeKey(scan::Q, 'q');
    default:
      throw std::invalid_argument(std::string("no key for ") + c);
  }
}

// "1 2 - RET": ESC RET BS SPC ROLLUP ROLLDOWN name keys; any other token is typed
// character by character.
inline std::vector<KeyCode> keyScript(const std::string& script) {
  std::vector<KeyCode> keys;
  std::istringstream in(script);
  std::string token;
  while (in >> token) {
    if (token == "ESC") {
      keys.push_back(makeKey(scan::Esc, 0x1B));
    } else if (token == "RET") {
      keys.push_back(makeKey(scan::Return, 0x0D));
    } else if (token == "BS") {
      keys.push_back(makeKey(scan::Bs, 0x08));
    } else if (token == "SPC") {
      keys.push_back(makeKey(scan::Space, ' '));
    } else if (token == "ROLLUP") {
      keys.push_back(makeKey(scan::RollUp, 0));
    } else if (token == "ROLLDOWN") {
      keys.push_back(makeKey(scan::RollDown, 0));
    } else {
      for (char c : token) keys.push_back(typedKey(c));
    }
  }
  return keys;
}

// Plays a key script; before handing out each key it keeps the text plane and the totals,
// so a test can look at what the user saw while the program waited.
class WatchingKeys : public KeySource {
 public:
  WatchingKeys(const Context& ctx, const std::string& script)
      : ctx_(ctx), keys_(keyScript(script)) {}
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
