// The console kit over the planes: clipping, clamping and the text wrap of the PC-98.
#include "platform/console_kit.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "platform/sjis.h"

namespace mibo {

namespace {

// Coordinates this far out are clipped before stepping, so a wild end point cannot make
// the line walk billions of dots that all fall off the screen.
constexpr long kStepLimit = 1L << 16;

// Cuts the segment (x0,y0)-(x1,y1) to a box a little larger than the screen; false when
// it misses the screen entirely.
bool clipSegment(double& x0, double& y0, double& x1, double& y1) {
  const double minX = -1.0;
  const double maxX = kGraphicWidth;
  const double minY = -1.0;
  const double maxY = kGraphicHeight;
  double t0 = 0.0;
  double t1 = 1.0;
  const double dx = x1 - x0;
  const double dy = y1 - y0;
  const double p[4] = {-dx, dx, -dy, dy};
  const double q[4] = {x0 - minX, maxX - x0, y0 - minY, maxY - y0};
  for (int i = 0; i < 4; ++i) {
    if (p[i] == 0.0) {
      if (q[i] < 0.0) return false;
      continue;
    }
    const double r = q[i] / p[i];
    if (p[i] < 0.0) {
      t0 = std::max(t0, r);
    } else {
      t1 = std::min(t1, r);
    }
    if (t0 > t1) return false;
  }
  const double ox = x0;
  const double oy = y0;
  x0 = ox + t0 * dx;
  y0 = oy + t0 * dy;
  x1 = ox + t1 * dx;
  y1 = oy + t1 * dy;
  return true;
}

// The nearest whole number, halves away from zero, of a coordinate clipped to the box
// above (so in range of long); as lround, without making mibo need libm for it.
long nearest(double v) {
  return static_cast<long>(v < 0.0 ? v - 0.5 : v + 0.5);
}

}  // namespace

void PlaneKit::SetScreenMode(int mode) {
  if (mode == 85) {
    screen_.graphics.visible = true;
    return;
  }
  if (mode != -1) return;
  // Back to plain text use: graphics hidden, default palette, colour 7, cursor shown.
  screen_.graphics.visible = false;
  screen_.graphics.palette = GraphicPlane::defaultPalette();
  textColour_ = 7;
  screen_.text.clear(7);
  screen_.text.cursorVisible = true;
}

void PlaneKit::ClearScreen(int) {
  // Blanks in plain white: a reverse colour left set would cover the graphics.
  screen_.text.clear(7);
  screen_.graphics.pixels.fill(0);
  screen_.text.cursorColumn = 1;
  screen_.text.cursorRow = 1;
}

void PlaneKit::SetCursorVisible(int on) {
  screen_.text.cursorVisible = on != 0;
}

void PlaneKit::SetPalette(int index, std::int32_t rgb) {
  if (index < 0 || index > 15) return;
  const auto component = [rgb](int shift) {
    return static_cast<std::uint8_t>((static_cast<std::uint32_t>(rgb) >> shift) & 0x0F);
  };
  screen_.graphics.palette[static_cast<std::size_t>(index)] =
      Rgb4{component(0), component(8), component(16)};
}

void PlaneKit::SetDrawColour(int colour) {
  drawColour_ = colour & 0x0F;
}

void PlaneKit::FillBox(int, int x1, int y1, int x2, int y2) {
  // The program only ever asks for kind 3 (filled); every kind fills.
  const int left = std::max(0, std::min(x1, x2));
  const int right = std::min(kGraphicWidth - 1, std::max(x1, x2));
  const int top = std::max(0, std::min(y1, y2));
  const int bottom = std::min(kGraphicHeight - 1, std::max(y1, y2));
  if (left > right || top > bottom) return;
  // A row at a time: the graph window is cleared at every change of period.
  const auto colour = static_cast<std::uint8_t>(drawColour_ & 0x0F);
  const auto width = static_cast<std::size_t>(right - left + 1);
  for (int y = top; y <= bottom; ++y) {
    std::memset(&screen_.graphics.pixels[static_cast<std::size_t>(y * kGraphicWidth + left)],
                colour, width);
  }
}

void PlaneKit::MoveTo(int x, int y) {
  currentX_ = x;
  currentY_ = y;
}

void PlaneKit::LineTo(int x, int y) {
  long x0 = currentX_;
  long y0 = currentY_;
  long x1 = x;
  long y1 = y;
  currentX_ = x;
  currentY_ = y;
  const auto far = [](long v) { return v < -kStepLimit || v > kStepLimit; };
  if (far(x0) || far(y0) || far(x1) || far(y1)) {
    double fx0 = static_cast<double>(x0);
    double fy0 = static_cast<double>(y0);
    double fx1 = static_cast<double>(x1);
    double fy1 = static_cast<double>(y1);
    if (!clipSegment(fx0, fy0, fx1, fy1)) return;
    x0 = nearest(fx0);
    y0 = nearest(fy0);
    x1 = nearest(fx1);
    y1 = nearest(fy1);
  }
  // Bresenham; set() drops the dots that fall off the screen.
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
}

void PlaneKit::PutPixel(int x, int y) {
  screen_.graphics.set(x, y, static_cast<std::uint8_t>(drawColour_));
}

void PlaneKit::SetTextColour(int colour) {
  textColour_ = colour & 0x1F;
}

void PlaneKit::Locate(int row, int column) {
  screen_.text.cursorRow = std::clamp(row, 1, kTextRows);
  screen_.text.cursorColumn = std::clamp(column, 1, kTextColumns);
}

void PlaneKit::PutString(const char* text) {
  if (text == nullptr) return;
  TextPlane& plane = screen_.text;
  const auto colour = static_cast<std::uint8_t>(textColour_);
  int column = plane.cursorColumn;
  int row = plane.cursorRow;
  for (const char* p = text; *p != '\0'; ++p) {
    const auto byte = static_cast<std::uint8_t>(*p);
    if (byte == 0x0A) {
      column = 1;
      ++row;
      if (row > kTextRows) break;
      continue;
    }
    if (column > kTextColumns) {
      column = 1;
      ++row;
    }
    if (row > kTextRows) break;
    const auto next = static_cast<std::uint8_t>(p[1]);
    if (isLeadByte(byte) && isTrailByte(next)) {
      // One character in two cells; after column 80 its trail goes on to the next row.
      plane.putPair(column, row, byte, next, colour);
      ++p;
      if (++column > kTextColumns) {
        column = 1;
        ++row;
        if (row > kTextRows) break;
      }
      ++column;
      continue;
    }
    plane.put(column, row, byte, colour);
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
