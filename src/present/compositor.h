// The two planes composed into the picture the PC-98 showed: graphics in their palette
// colours, text over them in the kit's eight colours, drawn with the compiled-in font.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/planes.h"

namespace mibo {

// A 640x400 picture, three bytes (red, green, blue) per pixel, rows top to bottom.
struct RgbImage {
  static constexpr int kWidth = kGraphicWidth;
  static constexpr int kHeight = kGraphicHeight;
  std::vector<std::uint8_t> pixels = std::vector<std::uint8_t>(kWidth * kHeight * 3, 0);

  // Colour of a pixel; outside the picture reads as black.
  Rgb8 at(int x, int y) const;
  void set(int x, int y, Rgb8 colour);
};

// A palette entry at 8 bits per component (each 4-bit value times 17).
Rgb8 paletteRgb(const Rgb4& entry);
// The full-intensity colour of a text colour number (its value mod 8).
Rgb8 textRgb(int colourNumber);

// The screen as a person saw it: blinking drawn steady, the cursor (a bar over the
// bottom two pixel rows of its cell, inverting what is under it) where the kit shows it.
RgbImage composeScreen(const Screen& screen);

}  // namespace mibo
