// The net list (pages, folded nets, minimum mark, tax form), the per-program list and
// the best-ten list, checked at the positions the screens use.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/sjis.h"
#include "screen/screen.h"
#include "support/screen_colours.h"
#include "support/snapshot_keys.h"
#include "support/test_support.h"

namespace mibo {
namespace {

using test::SnapshotKeys;
using test::textAt;

class ListReports : public ::testing::Test {
 protected:
  ListReports() {
    ctx.config.settings.wordColor = test::kWordColour;
    ctx.config.settings.specialParameter = test::kTotalColour;
    ctx.config.settings.windowTitleColor = test::kWindowTitleColour;
    ctx.keys = &noKeys;
  }
  // Net n with a title, a fee and the period 94/1/21 - 94/2/20.
  void addNet(const std::string& title, std::int32_t fee) {
    const auto n = static_cast<std::size_t>(ctx.config.netCount++);
    ctx.config.netTable[n].title = title;
    ctx.totals.netFee[0][n] = fee;
    ctx.calendar.periodTable[0][n + 1] = AggregationPeriod{94, 1, 21, 94, 2, 20};
  }
  // An entry of the destination table, after those before it.
  void addEntry(const std::string& name, std::int32_t charge) {
    ctx.totals.callNames.entries.value(ctx.totals.callNames.entries.insert(name)) = charge;
  }
  std::string at(int column, int row, int width) const {
    return textAt(ctx.screen, column, row, width);
  }
  Context ctx;
  ScriptKeySource noKeys{{}};
};

TEST_F(ListReports, SevenNetsTurnToASecondPageAfterOneKey) {
  for (int i = 1; i <= 7; ++i) addNet("NET" + std::to_string(i), 100 * i);
  SnapshotKeys keys(ctx.screen, {makeKey(scan::Space, ' ')});
  ctx.keys = &keys;
  DrawNetChargeList(ctx);

  ASSERT_EQ(keys.seen.size(), 1u);
  const Screen& first = keys.seen[0];
  EXPECT_EQ(textAt(first, 12, 12, 16), "ネット別課金一覧");
  EXPECT_EQ(first.text.at(12, 12).colour, test::kWindowTitleColour);
  for (int i = 0; i < 5; ++i) {
    const std::string name = "NET" + std::to_string(i + 1);
    EXPECT_EQ(textAt(first, 2, 13 + 2 * i, 28),
              name + std::string(16, ' ') + "   " + std::to_string(100 * (i + 1)) + "円");
    EXPECT_EQ(textAt(first, 10, 14 + 2 * i, 22), "('94/ 1/21～'94/ 2/20)");
  }
  EXPECT_EQ(textAt(first, 10, 23, 19), "Hit Any Key to Next");
  EXPECT_EQ(textAt(first, 2, 24, 28), "課金総合計            2800円");
  EXPECT_EQ(first.text.at(2, 24).colour, test::kTotalColour);

  // Second page: the two remaining nets from row 13, the total again, the rest blank.
  EXPECT_EQ(at(2, 13, 28), "NET6" + std::string(16, ' ') + "   600円");
  EXPECT_EQ(at(10, 14, 22), "('94/ 1/21～'94/ 2/20)");
  EXPECT_EQ(at(2, 15, 28), "NET7" + std::string(16, ' ') + "   700円");
  for (int row = 17; row <= 23; ++row) EXPECT_EQ(at(1, row, 40), std::string(40, ' ')) << row;
  EXPECT_EQ(at(2, 24, 28), "課金総合計            2800円");
  EXPECT_EQ(at(12, 12, 16), "ネット別課金一覧");
}

TEST_F(ListReports, FoldedNetIsNeitherListedNorCountedAndNeedsNoPage) {
  // Six nets, the third folded into the first: five shown, so no prompt and no key.
  for (int i = 1; i <= 6; ++i) addNet("NET" + std::to_string(i), 100 * i);
  ctx.totals.netMerged[2] = 1;
  DrawNetChargeList(ctx);
  EXPECT_EQ(noKeys.consumed(), 0u);
  const char* shown[] = {"NET1", "NET2", "NET4", "NET5", "NET6"};
  for (int i = 0; i < 5; ++i) EXPECT_EQ(at(2, 13 + 2 * i, 4), shown[i]) << i;
  EXPECT_EQ(at(10, 23, 19), std::string(19, ' '));
  EXPECT_EQ(at(2, 24, 28), "課金総合計            1800円");
}

TEST_F(ListReports, MinimumMarkOnlyWhenTheFeeStaysBelowIt) {
  struct Case {
    std::int32_t fee;
    std::int16_t feeMin;
    std::string row;  // columns 2-40 of the net's row
  };
  const std::string name = "MYNET" + std::string(15, ' ');  // the 20-byte field
  const Case cases[] = {
      {320, 500, name + "   320円(min:\\ 500)"},
      {500, 500, name + "   500円" + std::string(11, ' ')},
      {501, 500, name + "   501円" + std::string(11, ' ')},
      {0, 0, name + "     0円" + std::string(11, ' ')},
  };
  for (const Case& c : cases) {
    ctx.screen = Screen{};
    ctx.config.netCount = 0;
    addNet("MYNET", c.fee);
    ctx.config.netTable[0].feeMin = c.feeMin;
    DrawNetChargeList(ctx);
    EXPECT_EQ(at(2, 13, 39), c.row) << c.fee;
    if (c.fee < c.feeMin) {
      EXPECT_EQ(ctx.screen.text.at(35, 13).byte, 0x5C);
    }
  }
}

TEST_F(ListReports, TaxFormShowsTheDetailsTotalWhileTheTotalStaysPlain) {
  struct Case {
    std::int32_t fee;
    std::int16_t extra, discount;
    const char* amount;  // columns 22-29 of the row
    const char* total;   // the plain fee
  };
  const Case cases[] = {
      {1000, 200, 100, "  1133円", "  1000円"},  // (1000 + 200 - 100) + 33
      {1050, 0, 0, "  1081円", "  1050円"},      // 1050 + 31
      {10, 0, 300, "     0円", "    10円"},      // the discount takes it to 0, as the detail
      {100, 50, 200, "     0円", "   100円"},   {0, 0, 0, "     0円", "     0円"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fee);
    ctx.screen = Screen{};
    ctx.config.netCount = 0;
    addNet("MYNET", c.fee);
    ctx.totals.netExtraInfoFee[0] = c.extra;
    ctx.totals.netSpecialDiscount[0] = c.discount;
    ctx.options.netListWithTax = 1;
    DrawNetChargeList(ctx);
    EXPECT_EQ(at(2, 13, 28), "MYNET" + std::string(15, ' ') + c.amount);
    EXPECT_EQ(at(2, 24, 28), std::string("課金総合計          ") + c.total);
  }
}

TEST_F(ListReports, LongTitlesPushTheAmountAndAreCutAtColumnForty) {
  // 25 bytes: the amount follows the title directly and the mark lies over it.
  addNet(std::string(25, 'T'), 320);
  ctx.config.netTable[0].feeMin = 500;
  // 38 bytes with full-width characters: cut to 30 bytes, the 31st would split one.
  const std::string wide = "AB" + sjis("アアアアアアアアアアアアアアアアアア");
  addNet(wide, 100);
  DrawNetChargeList(ctx);
  EXPECT_EQ(at(2, 13, 25), std::string(25, 'T'));
  EXPECT_EQ(at(27, 13, 3), "   ");
  EXPECT_EQ(at(30, 13, 11), "(min:\\ 500)");
  EXPECT_EQ(at(2, 15, 30), "AB" + std::string("アアアアアアアアアアアアアア"));
  EXPECT_EQ(at(32, 15, 9), "   100円 ");
  EXPECT_EQ(at(41, 15, 1), " ");
}

TEST_F(ListReports, ProgramListUnderItsHeading) {
  ctx.config.softwareCount = 2;
  ctx.config.softwareTable[0].name = "WTERM";
  ctx.totals.softwareCharge[0][0] = 1234;
  ctx.totals.softwareSeconds[0][0] = 3725;  // 1 h 2 min 5 s
  ctx.config.softwareTable[1].name = std::string(19, 'L');
  ctx.totals.softwareCharge[0][1] = 50;
  ctx.totals.softwareSeconds[0][1] = 59;
  DrawProgramChargeList(ctx);
  EXPECT_EQ(at(10, 12, 16), "通信ソフト別料金");
  EXPECT_EQ(ctx.screen.text.at(10, 12).colour, test::kWindowTitleColour);
  EXPECT_EQ(at(3, 14, 31), "ソフト名  ：電話料金： 通信時間");
  EXPECT_EQ(at(2, 15, 38), std::string(38, '-'));
  EXPECT_EQ(at(3, 16, 36), "WTERM     ：  1234円： 1時間 2分 5秒");
  // A long name gives way to the figures: cut to 12 bytes, so the line ends at column 40.
  EXPECT_EQ(at(3, 17, 38), "LLLLLLLLLLLL：    50円： 0時間 0分59秒");
  EXPECT_EQ(at(41, 17, 1), " ");
  EXPECT_EQ(at(13, 14, 2), "：");
  EXPECT_EQ(at(13, 16, 2), "：");
  EXPECT_EQ(at(23, 16, 2), "：");
}

TEST_F(ListReports, TenProgramsReachRowTwentyFive) {
  ctx.config.softwareCount = 10;
  for (int k = 0; k < 10; ++k) {
    ctx.config.softwareTable[static_cast<std::size_t>(k)].name = "P" + std::to_string(k);
  }
  ctx.totals.softwareCharge[0][9] = 99;
  DrawProgramChargeList(ctx);
  EXPECT_EQ(at(3, 25, 36), "P9        ：    99円： 0時間 0分 0秒");
  // The next report clears the lower window, which must take row 25 with it.
  ClearLowerWindow(ctx, Divider::Restore);
  EXPECT_EQ(at(1, 25, 40), std::string(40, ' '));
}

TEST_F(ListReports, BestTenKeepsFirstMetOrderForEqualCharges) {
  addEntry("FIRST", 800);
  addEntry("HIGH", 1200);
  addEntry("SECOND", 800);
  DrawBestTen(ctx);
  EXPECT_EQ(at(8, 12, 26), "ネット別通話料金ベスト１０");
  EXPECT_EQ(at(2, 14, 38), " 1位 HIGH" + std::string(21, ' ') + "  1200円");
  EXPECT_EQ(at(2, 15, 38), " 2位 FIRST" + std::string(20, ' ') + "   800円");
  EXPECT_EQ(at(2, 16, 38), " 3位 SECOND" + std::string(19, ' ') + "   800円");
  EXPECT_EQ(at(1, 17, 40), std::string(40, ' '));
  // The table keeps the order first met, and drawing again shows the same.
  EXPECT_EQ(ctx.totals.callNames.entries.name(0), "FIRST");
  DrawBestTen(ctx);
  EXPECT_EQ(at(2, 15, 38), " 2位 FIRST" + std::string(20, ' ') + "   800円");
}

TEST_F(ListReports, BestTenShowsTenPlacesAndFullAmounts) {
  for (int i = 0; i < 12; ++i) {
    // D5 above 16 bits' reach.
    addEntry("D" + std::to_string(i), i == 5 ? 40000 : 100 * (i + 1));
  }
  DrawBestTen(ctx);
  EXPECT_EQ(at(2, 14, 38), " 1位 D5" + std::string(23, ' ') + " 40000円");
  EXPECT_EQ(at(2, 15, 38), " 2位 D11" + std::string(22, ' ') + "  1200円");
  EXPECT_EQ(at(2, 23, 38), "10位 D2" + std::string(23, ' ') + "   300円");
  EXPECT_EQ(at(1, 24, 40), std::string(40, ' '));
}

TEST_F(ListReports, FiguresOfNineSevenAndSixDigitsOneAfterAnother) {
  ctx.config.softwareCount = 1;
  ctx.config.softwareTable[0].name = "TERM";
  ctx.totals.softwareSeconds[0][0] = 3725;  // 1 h 2 min 5 s
  addEntry("BIGNET", 0);
  struct Case {
    std::int32_t charge;
    std::string program;  // columns 3-40 of row 16
    std::string best;     // columns 2-40 of row 14
  };
  // A figure takes the blanks of the name's field only as far as it would otherwise reach
  // column 41: nine digits one blank in the program list (the line from column 3 would
  // end in 41), and three in the best ten; seven digits one in the best ten.
  const Case cases[] = {
      {100999899, "TERM     ：100999899円： 1時間 2分 5秒",
       " 1位 BIGNET" + std::string(16, ' ') + " 100999899円"},
      {1000469, "TERM      ：1000469円： 1時間 2分 5秒 ",
       " 1位 BIGNET" + std::string(18, ' ') + " 1000469円"},
      {123456, "TERM      ：123456円： 1時間 2分 5秒  ",
       " 1位 BIGNET" + std::string(19, ' ') + " 123456円"},
  };
  for (const Case& c : cases) {
    ctx.totals.softwareCharge[0][0] = c.charge;
    ctx.totals.callNames.entries.value(0) = c.charge;
    // As the main loop opens each report: the lower window emptied first.
    ClearLowerWindow(ctx, Divider::Restore);
    DrawProgramChargeList(ctx);
    EXPECT_EQ(at(3, 16, 38), c.program) << c.charge;
    ClearLowerWindow(ctx, Divider::Restore);
    DrawBestTen(ctx);
    EXPECT_EQ(at(2, 14, 39), c.best) << c.charge;
    EXPECT_EQ(at(41, 14, 1), " ") << c.charge;
  }
}

TEST_F(ListReports, BestTenWithoutDestinationsShowsOnlyItsTitle) {
  DrawBestTen(ctx);
  EXPECT_EQ(at(8, 12, 26), "ネット別通話料金ベスト１０");
  for (int row = 13; row <= 24; ++row) EXPECT_EQ(at(1, row, 40), std::string(40, ' '));
}

}  // namespace
}  // namespace mibo
