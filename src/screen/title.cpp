// The title screen drawn once at start-up: palette, the frame with its two columns, the
// title line, the labels of the basic-data window and the help hint.
#include <cstdint>

#include "platform/sjis.h"
#include "screen/layout.h"
#include "screen/screen.h"

namespace mibo {

namespace {

// The kit's palette value of a configured colour, each component cut to its 4 bits.
std::int32_t paletteValue(const ColorTriple& colour) {
  const auto low4 = [](std::int16_t v) { return static_cast<std::int32_t>(v & 0x0F); };
  return low4(colour.red) + 256 * low4(colour.green) + 65536 * low4(colour.blue);
}

}  // namespace

void LoadPaletteSettings(Context& ctx) {
  // Background, frame, and the two graph lines, in this order of the settings.
  constexpr int kEntries[4] = {0, 8, 9, 10};
  for (std::size_t i = 0; i < 4; ++i) {
    ctx.kit.SetPalette(kEntries[i], paletteValue(ctx.config.settings.paletteSettings[i]));
  }
}

void DrawTitleScreen(Context& ctx) {
  ConsoleKit& kit = ctx.kit;
  const MainSettings& s = ctx.config.settings;
  kit.SetScreenMode(85);
  kit.ClearScreen(0);
  kit.SetCursorVisible(0);

  LoadPaletteSettings(ctx);

  // Paint everything as frame, then cut the two columns out of it.
  kit.SetDrawColour(8);
  FillArea(kit, layout::kScreen);
  kit.SetDrawColour(0);
  FillArea(kit, layout::kLeftColumn);
  FillArea(kit, layout::kRightColumn);

  PrintFormatted(ctx, 6, layout::kTitleRow, s.titleColor, "%s", " MIBO! Ver.1.02c ");
  PrintFormatted(ctx, 55, layout::kTitleRow, s.wordColor, "%s", "PC-98 screen on Linux");
  PrintFormatted(ctx, 10, layout::kWindowTitleRow, s.windowTitleColor, "%s",
                 sjis("通話料金基本データ").c_str());
  PrintFormatted(ctx, 3, layout::kTotalRow, s.specialParameter, "%s",
                 sjis("合計                              円").c_str());
  PrintFormatted(ctx, 3, layout::kTimeRow, s.wordColor, "%s",
                 sjis("総通信時間              時間  分  秒").c_str());
  PrintFormatted(ctx, 3, layout::kNightRow, s.wordColor, "%s",
                 sjis("夜間率                            ％").c_str());
  PrintFormatted(ctx, 3, layout::kMidnightRow, s.wordColor, "%s",
                 sjis("深夜率                            ％").c_str());
  PrintFormatted(ctx, 56, 25, s.wordColor, "%s", sjis("[H],[?],[HELP] ヘルプ").c_str());
}

void DrawToday(Context& ctx) {
  const Calendar& cal = ctx.calendar;
  PrintFormatted(ctx, 32, layout::kTitleRow, ctx.config.settings.wordColor,
                 "Today : '%2d/%2d/%2d\n", cal.todayYear, cal.todayMonth, cal.todayDay);
}

}  // namespace mibo
