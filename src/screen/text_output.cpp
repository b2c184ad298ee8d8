// Printing the output line at a position, blanking rows, reading keys, and restoring
// the parts of the main screen that reports draw over.
#include <algorithm>
#include <cstdio>

#include "platform/sjis.h"
#include "screen/layout.h"
#include "screen/screen.h"

namespace mibo {

namespace {
// printf-style formatting into the output line, always zero-terminated.
void formatInto(Context& ctx, const char* format, std::va_list args) {
  // Text beyond 255 bytes is cut off. Every print shares this buffer, so an argument must not
  // point into it: DrawTelephoneDetail copies its formatted label to a string before printing with
  // it.
  std::vsnprintf(ctx.out.text, OutputLine::kCapacity, format, args);
}
}  // namespace

void formatOutput(Context& ctx, const char* format, ...) {
  std::va_list args;
  va_start(args, format);
  formatInto(ctx, format, args);
  va_end(args);
}

// Prints whatever the output line holds at the moment. Column comes first here, but Locate takes
// the row first.
void PrintAt(Context& ctx, int column, int row, int colour) {
  ctx.kit.SetTextColour(colour);
  ctx.kit.Locate(row, column);
  ctx.kit.PutString(ctx.out.text);
}

void PrintFormatted(Context& ctx, int column, int row, int colour, const char* format, ...) {
  std::va_list args;
  va_start(args, format);
  formatInto(ctx, format, args);
  va_end(args);
  PrintAt(ctx, column, row, colour);
}

void BlankRows(Context& ctx, int column, int firstRow, int lastRow, int width) {
  // Clamped to 1-255 so that the blanks and their terminator fit the output line, whose former
  // text is lost.
  if (width < 1) width = 1;
  if (width > static_cast<int>(OutputLine::kCapacity) - 1) {
    width = static_cast<int>(OutputLine::kCapacity) - 1;
  }
  for (int i = 0; i < width; ++i) ctx.out.text[i] = ' ';
  ctx.out.text[width] = '\0';
  for (int row = firstRow; row <= lastRow; ++row) {
    PrintAt(ctx, column, row, ctx.config.settings.wordColor);
  }
}

int ReadKey(Context& ctx, KeyPart part) {
  const KeyCode key = ctx.keys->readKey();
  switch (part) {
    case KeyPart::ScanCode:
      return scanOf(key);
    case KeyPart::CharacterCode:
      return charOf(key);
    case KeyPart::WholeKey:
      break;
  }
  return key;
}

void DrawDivider(Context& ctx, int colour) {
  ctx.kit.SetDrawColour(colour);
  FillArea(ctx.kit, layout::kDivider);
}

void ClearLowerWindow(Context& ctx, Divider divider) {
  BlankRows(ctx, 1, layout::kLowerFirstRow, layout::kLowerLastRow, layout::kLowerWidth);
  BlankRows(ctx, 1, layout::kLowerOverflowRow, layout::kLowerOverflowRow, layout::kLowerWidth);
  if (divider == Divider::Leave) return;
  // Puts back the frame colour and the title, since DrawTelephoneDetail paints the divider in
  // colour 0 and prints its own title.
  DrawDivider(ctx, 8);
  PrintFormatted(ctx, 18, layout::kWindowTitleRow, ctx.config.settings.windowTitleColor, "%s",
                 sjis("基本").c_str());
}

// Lines up the digits of different figures on column 35. With field width 6 the figure starts at
// 35 - 6 + 1 = 30; the 4-byte label "合計" ends at column 6, so 23 blanks go between. Lengths in
// bytes serve as columns, which holds for Shift-JIS text.
void PrintFigureLine(Context& ctx, int row, int colour, const std::string& label, int fieldWidth,
                     const std::string& figure) {
  constexpr int kLabelColumn = 3;
  constexpr int kFieldEnd = 35;
  const int labelEnd = kLabelColumn + static_cast<int>(label.size()) - 1;
  const int width = static_cast<int>(figure.size());
  int start = kFieldEnd - fieldWidth + 1;
  if (start + width - 1 > layout::kLeftLastColumn) {
    // A figure too wide for the column moves left, but no further than just behind the label.
    start = std::max(layout::kLeftLastColumn + 1 - width, labelEnd + 1);
  }
  // The empty string padded to a width gives the gap; a negative width would pad by its absolute
  // value, hence the floor of 0.
  PrintFormatted(ctx, kLabelColumn, row, colour, "%s%*s%s", label.c_str(),
                 std::max(start - labelEnd - 1, 0), "", figure.c_str());
  const int end = std::max(start, labelEnd + 1) + width - 1;
  // Blanks the rest of the row, so no tail of a longer earlier line stays.
  if (end < layout::kLeftLastColumn) {
    BlankRows(ctx, end + 1, row, row, layout::kLeftLastColumn - end);
  }
}

void PrintAmountLine(Context& ctx, int row, int colour, const char* label, int width,
                     std::int64_t value, const char* unit) {
  char digits[32];
  // The width is a minimum: a longer number keeps all its digits and makes the figure wider.
  std::snprintf(digits, sizeof digits, "%*lld", width, static_cast<long long>(value));
  PrintFigureLine(ctx, row, colour, sjis(label), width, digits + sjis(unit));
}

void ClearGraphWindow(Context& ctx) {
  ctx.kit.SetDrawColour(0);
  FillArea(ctx.kit, layout::kGraphArea);
  // The fill is for the graphics; the captions are text, overprinted with blanks row by row.
  for (int row : {layout::kGraphCaptionRow, layout::kGraphUnitRow, layout::kGraphMaximumRow,
                  layout::kGraphHalfRow, layout::kGraphZeroRow}) {
    BlankRows(ctx, layout::kGraphTextColumn, row, row, layout::kGraphTextWidth);
  }
}

}  // namespace mibo
