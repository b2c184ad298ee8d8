// The main screen's geometry: the graphic frame with its two columns, the divider, the
// graph window and its plot, and the text rows of the basic-data window, the lower window
// and the graph window. Graphic positions are pixels (corners inclusive); text positions
// are 1-based columns and rows, as PrintAt takes them.
#pragma once

#include "platform/console_kit.h"

namespace mibo::layout {

// A box of the graphic plane, corners inclusive.
struct Box {
  int left;
  int top;
  int right;
  int bottom;
};

// Fills a box in the kit's draw colour.
inline void FillArea(ConsoleKit& kit, const Box& box) {
  kit.FillBox(kFilledBox, box.left, box.top, box.right, box.bottom);
}

// The whole graphic plane, painted as frame before the columns are cut out of it.
constexpr Box kScreen{0, 0, 639, 399};
// The left column holds the basic-data window above the divider and the lower window
// below it; the right column is the graph window.
constexpr Box kLeftColumn{4, 16, 317, 383};
constexpr Box kRightColumn{323, 16, 635, 383};
// The stripe between the basic-data window and the lower window.
constexpr Box kDivider{4, 167, 317, 170};
// The part of the graph window the graphs draw in; clearing the graph empties it.
constexpr Box kGraphArea{330, 16, 635, 383};

// The plot of a graph: day index 0 at the left, the last day of a complete period at the
// right, values rising from the base line, the maximum kPlotHeight above it.
constexpr int kPlotLeft = 330;
constexpr int kPlotRight = 630;
constexpr int kPlotWidth = kPlotRight - kPlotLeft;
constexpr int kBaseLine = 383;
constexpr int kPlotHeight = 300;

// The rows of the title line and the basic-data window, shared by the title screen, which
// draws the labels, and the summary, which draws the figures.
constexpr int kTitleRow = 1;
constexpr int kWindowTitleRow = 2;
constexpr int kPeriodRow = 3;
constexpr int kTotalRow = 4;
constexpr int kForecastRow = 5;
constexpr int kPreviousRatioRow = 6;
constexpr int kTargetRatioRow = 7;
constexpr int kTimeRow = 8;
constexpr int kNightRow = 9;
constexpr int kMidnightRow = 10;

// The last text column of the left column; the graph window starts right after it.
constexpr int kLeftLastColumn = 40;

// The lower window: the left half of rows 11-24, and the left half of row 25, which only
// a list of ten programs reaches and nothing else uses.
constexpr int kLowerFirstRow = 11;
constexpr int kLowerLastRow = 24;
constexpr int kLowerOverflowRow = 25;
constexpr int kLowerWidth = 40;

// The texts of the graph window: caption, unit and the three scale figures (maximum,
// half, zero), all from column 42 and at most 37 columns wide.
constexpr int kGraphTextColumn = 42;
constexpr int kGraphTextWidth = 37;
constexpr int kGraphCaptionRow = 2;
constexpr int kGraphUnitRow = 3;
constexpr int kGraphMaximumRow = 6;
constexpr int kGraphHalfRow = 15;
constexpr int kGraphZeroRow = 24;

}  // namespace mibo::layout
