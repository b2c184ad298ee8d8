// A PNG file read back as 8-bit RGB, for the tests of the pictures the program writes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "present/compositor.h"

namespace mibo::test {

struct PngPicture {
  int width = 0;
  int height = 0;
  bool storedAsRgb = false;  // the file itself is 8-bit RGB without alpha
  std::vector<std::uint8_t> pixels;
  Rgb8 at(int x, int y) const;
};

// The picture in a PNG file; width 0 when it is no readable PNG.
PngPicture readPngFile(const std::string& path);

}  // namespace mibo::test
