// Text output, windows, key input and every drawing of the main screen.
#pragma once

#include <cstdarg>
#include <cstdint>
#include <string>

#include "report/history.h"
#include "state/context.h"
#include "state/totals.h"

namespace mibo {

// Formats printf-style into ctx.out; the format is Shift-JIS (see sjis()).
void formatOutput(Context& ctx, const char* format, ...);
// Prints ctx.out at (column, row) in a text colour.
void PrintAt(Context& ctx, int column, int row, int colour);
// Shorthand: format, then print.
void PrintFormatted(Context& ctx, int column, int row, int colour, const char* format, ...);
// Writes width blanks at the column of every row in the range, in the word colour.
void BlankRows(Context& ctx, int column, int firstRow, int lastRow, int width);
// Which part of a key ReadKey returns.
enum class KeyPart { ScanCode = 0, CharacterCode = 1, WholeKey = -1 };
// Waits for a key and returns that part of it.
int ReadKey(Context& ctx, KeyPart part);
// Draws (colour 8) or removes (colour 0) the divider above the lower window.
void DrawDivider(Context& ctx, int colour);
// Whether clearing the lower window draws the divider and the "基本" title again; the
// telephone detail, which covers them, leaves them off.
enum class Divider { Restore = 0, Leave = 1 };
// Empties the lower window.
void ClearLowerWindow(Context& ctx, Divider divider);
// Empties the plot area and the graph texts; the frame stays.
void ClearGraphWindow(Context& ctx);
// A figure line of the left column: the label at column 3, blanks, then the figure with
// its unit where its field of fieldWidth columns starts, so that a figure of that width
// ends in column 35 (label and figure in Shift-JIS, one colour). A wider figure stays at
// that column while it ends by column 40; only one that would reach the graph window
// moves left, just enough to end in column 40, into the blanks after the label (all of
// them if it must, never over the label). What the
// figure and the label leave of columns 3-40 is blanked, so no digit or half character of
// an earlier, wider figure stays.
void PrintFigureLine(Context& ctx, int row, int colour, const std::string& label, int fieldWidth,
                     const std::string& figure);
// The same for a whole number printed at least width wide ("%6ld"), then the unit (UTF-8).
void PrintAmountLine(Context& ctx, int row, int colour, const char* label, int width,
                     std::int64_t value, const char* unit);

// Title and basic-data window, summary panel.

// Prepares the display and draws everything that stays for the whole run.
void DrawTitleScreen(Context& ctx);
// Loads the configured background, frame and graph colours into palette entries 0, 8, 9, 10.
void LoadPaletteSettings(Context& ctx);
// Today's date in the title line.
void DrawToday(Context& ctx);
// The shown main period's dates on row 3; its end must be complete.
void DrawPeriodLine(Context& ctx);
// Writes the total, connection time and band shares of the shown period.
void DrawPeriodValues(Context& ctx);
// Writes the forecast and the ratios to the period before and to the target.
void DrawForecastLines(Context& ctx, int offset);

// A ratio as "%<integerWidth>d.%1d" shows it, but with a single leading minus sign
// (-12.5, -0.5) and a field that widens instead of wrapping.
std::string formatRatio(std::int32_t tenths, int integerWidth);

// Reports.
void DrawNetChargeList(Context& ctx);
void DrawProgramChargeList(Context& ctx);
void DrawBestTen(Context& ctx);
void DrawTelephoneDetail(Context& ctx, int offset);
// Writes the help window; it stays until the lower window is used for something else.
void DrawHelp(Context& ctx);
// Lets the user step the shown period until RETURN; returns the chosen offset.
int SelectPeriod(Context& ctx, int offset);
void DrawPeriodGraph(Context& ctx, int offset);
void DrawNetGraph(Context& ctx, int net, int offset);
int GraphHeight(std::int32_t value, std::int32_t maximum);
int ChooseDetailNet(Context& ctx, int offset);
void DrawNetDetail(Context& ctx, int net, int offset);

// The chart of periods side by side, on both planes in place of the main screen: per
// period a column of its telephone total (palette 9) with each net's fee stacked on it
// (kChartNetColours), a scale in yen on the left and the years below.
inline constexpr int kChartNetColours[10] = {10, 12, 14, 13, 11, 2, 4, 6, 5, 3};
struct ChartArea {
  int left = 72;  // the first column of pixels the columns take, and the last
  int right = 631;
  int top = 64;      // the highest row a column reaches at the top of the scale
  int bottom = 367;  // the row the columns stand on
};
inline constexpr ChartArea kChartArea{};
// The top of the scale for the highest column: a multiple of its step (1, 2 or 5 times a
// power of ten) with at most five steps.
struct ChartScale {
  std::int64_t top = 0;
  std::int64_t step = 0;
};
ChartScale chartScale(std::int64_t highest);
void DrawHistoryChart(Context& ctx, const HistoryRows& history);

}  // namespace mibo
