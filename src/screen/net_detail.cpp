// The per-net detail report and the chooser that opens it: one net's fee, forecast,
// ratios, minutes, extras and tax over the net's own period, with the net's graph.
#include <algorithm>
#include <cstdint>
#include <string>

#include "charges/figures.h"
#include "platform/sjis.h"
#include "screen/layout.h"
#include "screen/screen.h"

namespace mibo {

namespace {

// A ratio line: the label, then "%5d.%1d ％" in its field.
void PrintRatio(Context& ctx, int row, const char* label, std::int32_t tenths) {
  constexpr int kRatioWidth = 7;
  PrintFigureLine(ctx, row, ctx.config.settings.wordColor, sjis(label), kRatioWidth,
                  formatRatio(tenths, 5) + sjis(" ％"));
}

}  // namespace

int ChooseDetailNet(Context& ctx, int offset) {
  const MainSettings& settings = ctx.config.settings;
  const int nets = std::clamp(ctx.config.netCount, 0, kMaxNets);
  // Net 1 is never folded, so this only guards a chooser opened without nets.
  if (nets == 0) return 0;
  PrintFormatted(ctx, 10, 12, settings.windowTitleColor, "%s", sjis("ネット別課金データ").c_str());
  PrintFormatted(ctx, 3, 13, settings.wordColor, "%s",
                 sjis("データを見たいネットを選んで下さい").c_str());
  PrintFormatted(ctx, 25, 14, settings.wordColor, "(1-%1d)", nets);
  for (int j = 0; j < nets; ++j) {
    const auto n = static_cast<std::size_t>(j);
    if (ctx.totals.netMerged[n] != 0) continue;
    formatOutput(ctx, "%1d:", j + 1);
    const std::string number = ctx.out.text;
    const int room = layout::kLeftLastColumn - 3 + 1 - static_cast<int>(number.size());
    const std::string title =
        cutSjis(ctx.config.netTable[n].title, static_cast<std::size_t>(std::max(room, 0)));
    PrintFormatted(ctx, 3, 15 + j, settings.wordColor, "%s%-20s", number.c_str(), title.c_str());
  }

  for (;;) {
    const int key = ReadKey(ctx, KeyPart::CharacterCode);
    int chosen = -1;
    if (key >= '1' && key <= '9' && key - '0' <= nets) chosen = key - '1';
    if (key == '0' && nets == 10) chosen = 9;
    if (chosen < 0 || ctx.totals.netMerged[static_cast<std::size_t>(chosen)] != 0) continue;
    DrawNetDetail(ctx, chosen, offset);
    return chosen + 1;
  }
}

void DrawNetDetail(Context& ctx, int net, int offset) {
  if (net < 0 || net >= kMaxNets) return;
  const auto n = static_cast<std::size_t>(net);
  const MainSettings& settings = ctx.config.settings;
  const NetEntry& entry = ctx.config.netTable[n];
  const int word = settings.wordColor;
  const int special = settings.specialParameter;

  BlankRows(ctx, 3, 12, 24, 38);

  // A long title gives way so the line ends by column 40; it is centred on column 19
  // but never starts left of column 1.
  const std::string suffix = sjis(" 課金データ");
  const std::string title =
      cutSjis(entry.title, static_cast<std::size_t>(layout::kLeftLastColumn) - suffix.size()) +
      suffix;
  const int titleColumn = std::max(19 - static_cast<int>(title.size()) / 2, 1);
  PrintFormatted(ctx, titleColumn, 12, settings.windowTitleColor, "%s", title.c_str());

  const AggregationPeriod& period = ctx.calendar.periodTable[0][n + 1];
  PrintFormatted(ctx, 3, 13, word, sjis("集計期間  :   '%2d/%2d/%2d ～ '%2d/%2d/%2d").c_str(),
                 period.startYear, period.startMonth, period.startDay, period.endYear,
                 period.endMonth, period.endDay);

  const NetDetailFigures d = netDetailFigures(ctx.config, ctx.calendar, ctx.totals, net, offset);
  PrintAmountLine(ctx, 14, special, "課金合計", 6, d.fee, " 円");
  if (d.belowFeeMin) {
    // The 0x5C before the figure is the yen sign of the PC-98 character set.
    PrintFormatted(ctx, 12, 14, special, "(min:\\%4d)", entry.feeMin);
  }

  if (!d.minuteTiers) {
    if (offset == 0) PrintAmountLine(ctx, 15, word, "今月分予想", 6, d.forecast, " 円");
    if (d.ratioToPrevious) PrintRatio(ctx, 16, "前月比", *d.ratioToPrevious);
    if (d.ratioToTarget) PrintRatio(ctx, 17, "対目標金額比", *d.ratioToTarget);
    PrintAmountLine(ctx, 18, word, "課金対象時間", 4, d.minutes, " 分");
  } else {
    PrintAmountLine(ctx, 16, word, "課金対象時間", 4, d.minutes, " 分");
    if (offset == 0) PrintAmountLine(ctx, 17, word, "今月分予想", 6, d.minutesForecast, " 分");
    if (d.ratioToPrevious) PrintRatio(ctx, 18, "前月比", *d.ratioToPrevious);
    if (d.ratioToTarget) PrintRatio(ctx, 15, "対目標金額比", *d.ratioToTarget);
  }

  PrintAmountLine(ctx, 19, word, "１日当たり平均", 4, d.minutesPerDay, " 分");
  PrintAmountLine(ctx, 21, word, "追加情報料", 6, d.extraInfoFee, " 円");
  PrintAmountLine(ctx, 22, word, "各種特別割引", 6, d.specialDiscount, " 円");
  PrintAmountLine(ctx, 23, word, "消費税", 6, d.tax, " 円");
  PrintAmountLine(ctx, 24, special, "合計", 6, d.totalPayable, " 円");

  ClearGraphWindow(ctx);
  DrawNetGraph(ctx, net, offset);
}

}  // namespace mibo
