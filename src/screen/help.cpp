// The help window: the keys of the main screen, listed in the lower window.
#include "platform/sjis.h"
#include "screen/screen.h"

namespace mibo {

namespace {

struct HelpLine {
  int column;
  int row;
  const char* text;  // UTF-8; shown in Shift-JIS
};

// Rows 13 and 14 are one entry: the step keys open the period window.
constexpr HelpLine kHelpLines[] = {
    {6, 13, "[→],[+],[←],[-],[BS]"},
    {11, 14, "集計期間選択ウィンドウへ"},
    {6, 15, "[*] 今月のデータ"},
    {6, 16, "[S] 通信ソフト別料金表示"},
    {6, 17, "[N] ネット別電話料金ベスト１０"},
    {6, 18, "[B] ネット別課金一覧表示"},
    {6, 19, "[I] 通話料金詳細データ表示"},
    {6, 20, "[M] ネット別課金詳細データ表示"},
    {6, 21, "[E] 各種データ修正"},
    {6, 22, "[TAB] グラフ表示切り替え"},
    {6, 23, "[H],[?],[HELP] ヘルプ"},
    {6, 24, "[ESC],[Q] 終了"},
};

}  // namespace

void DrawHelp(Context& ctx) {
  const MainSettings& s = ctx.config.settings;
  PrintFormatted(ctx, 17, 12, s.windowTitleColor, "%s", sjis("ヘルプ").c_str());
  for (const HelpLine& line : kHelpLines) {
    PrintFormatted(ctx, line.column, line.row, s.wordColor, "%s", sjis(line.text).c_str());
  }
}

}  // namespace mibo
