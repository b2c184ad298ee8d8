// The period-selection window: steps the shown period a month at a time until RETURN.
#include "charges/charges.h"
#include "platform/sjis.h"
#include "screen/screen.h"

namespace mibo {

namespace {

// The earliest offset a step may reach, so the 16-bit offset never wraps.
constexpr int kEarliestOffset = -32767;

// True for the keys that step back one month.
bool isBackKey(int key) {
  return key == scan::Minus || key == scan::Bs || key == scan::Left || key == scan::KeypadMinus;
}

// True for the keys that step forward one month.
bool isForwardKey(int key) {
  return key == scan::Semicolon || key == scan::Right || key == scan::KeypadPlus;
}

}  // namespace

int SelectPeriod(Context& ctx, int offset) {
  const MainSettings& s = ctx.config.settings;
  PrintFormatted(ctx, 15, 12, s.windowTitleColor, "%s", sjis("集計期間変更").c_str());
  PrintFormatted(ctx, 6, 16, s.wordColor, "%s", sjis("[→],[+]      翌月に進む").c_str());
  PrintFormatted(ctx, 6, 17, s.wordColor, "%s", sjis("[←],[-],[BS] 前月に戻る").c_str());
  PrintFormatted(ctx, 6, 18, s.wordColor, "%s", sjis("[RET]         確定").c_str());

  for (;;) {
    completeMainPeriodEnd(ctx, 0);
    const AggregationPeriod& shown = ctx.calendar.periodTable[0][0];
    PrintFormatted(ctx, 3, 14, s.wordColor,
                   sjis("集計期間  :   '%2d/%2d/%2d ～ '%2d/%2d/%2d\n").c_str(), shown.startYear,
                   shown.startMonth, shown.startDay, shown.endYear, shown.endMonth, shown.endDay);
    const int key = ReadKey(ctx, KeyPart::ScanCode);
    if (key == scan::Return) break;
    if (isBackKey(key) && offset > kEarliestOffset) {
      stepShownPeriod(ctx, -1);
      --offset;
    } else if (isForwardKey(key) && offset < 0) {
      stepShownPeriod(ctx, +1);
      ++offset;
    }
  }
  return offset;
}

}  // namespace mibo
