// The three list reports of the lower window: the nets' fees (two pages at most), the
// telephone charge per communication program, and the ten most expensive destinations.
#include <algorithm>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "charges/figures.h"
#include "platform/sjis.h"
#include "screen/layout.h"
#include "screen/screen.h"

namespace mibo {

namespace {

constexpr int kNetsPerPage = 5;

// Number of nets that the table really holds.
int netsDefined(const Context& ctx) {
  return std::clamp(ctx.config.netCount, 0, kMaxNets);
}

// Columns left for a name at column when tail bytes of figures follow it by column 40.
int nameRoom(int column, int tailBytes) {
  return std::max(layout::kLeftLastColumn - column + 1 - tailBytes, 0);
}

// A name cut so that a line with the name at column, followed by tail bytes of figures,
// still ends by column 40; the figures stay whole and short names keep their padding.
std::string fitName(const std::string& name, int column, int tailBytes) {
  return cutSjis(name, static_cast<std::size_t>(nameRoom(column, tailBytes)));
}

// The padded width of a name field: its own width, or less when wide figures need the
// room, so that the line still ends by column 40.
int fieldWidth(int width, int column, int tailBytes) {
  return std::min(width, nameRoom(column, tailBytes));
}

// The net-list total line, written on both pages.
void PrintNetTotal(Context& ctx, std::int32_t total) {
  PrintFormatted(ctx, 2, 24, ctx.config.settings.specialParameter,
                 sjis("課金総合計          %6ld円").c_str(), static_cast<long>(total));
}

// The two rows of the i-th net on its page.
void PrintNetRows(Context& ctx, int net, int i) {
  const NetEntry& entry = ctx.config.netTable[static_cast<std::size_t>(net)];
  const std::int32_t fee = ctx.totals.netFee[0][static_cast<std::size_t>(net)];
  const std::int64_t amount = netListAmount(ctx.totals, net, ctx.options.netListWithTax == 1);
  const int row = 13 + 2 * i;
  const int word = ctx.config.settings.wordColor;
  formatOutput(ctx, sjis("%6ld円").c_str(), static_cast<long>(amount));
  const std::string figures = ctx.out.text;
  const std::string title = fitName(entry.title, 2, static_cast<int>(figures.size()));
  PrintFormatted(ctx, 2, row, word, "%-20s%s", title.c_str(), figures.c_str());

  const AggregationPeriod& period = ctx.calendar.periodTable[0][static_cast<std::size_t>(net) + 1];
  PrintFormatted(ctx, 10, row + 1, word, sjis("('%2d/%2d/%2d～'%2d/%2d/%2d)").c_str(),
                 period.startYear, period.startMonth, period.startDay, period.endYear,
                 period.endMonth, period.endDay);
  if (entry.feeMin > fee) {
    // The 0x5C before the figure is the yen sign of the PC-98 character set.
    PrintFormatted(ctx, 30, row, word, "(min:\\%4d)", entry.feeMin);
  }
}

}  // namespace

void DrawNetChargeList(Context& ctx) {
  PrintFormatted(ctx, 12, 12, ctx.config.settings.windowTitleColor, "%s",
                 sjis("ネット別課金一覧").c_str());
  const int nets = netsDefined(ctx);
  const std::int32_t total = netListTotal(ctx.config, ctx.totals);
  PrintNetTotal(ctx, total);

  int i = 0;
  for (int n = 0; n < nets; ++n) {
    if (ctx.totals.netMerged[static_cast<std::size_t>(n)] != 0) continue;
    if (i == kNetsPerPage) {
      PrintFormatted(ctx, 10, 23, ctx.config.settings.wordColor, "Hit Any Key to Next");
      ReadKey(ctx, KeyPart::ScanCode);
      BlankRows(ctx, 1, 13, 24, 40);
      PrintNetTotal(ctx, total);
      i = 0;
    }
    PrintNetRows(ctx, n, i);
    ++i;
  }
}

void DrawProgramChargeList(Context& ctx) {
  const int word = ctx.config.settings.wordColor;
  PrintFormatted(ctx, 10, 12, ctx.config.settings.windowTitleColor, "%s",
                 sjis("通信ソフト別料金").c_str());
  PrintFormatted(ctx, 3, 14, word, "%s", sjis("ソフト名  ：電話料金： 通信時間").c_str());
  PrintFormatted(ctx, 2, 15, word, "%s", std::string(38, '-').c_str());
  const int programs = std::clamp(ctx.config.softwareCount, 0, kMaxPrograms);
  for (int k = 0; k < programs; ++k) {
    const auto sw = static_cast<std::size_t>(k);
    const SplitTime time = splitSeconds(ctx.totals.softwareSeconds[0][sw]);
    formatOutput(ctx, sjis("：%6ld円：%2d時間%2d分%2d秒").c_str(),
                 static_cast<long>(ctx.totals.softwareCharge[0][sw]), static_cast<int>(time.hours),
                 time.minutes, time.seconds);
    const std::string figures = ctx.out.text;
    const int tail = static_cast<int>(figures.size());
    const std::string name = fitName(ctx.config.softwareTable[sw].name, 3, tail);
    PrintFormatted(ctx, 3, 16 + k, word, "%-*s%s", fieldWidth(10, 3, tail), name.c_str(),
                   figures.c_str());
  }
}

void DrawBestTen(Context& ctx) {
  const std::vector<RankedCallName> best = rankCallNames(ctx.totals.callNames, kBestTen);
  PrintFormatted(ctx, 8, 12, ctx.config.settings.windowTitleColor, "%s",
                 sjis("ネット別通話料金ベスト１０").c_str());
  for (int place = 1; place <= static_cast<int>(best.size()); ++place) {
    const RankedCallName& entry = best[static_cast<std::size_t>(place - 1)];
    formatOutput(ctx, sjis(" %5ld円").c_str(), static_cast<long>(entry.charge));
    const std::string figures = ctx.out.text;
    // The place takes four columns after column 2, then a blank before the name.
    const int tail = static_cast<int>(figures.size());
    const std::string name = fitName(std::string(entry.name), 7, tail);
    PrintFormatted(ctx, 2, 14 + place - 1, ctx.config.settings.wordColor,
                   sjis("%2d位 %-*s%s").c_str(), place, fieldWidth(25, 7, tail), name.c_str(),
                   figures.c_str());
  }
}

}  // namespace mibo
