// The text colours the screen tests configure: three different numbers, so that a text
// drawn in the wrong one shows.
#pragma once

#include <cstdint>

namespace mibo::test {

constexpr std::int16_t kWordColour = 7;
constexpr std::int16_t kTotalColour = 3;
constexpr std::int16_t kWindowTitleColour = 5;

}  // namespace mibo::test
