// The help window's lines and their places.
#include <gtest/gtest.h>

#include <memory>

#include "screen/screen.h"
#include "support/test_support.h"

namespace mibo {
namespace {

using test::textAt;

TEST(HelpWindowTest, ListsEveryKeyAtItsPlace) {
  auto owned = std::make_unique<Context>();
  Context& ctx = *owned;
  ctx.config.settings.wordColor = 7;
  ctx.config.settings.windowTitleColor = 5;
  DrawHelp(ctx);
  struct Line {
    int column, row;
    const char* text;
  };
  const Line lines[] = {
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
  EXPECT_EQ(textAt(ctx.screen, 17, 12, 6), "ヘルプ");
  EXPECT_EQ(ctx.screen.text.at(17, 12).colour, 5);
  for (const Line& line : lines) {
    const int width = test::columnsOf(line.text);
    EXPECT_EQ(textAt(ctx.screen, line.column, line.row, width), line.text);
    EXPECT_EQ(ctx.screen.text.at(line.column, line.row).colour, 7) << line.text;
    // Nothing else on the row: the text starts and ends where it should.
    EXPECT_EQ(textAt(ctx.screen, 1, line.row, line.column - 1),
              std::string(static_cast<std::size_t>(line.column - 1), ' '));
    EXPECT_EQ(ctx.screen.text.at(line.column + width, line.row).byte, ' ') << line.text;
  }
  // ROLL UP and ROLL DOWN are not listed, and nothing spills past the lower window.
  for (int row = 12; row <= 24; ++row) {
    EXPECT_EQ(textAt(ctx.screen, 41, row, 40), std::string(40, ' ')) << row;
  }
  EXPECT_EQ(test::rowText(ctx.screen, 25), std::string(80, ' '));
}

}  // namespace
}  // namespace mibo
