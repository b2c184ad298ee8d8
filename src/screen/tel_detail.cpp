// The telephone-charge detail report: base fee, dial charge, tax and total the way the
// telephone bill shows them, with the テレジョーズ plan part and its course price.
#include <cstdint>
#include <cstdio>
#include <string>

#include "charges/figures.h"
#include "platform/sjis.h"
#include "screen/screen.h"

namespace mibo {

namespace {

// A figure line of the report in yen, "%6ld 円" (or "%4d 円" for width 4) after the label.
void PrintYenLine(Context& ctx, int row, int colour, const char* label, std::int64_t value,
                  int width = 6) {
  PrintAmountLine(ctx, row, colour, label, width, value, " 円");
}

}  // namespace

void DrawTelephoneDetail(Context& ctx, int offset) {
  const MainSettings& settings = ctx.config.settings;
  const int word = settings.wordColor;
  const int special = settings.specialParameter;
  DrawDivider(ctx, 0);
  PrintFormatted(ctx, 18, 2, settings.windowTitleColor, "%s", sjis("詳細").c_str());

  const TelephoneDetailFigures d =
      telephoneDetailFigures(settings, ctx.calendar, ctx.totals, offset);
  PrintYenLine(ctx, 13, word, "テレジョーズ", d.teleJaws);

  if (d.course != 0) {
    // For the current period "予想" follows "使用時"; a wide price may take the blanks
    // up to it, never the word.
    formatOutput(ctx,
                 sjis(offset == 0 ? "テレジョーズ%4d使用時予想" : "テレジョーズ%4d使用時").c_str(),
                 static_cast<int>(d.courseIncluded));
    const std::string label = ctx.out.text;
    char digits[16];
    std::snprintf(digits, sizeof digits, "%6ld", static_cast<long>(d.coursePrice));
    PrintFigureLine(ctx, 15, word, label, 6, digits + sjis(" 円"));
  }

  PrintYenLine(ctx, 11, word, "１日当たり平均", d.perDay, 4);
  PrintYenLine(ctx, 17, word, "基本料金", d.baseFee, 4);
  PrintYenLine(ctx, 18, word, offset == 0 ? "ダイヤル通話料予想" : "ダイヤル通話料", d.dialCharge);
  PrintYenLine(ctx, 19, special, "小計", d.subtotal);
  PrintYenLine(ctx, 20, word, "消費税", d.tax, 4);
  PrintYenLine(ctx, 21, special, "合計", d.total);

  if (offset == 0) {
    PrintYenLine(ctx, 14, word, "テレジョーズ予想", d.teleJawsForecast);
  }

  PrintYenLine(ctx, 23, word, "総合計", d.allLogs);
}

}  // namespace mibo
