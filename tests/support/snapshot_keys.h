// A key source that plays keys and keeps a copy of the whole screen as it stood when
// each key was read, for the tests of windows that wait for keys while they draw.
#pragma once

#include <cstddef>
#include <utility>
#include <vector>

#include "platform/keys.h"
#include "platform/planes.h"

namespace mibo::test {

class SnapshotKeys : public KeySource {
 public:
  SnapshotKeys(const Screen& screen, std::vector<KeyCode> keys)
      : screen_(screen), keys_(std::move(keys)) {}
  KeyCode readKey() override {
    if (next_ >= keys_.size()) throw InputEnded{};
    seen.push_back(screen_);
    return keys_[next_++];
  }
  std::size_t consumed() const { return next_; }
  std::vector<Screen> seen;

 private:
  const Screen& screen_;
  std::vector<KeyCode> keys_;
  std::size_t next_ = 0;
};

}  // namespace mibo::test
