// The telephone-charge detail report: base fee, dial charge, tax and total the way the
// telephone bill shows them, with the テレジョーズ plan part and its course price.
#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <string>

#include "charges/charges.h"
#include "platform/saturate.h"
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

// Price of the plan part j under a course.
std::int32_t coursePrice(const TeleJawsCourse& course, std::int32_t j) {
  if (j <= course.included) return course.flatPrice;
  if (!course.bounded || j <= course.upperBound) {
    return clamp32(course.flatPrice + (static_cast<std::int64_t>(j) - course.included) * 85 / 100);
  }
  return clamp32(static_cast<std::int64_t>(course.priceAtBound) + j - course.upperBound);
}

// A figure line of the report in yen, "%6ld 円" (or "%4d 円" for width 4) after the label.
void PrintYenLine(Context& ctx, int row, int colour, const char* label, std::int64_t value,
                  int width = 6) {
  PrintAmountLine(ctx, row, colour, label, width, value, " 円");
}

}  // namespace

void DrawTelephoneDetail(Context& ctx, int offset) {
  const MainSettings& settings = ctx.config.settings;
  const int word = settings.wordColor;
  const int special = settings.totalColor;
  DrawDivider(ctx, 0);
  PrintFormatted(ctx, 18, 2, settings.windowTitleColor, "%s", sjis("詳細").c_str());

  const PeriodDays days = CountPeriodDays(ctx.calendar, ctx.calendar.periodTable[0][0], offset);
  const std::int64_t periodDays = days.periodDays;
  // Never divide by a count below one, whatever the calendar left.
  const std::int64_t elapsedDays =
      std::max<std::int64_t>(offset != 0 ? days.periodDays : days.elapsedDays, 1);

  const std::int32_t total = ctx.totals.periodTelCharge[0];
  const std::int32_t planPart = ctx.totals.teleJawsCharge;
  const std::int32_t planForecast = clamp32(planPart * periodDays / elapsedDays);
  const std::int32_t perDay = clamp32(total / elapsedDays);

  PrintYenLine(ctx, 13, word, "テレジョーズ", planPart);

  // The stored digit less one; 0-3 are the courses, anything else means none.
  const int courseIndex = settings.teleJawsType;
  const bool hasCourse = courseIndex >= 0 && courseIndex < static_cast<int>(kCourses.size());
  std::int32_t price = 0;
  if (hasCourse) {
    const TeleJawsCourse& course = kCourses[static_cast<std::size_t>(courseIndex)];
    price = coursePrice(course, planForecast);
    // For the current period "予想" follows "使用時"; a wide price may take the blanks
    // up to it, never the word.
    formatOutput(ctx,
                 sjis(offset == 0 ? "テレジョーズ%4d使用時予想" : "テレジョーズ%4d使用時").c_str(),
                 static_cast<int>(course.included));
    const std::string label = ctx.out.text;
    char digits[16];
    std::snprintf(digits, sizeof digits, "%6ld", static_cast<long>(price));
    PrintFigureLine(ctx, 15, word, label, 6, digits + sjis(" 円"));
  }

  const std::int32_t forecast = clamp32(total * periodDays / elapsedDays);
  std::int32_t dial = forecast;
  if (hasCourse && planForecast > price) {
    dial = clamp32(static_cast<std::int64_t>(forecast) + price - planForecast);
  }

  PrintYenLine(ctx, 11, word, "１日当たり平均", perDay, 4);
  PrintYenLine(ctx, 17, word, "基本料金", settings.telBase, 4);
  PrintYenLine(ctx, 18, word, offset == 0 ? "ダイヤル通話料予想" : "ダイヤル通話料", dial);
  const std::int32_t subtotal = clamp32(static_cast<std::int64_t>(dial) + settings.telBase);
  PrintYenLine(ctx, 19, special, "小計", subtotal);
  const std::int32_t tax = clamp32(static_cast<std::int64_t>(subtotal) * 3 / 100);
  PrintYenLine(ctx, 20, word, "消費税", tax, 4);
  PrintYenLine(ctx, 21, special, "合計", clamp32(static_cast<std::int64_t>(subtotal) + tax));

  if (offset == 0) {
    PrintYenLine(ctx, 14, word, "テレジョーズ予想", planForecast);
  }

  PrintYenLine(ctx, 23, word, "総合計", ctx.totals.logGrandTotal);
}

}  // namespace mibo
