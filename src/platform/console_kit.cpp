// The console kit over the planes: clipping, clamping and the text wrap of the PC-98.
#include "platform/console_kit.h"

#include <algorithm>
#include <cstdlib>

namespace mibo {

void PlaneKit::SetScreenMode(int mode) {
  if (mode == 85) {
    screen_.graphics.visible = true;
    return;
  }
  // Back to plain text use: graphics hidden, default palette, colour 7, cursor shown.
  screen_.graphics.visible = false;
  screen_.graphics.palette = GraphicPlane::defaultPalette();
  textColour_ = 7;
  screen_.text.clear(7);
  screen_.text.cursorVisible = true;
}

void PlaneKit::ClearScreen(int) {
  screen_.text.clear(static_cast<std::uint8_t>(textColour_));
  screen_.graphics.pixels.fill(0);
  screen_.text.cursorColumn = 1;
  screen_.text.cursorRow = 1;
}

void PlaneKit::SetCursorVisible(int on) { screen_.text.cursorVisible = on != 0; }

void PlaneKit::SetPalette(int index, std::int32_t rgb) {
  if (index < 0 || index > 15) return;
  const auto component = [rgb](int shift) {
    return static_cast<std::uint8_t>((static_cast<std::uint32_t>(rgb) >> shift) & 0x0F);
  };
  screen_.graphics.palette[static_cast<std::size_t>(index)] =
      Rgb4{component(0), component(8), component(16)};
}

void PlaneKit::SetDrawColour(int colour) { drawColour_ = colour & 0x0F; }

void PlaneKit::FillBox(int, int x1, int y1, int x2, int y2) {
  const int left = std::max(0, std::min(x1, x2));
  const int right = std::min(kGraphicWidth - 1, std::max(x1, x2));
  const int top = std::max(0, std::min(y1, y2));
  const int bottom = std::min(kGraphicHeight - 1, std::max(y1, y2));
  for (int y = top; y <= bottom; ++y) {
    for (int x = left; x <= right; ++x) {
      screen_.graphics.set(x, y, static_cast<std::uint8_t>(drawColour_));
    }
  }
}

void PlaneKit::MoveTo(int x, int y) {
  currentX_ = x;
  currentY_ = y;
}

void PlaneKit::LineTo(int x, int y) {
  // Bresenham over the whole segment; set() clips each dot to the screen.
  long x0 = currentX_;
  long y0 = currentY_;
  const long x1 = x;
  const long y1 = y;
  const long dx = std::labs(x1 - x0);
  const long dy = -std::labs(y1 - y0);
  const long sx = x0 < x1 ? 1 : -1;
  const long sy = y0 < y1 ? 1 : -1;
  long err = dx + dy;
  while (true) {
    screen_.graphics.set(static_cast<int>(x0), static_cast<int>(y0),
                         static_cast<std::uint8_t>(drawColour_));
    if (x0 == x1 && y0 == y1) break;
    const long e2 = 2 * err;
    if (e2 >= dy) {
      err += dy;
      x0 += sx;
    }
    if (e2 <= dx) {
      err += dx;
      y0 += sy;
    }
  }
  currentX_ = x;
  currentY_ = y;
}

void PlaneKit::PutPixel(int x, int y) {
  screen_.graphics.set(x, y, static_cast<std::uint8_t>(drawColour_));
}

void PlaneKit::SetTextColour(int colour) { textColour_ = colour & 0x1F; }

void PlaneKit::Locate(int row, int column) {
  screen_.text.cursorRow = std::clamp(row, 1, kTextRows);
  screen_.text.cursorColumn = std::clamp(column, 1, kTextColumns);
}

void PlaneKit::PutString(const char* text) {
  if (text == nullptr) return;
  TextPlane& plane = screen_.text;
  int column = plane.cursorColumn;
  int row = plane.cursorRow;
  for (const char* p = text; *p != '\0'; ++p) {
    if (row > kTextRows) break;
    if (*p == '\n') {
      column = 1;
      ++row;
      continue;
    }
    if (column > kTextColumns) {
      column = 1;
      ++row;
      if (row > kTextRows) break;
    }
    plane.at(column, row) =
        TextCell{static_cast<std::uint8_t>(*p), static_cast<std::uint8_t>(textColour_)};
    ++column;
  }
  // The cursor stays on the screen even after the text ran off its end.
  if (column > kTextColumns && row < kTextRows) {
    column = 1;
    ++row;
  }
  plane.cursorRow = std::clamp(row, 1, kTextRows);
  plane.cursorColumn = std::clamp(column, 1, kTextColumns);
}

}  // namespace mibo
