// The periods side by side as a picture: a column per period, the telephone total at its
// foot and each net's fee stacked on it, drawn with the screen's kit, palette and font.
#include <algorithm>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "platform/sjis.h"
#include "report/text.h"
#include "screen/screen.h"

namespace mibo {

namespace {

constexpr int kCellWidth = 8;
constexpr int kCellHeight = 16;
constexpr int kTelephoneColour = 9;
constexpr int kFrameColour = 8;

// The text row that holds a row of pixels.
int rowOf(int y) {
  return y / kCellHeight + 1;
}

// The pixel row of a value on the scale.
int yOf(std::int64_t value, std::int64_t top) {
  const ChartArea& a = kChartArea;
  const std::int64_t height = a.bottom - a.top;
  const std::int64_t clamped = std::clamp<std::int64_t>(value, 0, top);
  return a.bottom - static_cast<int>(top > 0 ? (clamped * height + top / 2) / top : 0);
}

// Prints UTF-8 text at (column, row), cut to the columns given.
void PrintText(Context& ctx, int column, int row, int colour, const std::string& utf8, int width) {
  const std::string sjisText = sjis(cutToWidth(printableUtf8(utf8), width));
  PrintFormatted(ctx, column, row, colour, "%s", sjisText.c_str());
}

// A small filled box in a colour, in the text cell at (column, row), for the legend.
void LegendBox(Context& ctx, int column, int row, int colour) {
  ctx.kit.SetDrawColour(colour);
  const int x = (column - 1) * kCellWidth;
  const int y = (row - 1) * kCellHeight;
  ctx.kit.FillBox(kFilledBox, x + 1, y + 3, x + 2 * kCellWidth - 3, y + kCellHeight - 4);
}

// The legend from column 2 of rows 2 and 3: the telephone total and each net's title,
// each title cut to the widest that lets every colour drawn be named in the two rows.
void DrawLegend(Context& ctx, const HistoryNets& nets) {
  std::vector<std::pair<int, std::string>> items = {{kTelephoneColour, "電話料金"}};
  for (std::size_t n = 0; n < nets.titles.size() && n < std::size(kChartNetColours); ++n) {
    items.emplace_back(kChartNetColours[n], printableUtf8(nets.titles[n]));
  }
  // Lays the items out with labels cut to `widest` columns, drawing them when asked; false
  // when some item found no room.
  const auto layOut = [&](int widest, bool draw) {
    int column = 2;
    int row = 2;
    for (const auto& [box, label] : items) {
      const std::string shown = cutToWidth(label, widest);
      const int width = displayWidth(shown);
      if (column + 3 + width > kTextColumns && row < 3) {
        column = 2;
        ++row;
      }
      if (column + 3 + width > kTextColumns) return false;
      if (draw) {
        LegendBox(ctx, column, row, box);
        PrintText(ctx, column + 3, row, ctx.config.settings.wordColor, shown, width);
      }
      column += 3 + width + 2;
    }
    return true;
  };
  constexpr int kWidest = 16;
  constexpr int kNarrowest = 4;  // two full-width characters
  int widest = kWidest;
  while (widest > kNarrowest && !layOut(widest, false)) --widest;
  layOut(widest, true);
}

}  // namespace

ChartScale chartScale(std::int64_t highest) {
  ChartScale scale;
  std::int64_t power = 1;
  while (true) {
    for (const std::int64_t factor : {1, 2, 5}) {
      const std::int64_t step = factor * power;
      if (highest <= step * 5) {
        scale.step = step;
        scale.top = std::max<std::int64_t>(1, (highest + step - 1) / step) * step;
        return scale;
      }
    }
    power *= 10;
  }
}

void DrawHistoryChart(Context& ctx, const HistoryRows& history) {
  ConsoleKit& kit = ctx.kit;
  const MainSettings& s = ctx.config.settings;
  const ChartArea& a = kChartArea;
  const std::vector<HistoryRow>& rows = history.rows;
  kit.SetScreenMode(85);
  kit.ClearScreen(0);
  kit.SetCursorVisible(0);
  LoadPaletteSettings(ctx);

  // The highest column: the telephone total and every net's fee, none below 0.
  const auto parts = [](const HistoryRow& r) {
    std::vector<std::int64_t> p = {std::max<std::int64_t>(r.telephone, 0)};
    for (const std::int64_t fee : r.fees) p.push_back(std::max<std::int64_t>(fee, 0));
    return p;
  };
  std::int64_t highest = 0;
  for (const HistoryRow& r : rows) {
    std::int64_t sum = 0;
    for (const std::int64_t part : parts(r)) sum += part;
    highest = std::max(highest, sum);
  }
  const ChartScale scale = chartScale(highest);

  // The title, the legend and the scale.
  if (!rows.empty()) {
    PrintText(ctx, 2, 1, s.titleColor,
              "電話料金とネット課金  " + isoDate(rows.front().period.start) + " ～ " +
                  isoDate(rows.back().period.end) + "  " + std::to_string(rows.size()) + " 期間",
              78);
  }
  DrawLegend(ctx, history.nets);
  PrintText(ctx, 2, rowOf(a.top) - 1, s.wordColor, "円", 2);
  kit.SetDrawColour(kFrameColour);
  for (std::int64_t value = 0; value <= scale.top; value += scale.step) {
    const int y = yOf(value, scale.top);
    for (int x = a.left; x <= a.right; x += 4) kit.PutPixel(x, y);
    const std::string label = grouped(value);
    const int width = displayWidth(label);
    PrintText(ctx, 9 - width, rowOf(y), s.wordColor, label, width);
  }
  kit.MoveTo(a.left - 1, a.top);
  kit.LineTo(a.left - 1, a.bottom + 1);
  kit.LineTo(a.right, a.bottom + 1);

  // A column per period, its parts stacked from the foot in the legend's colours.
  const int slots = std::max<int>(1, static_cast<int>(rows.size()));
  const int width = a.right - a.left + 1;
  int labelEnd = 0;
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const int x1 = a.left + static_cast<int>(static_cast<long>(i) * width / slots);
    const int next = a.left + static_cast<int>(static_cast<long>(i + 1) * width / slots);
    // A gap between columns while they are wide enough to keep one.
    const int x2 = next - 1 - (next - x1 >= 3 ? 1 : 0);
    std::int64_t base = 0;
    const std::vector<std::int64_t> p = parts(rows[i]);
    for (std::size_t k = 0; k < p.size(); ++k) {
      if (p[k] <= 0) continue;
      const int colour =
          k == 0 ? kTelephoneColour : kChartNetColours[(k - 1) % std::size(kChartNetColours)];
      const int yBase = yOf(base, scale.top);
      const int yTop = yOf(base + p[k], scale.top);
      base += p[k];
      if (yTop >= yBase) continue;
      kit.SetDrawColour(colour);
      kit.FillBox(kFilledBox, x1, yTop, x2, yBase - 1);
    }
    // The year under the first period that ends in it, where the one before leaves room.
    const int year = rows[i].period.end.year;
    if (i == 0 || rows[i - 1].period.end.year != year) {
      const int column = x1 / kCellWidth + 1;
      const std::string label = std::to_string(year);
      if (column > labelEnd && column + static_cast<int>(label.size()) - 1 <= kTextColumns) {
        PrintText(ctx, column, rowOf(a.bottom) + 1, s.wordColor, label, 4);
        labelEnd = column + static_cast<int>(label.size());
        kit.SetDrawColour(kFrameColour);
        kit.MoveTo(x1, a.bottom + 2);
        kit.LineTo(x1, a.bottom + 5);
      }
    }
  }
  // The sums below it all.
  std::int64_t telephone = 0;
  std::int64_t fees = 0;
  for (const HistoryRow& r : rows) {
    telephone += r.telephone;
    for (const std::int64_t fee : r.fees) fees += fee;
  }
  PrintText(ctx, 2, kTextRows, s.wordColor,
            "合計  電話料金 " + grouped(telephone) + " 円   ネット課金 " + grouped(fees) + " 円",
            78);
}

}  // namespace mibo
