// The console and graphics kit: the operations the program uses to draw, and their
// implementation over the two planes.
#pragma once

#include <cstdint>

#include "platform/planes.h"

namespace mibo {

// The kind of box FillBox draws: a filled one (the only kind the program uses).
constexpr int kFilledBox = 3;

class ConsoleKit {
 public:
  virtual ~ConsoleKit() = default;
  // 85: text over 16-colour graphics; -1: back to plain text use.
  virtual void SetScreenMode(int mode) = 0;
  // Text blank, graphics in colour 0, cursor at (1, 1).
  virtual void ClearScreen(int mode) = 0;
  virtual void SetCursorVisible(int on) = 0;
  // rgb = red + green * 256 + blue * 65536, each 0-15.
  virtual void SetPalette(int index, std::int32_t rgb) = 0;
  virtual void SetDrawColour(int colour) = 0;
  // kFilledBox: a filled box, corners inclusive, clipped to the screen.
  virtual void FillBox(int kind, int x1, int y1, int x2, int y2) = 0;
  virtual void MoveTo(int x, int y) = 0;
  // Clipped line from the current point; (x, y) becomes the current point.
  virtual void LineTo(int x, int y) = 0;
  virtual void PutPixel(int x, int y) = 0;
  virtual void SetTextColour(int colour) = 0;
  // 1-based, clamped to the screen.
  virtual void Locate(int row, int column) = 0;
  // Zero-terminated Shift-JIS from the cursor; see PlaneKit for wrapping.
  virtual void PutString(const char* text) = 0;
};

// The kit over a Screen. Text past column 80 goes on at column 1 of the next row; a line
// feed moves to column 1 of the next row without writing; nothing is written past row 25.
class PlaneKit : public ConsoleKit {
 public:
  explicit PlaneKit(Screen& screen) : screen_(screen) {}
  void SetScreenMode(int mode) override;
  void ClearScreen(int mode) override;
  void SetCursorVisible(int on) override;
  void SetPalette(int index, std::int32_t rgb) override;
  void SetDrawColour(int colour) override;
  void FillBox(int kind, int x1, int y1, int x2, int y2) override;
  void MoveTo(int x, int y) override;
  void LineTo(int x, int y) override;
  void PutPixel(int x, int y) override;
  void SetTextColour(int colour) override;
  void Locate(int row, int column) override;
  void PutString(const char* text) override;

  int textColour() const { return textColour_; }

 private:
  Screen& screen_;
  int drawColour_ = 7;
  int textColour_ = 7;
  int currentX_ = 0;
  int currentY_ = 0;
};

}  // namespace mibo
