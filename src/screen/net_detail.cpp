// The per-net detail report and the chooser that opens it: one net's fee, forecast,
// ratios, minutes, extras and tax over the net's own period, with the net's graph.
#include <algorithm>
#include <cstdint>
#include <string>

#include "charges/charges.h"
#include "platform/saturate.h"
#include "platform/sjis.h"
#include "screen/screen.h"

namespace mibo {

namespace {

constexpr int kLeftColumnEnd = 40;

// A ratio line: label padded to the figure's column, the figure, the percent sign.
void PrintRatio(Context& ctx, int row, const char* labelAndPadding, std::int32_t tenths) {
  PrintFormatted(ctx, 3, row, ctx.config.settings.wordColor, "%s%s%s",
                 sjis(labelAndPadding).c_str(), formatRatio(tenths, 5).c_str(),
                 sjis(" ％").c_str());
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
    const int room = kLeftColumnEnd - 3 + 1 - static_cast<int>(number.size());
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
  const Totals& totals = ctx.totals;
  const int word = settings.wordColor;
  const int special = settings.totalColor;

  BlankRows(ctx, 3, 12, 24, 38);

  // A long title gives way so the line ends by column 40; it is centred on column 19
  // but never starts left of column 1.
  const std::string suffix = sjis(" 課金データ");
  const std::string title = cutSjis(entry.title, kLeftColumnEnd - suffix.size()) + suffix;
  const int titleColumn = std::max(19 - static_cast<int>(title.size()) / 2, 1);
  PrintFormatted(ctx, titleColumn, 12, settings.windowTitleColor, "%s", title.c_str());

  const AggregationPeriod& period = ctx.calendar.periodTable[0][n + 1];
  PrintFormatted(ctx, 3, 13, word, sjis("集計期間  :   '%2d/%2d/%2d ～ '%2d/%2d/%2d").c_str(),
                 period.startYear, period.startMonth, period.startDay, period.endYear,
                 period.endMonth, period.endDay);

  const std::int32_t fee = totals.netFee[0][n];
  PrintFormatted(ctx, 3, 14, special, sjis("課金合計                   %6ld 円").c_str(),
                 static_cast<long>(fee));
  if (entry.feeMin > fee) {
    // The 0x5C before the figure is the yen sign of the PC-98 character set.
    PrintFormatted(ctx, 12, 14, special, "(min:\\%4d)", entry.feeMin);
  }

  const PeriodDays days = CountPeriodDays(ctx.calendar, period, offset);
  const std::int64_t periodDays = days.periodDays;
  // Never divide by a count below one, whatever the calendar left.
  const std::int64_t elapsedDays =
      std::max<std::int64_t>(offset != 0 ? days.periodDays : days.elapsedDays, 1);
  const std::int32_t minutes = totals.netRuleMinutes[0][0][n];
  const std::int32_t previousMinutes = totals.netRuleMinutes[1][0][n];

  if (entry.ruleKind != RuleKind::MinuteTiers) {
    const std::int32_t forecast = clamp32(fee * periodDays / elapsedDays);
    if (offset == 0) {
      PrintFormatted(ctx, 3, 15, word, sjis("今月分予想                 %6ld 円").c_str(),
                     static_cast<long>(forecast));
    }
    const std::int32_t previousFee = totals.netFee[1][n];
    if (previousFee != 0) {
      PrintRatio(ctx, 16, "前月比                    ", ratioTenths(forecast, previousFee));
    }
    if (entry.target != 0) {
      PrintRatio(ctx, 17, "対目標金額比              ", ratioTenths(forecast, entry.target));
    }
    PrintFormatted(ctx, 3, 18, word, sjis("課金対象時間                 %4d 分").c_str(),
                   static_cast<int>(minutes));
  } else {
    PrintFormatted(ctx, 3, 16, word, sjis("課金対象時間                 %4d 分").c_str(),
                   static_cast<int>(minutes));
    const std::int32_t minutesForecast = clamp32(periodDays * minutes / elapsedDays);
    if (offset == 0) {
      PrintFormatted(ctx, 3, 17, word, sjis("今月分予想                 %6ld 分").c_str(),
                     static_cast<long>(minutesForecast));
    }
    if (previousMinutes != 0) {
      PrintRatio(ctx, 18, "前月比                    ",
                 ratioTenths(minutesForecast, previousMinutes));
    }
    if (offset != 0 && entry.target != 0) {
      PrintRatio(ctx, 15, "対目標金額比              ", ratioTenths(fee, entry.target));
    }
  }

  PrintFormatted(ctx, 3, 19, word, sjis("１日当たり平均               %4d 分").c_str(),
                 static_cast<int>(clamp32(minutes / elapsedDays)));
  const std::int32_t extra = totals.netExtraInfoFee[n];
  const std::int32_t discount = totals.netSpecialDiscount[n];
  PrintFormatted(ctx, 3, 21, word, sjis("追加情報料                 %6d 円").c_str(),
                 static_cast<int>(extra));
  PrintFormatted(ctx, 3, 22, word, sjis("各種特別割引               %6d 円").c_str(),
                 static_cast<int>(discount));
  const std::int64_t taxable =
      std::max<std::int64_t>(static_cast<std::int64_t>(fee) + extra - discount, 0);
  const std::int32_t tax = clamp32(taxable * 3 / 100);
  PrintFormatted(ctx, 3, 23, word, sjis("消費税                     %6d 円").c_str(),
                 static_cast<int>(tax));
  PrintFormatted(ctx, 3, 24, special, sjis("合計                       %6ld 円").c_str(),
                 static_cast<long>(clamp32(taxable + tax)));

  ClearGraphWindow(ctx);
  DrawNetGraph(ctx, net, offset);
}

}  // namespace mibo
