// The telephone-charge detail report: base fee, dial charge, tax and total the way the
// telephone bill shows them, with the テレジョーズ plan part and its course price.
#include <algorithm>
#include <array>
#include <cstdint>

#include "platform/sjis.h"
#include "screen/screen.h"

namespace mibo {

namespace {

// One course of the plan: flat price, included amount, upper bound, price at the bound.
struct TeleJawsCourse {
  std::int32_t flatPrice;
  std::int32_t included;
  std::int32_t upperBound;
  std::int32_t priceAtBound;
  bool bounded;
};

constexpr std::array<TeleJawsCourse, 4> kCourses = {{
    {1750, 2000, 3000, 2600, true},
    {2600, 3000, 5000, 4300, true},
    {4300, 5000, 8000, 6850, true},
    {6850, 8000, 0, 0, false},
}};

// A 64-bit result held in 32 bits, saturating instead of wrapping.
std::int32_t clamp32(std::int64_t value) {
  return static_cast<std::int32_t>(std::clamp<std::int64_t>(value, INT32_MIN, INT32_MAX));
}

// Price of the plan part j under a course.
std::int32_t coursePrice(const TeleJawsCourse& course, std::int32_t j) {
  if (j <= course.included) return course.flatPrice;
  if (!course.bounded || j <= course.upperBound) {
    return clamp32(course.flatPrice + (static_cast<std::int64_t>(j) - course.included) * 85 / 100);
  }
  return clamp32(static_cast<std::int64_t>(course.priceAtBound) + j - course.upperBound);
}

}  // namespace

void DrawTelephoneDetail(Context& ctx, int offset) {
  const MainSettings& settings = ctx.config.settings;
  const int word = settings.wordColor;
  const int special = settings.specialParameter;
  DrawDivider(ctx, 0);
  PrintFormatted(ctx, 18, 2, settings.windowTitleColor, "%s", sjis("詳細").c_str());

  const PeriodDays days = CountPeriodDays(ctx, ctx.calendar.periodTable[0][0], offset);
  const std::int64_t periodDays = days.periodDays;
  // Never divide by a count below one, whatever the calendar left.
  const std::int64_t elapsedDays =
      std::max<std::int64_t>(offset != 0 ? days.periodDays : days.elapsedDays, 1);

  const std::int32_t total = ctx.totals.periodTelCharge[0];
  const std::int32_t planPart = ctx.totals.teleJawsCharge;
  const std::int32_t planForecast = clamp32(planPart * periodDays / elapsedDays);
  const std::int32_t perDay = clamp32(total / elapsedDays);

  PrintFormatted(ctx, 3, 13, word, sjis("テレジョーズ               %6ld 円").c_str(),
                 static_cast<long>(planPart));

  // The stored digit less one; 0-3 are the courses, anything else means none.
  const int courseIndex = settings.teleJawsType;
  const bool hasCourse = courseIndex >= 0 && courseIndex < static_cast<int>(kCourses.size());
  std::int32_t price = 0;
  if (hasCourse) {
    const TeleJawsCourse& course = kCourses[static_cast<std::size_t>(courseIndex)];
    price = coursePrice(course, planForecast);
    PrintFormatted(ctx, 3, 15, word, sjis("テレジョーズ%4d使用時     %6ld 円").c_str(),
                   static_cast<int>(course.included), static_cast<long>(price));
  }

  const std::int32_t forecast = clamp32(total * periodDays / elapsedDays);
  std::int32_t dial = forecast;
  if (hasCourse && planForecast > price) {
    dial = clamp32(static_cast<std::int64_t>(forecast) + price - planForecast);
  }

  PrintFormatted(ctx, 3, 11, word, sjis("１日当たり平均               %4d 円").c_str(),
                 static_cast<int>(perDay));
  PrintFormatted(ctx, 3, 17, word, sjis("基本料金                     %4d 円").c_str(),
                 static_cast<int>(settings.telBase));
  PrintFormatted(ctx, 3, 18, word, sjis("ダイヤル通話料             %6ld 円").c_str(),
                 static_cast<long>(dial));
  const std::int32_t subtotal = clamp32(static_cast<std::int64_t>(dial) + settings.telBase);
  PrintFormatted(ctx, 3, 19, special, sjis("小計                       %6ld 円").c_str(),
                 static_cast<long>(subtotal));
  const std::int32_t tax = clamp32(static_cast<std::int64_t>(subtotal) * 3 / 100);
  PrintFormatted(ctx, 3, 20, word, sjis("消費税                       %4d 円").c_str(),
                 static_cast<int>(tax));
  PrintFormatted(ctx, 3, 21, special, sjis("合計                       %6ld 円").c_str(),
                 static_cast<long>(clamp32(static_cast<std::int64_t>(subtotal) + tax)));

  if (offset == 0) {
    PrintFormatted(ctx, 3, 14, word, sjis("テレジョーズ予想           %6ld 円").c_str(),
                   static_cast<long>(planForecast));
    if (hasCourse) PrintFormatted(ctx, 25, 15, word, "%s", sjis("予想").c_str());
    PrintFormatted(ctx, 17, 18, word, "%s", sjis("予想").c_str());
  }

  PrintFormatted(ctx, 3, 23, word, sjis("総合計                     %6ld 円").c_str(),
                 static_cast<long>(ctx.totals.logGrandTotal));
}

}  // namespace mibo
