// Shift-JIS conversion of the program's texts, and the tolerant way back.
#include "platform/sjis.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/console_kit.h"
#include "platform/display.h"

namespace mibo {
namespace {

// Every Japanese text the program shows on the screen or writes out.
const std::vector<std::string> kProgramTexts = {
    "      0 円",
    "  0.0 ％  ",
    "%-10s：%6ld円：%2d時間%2d分%2d秒",
    "%-20s%6ld円",
    "%2d位 %-25s %5d円",
    "%2d時間%2d分%2d秒",
    "%3d.%1d ％",
    "%6ld 円",
    "%s 課金",
    "%s 課金データ",
    "%s 通話時間",
    "('%2d/%2d/%2d～'%2d/%2d/%2d)",
    ".CFGファイルがありません",
    "1: 電話料金",
    "2: 課金",
    "3: 追加情報料",
    "4: 各種特別割引",
    "[*] 今月のデータ",
    "[BS]   ：１桁戻る",
    "[B] ネット別課金一覧表示",
    "[ESC]  ：キャンセル",
    "[ESC],[Q] 終了",
    "[E] 各種データ修正",
    "[H],[?],[HELP] ヘルプ",
    "[I] 通話料金詳細データ表示",
    "[M] ネット別課金詳細データ表示",
    "[N] ネット別電話料金ベスト１０",
    "[RET]         確定",
    "[RET]  ：確定",
    "[SPACE]：入力データをクリア",
    "[S] 通信ソフト別料金表示",
    "[TAB] グラフ表示切り替え",
    "[←],[-],[BS] 前月に戻る",
    "[→],[+]      翌月に進む",
    "[→],[+],[←],[-],[BS]",
    "いくらプラス（マイナス）しますか？",
    "いくら割引しますか？",
    "いくら追加しますか？",
    "どのネットのデータを修正しますか？",
    "よろしいですか？ (Y/N)",
    "ソフト名  ：電話料金： 通信時間",
    "ダイヤル通話料             %6ld 円",
    "ダイヤル通話料",
    "テレジョーズ               %6ld 円",
    "テレジョーズ%4d使用時     %6ld 円",
    "テレジョーズ予想           %6ld 円",
    "データを書き込みました",
    "データを見たいネットを選んで下さい",
    "ネット別課金データ",
    "ネット別課金一覧",
    "ネット別通話料金ベスト１０",
    "ヘルプ",
    "中止しました",
    "予想",
    "今月分予想                 %6ld 円",
    "今月分予想                 %6ld 分",
    "何を修正しますか？",
    "使用時",
    "修正データ：各種特別割引",
    "修正データ：課金",
    "修正データ：追加情報料",
    "修正データ：電話料金",
    "前月比                    %5d.%1d ％",
    "単位（円）",
    "単位（分）",
    "各種データ修正",
    "各種特別割引               %6d 円",
    "合計                              円",
    "合計                       %6ld 円",
    "合計         %6ld 円",
    "基本",
    "基本料金                     %4d 円",
    "夜間割引（テレジョーズ対象内）",
    "夜間割引（テレジョーズ対象外）",
    "夜間率                            ％",
    "対目標金額比              %5d.%1d ％",
    "対目標金額率              %5d.%1d ％",
    "対象ネット：%s",
    "小計                       %6ld 円",
    "指定できる範囲を超えています",
    "時間帯は？",
    "時間帯：%s",
    "消費税                       %4d 円",
    "消費税                     %6d 円",
    "深夜割引",
    "深夜率                            ％",
    "総合計                     %6ld 円",
    "総通信時間              時間  分  秒",
    "該当時間帯合計 %6ld 円",
    "詳細",
    "課金合計                   %6ld 円",
    "課金対象時間                 %4d 分",
    "課金総合計          %6ld円",
    "追加情報料                 %6d 円",
    "通信ソフト別料金",
    "通常料金",
    "通話料金",
    "通話料金基本データ",
    "通話料金詳細データ",
    "通話時間",
    "集計期間  :   '%2d/%2d/%2d ～ '%2d/%2d/%2d",
    "集計期間  :   '%2d/%2d/%2d ～ '%2d/%2d/%2d\n",
    "集計期間変更",
    "集計期間選択ウィンドウへ",
    "１日当たり平均               %4d 円",
    "１日当たり平均               %4d 分",
};

// Each text goes through two checks: bytes to UTF-8 and back must give the same string, and the
// bytes drawn on a fresh screen must read back as the text. A character that turned into the mark
// "?" would fail the first check, as the mark does not convert back.
TEST(Sjis, EveryProgramTextConvertsWithoutLossAndBack) {
  for (const std::string& text : kProgramTexts) {
    const std::string& bytes = sjis(text);
    EXPECT_EQ(sjisToUtf8(bytes), text) << text;

    // Shown on the screen, the text reads the same (the line feed writes no cell).
    Screen screen;
    // The kit writes into this screen, so the screen has to outlive it. Both are made anew for
    // each text, which keeps a longer earlier text from leaving cells behind.
    PlaneKit kit(screen);
    kit.Locate(1, 1);
    kit.PutString(bytes.c_str());
    std::string shown = text;
    // The expected row has to lose the line feed too, since no cell will hold it. The empty test
    // comes first because back() on an empty string is undefined.
    if (!shown.empty() && shown.back() == '\n') shown.pop_back();
    const std::string& shownBytes = sjis(shown);
    // This has to stop the test, not just report: the sizes are unsigned, so with more than 80
    // bytes the subtraction below would wrap round to a huge count of spaces.
    ASSERT_LE(shownBytes.size(), 80U) << text;
    // Padding is counted in Shift-JIS bytes, because each byte takes one of the 80 cells. "予想" is
    // 4 bytes, so 76 spaces follow it, though it is 6 bytes in UTF-8.
    EXPECT_EQ(displayRowUtf8(screen.text, 1), shown + std::string(80 - shownBytes.size(), ' '))
        << text;
  }
}

TEST(Sjis, HandWorkedBytes) {
  struct Case {
    const char* utf8;
    std::string bytes;
  };
  // A trail byte can lie in the ASCII range, as 7E does in 円, while half-width ｱ is the single
  // byte B1. The three characters of ネット give six bytes, and ASCII passes unchanged.
  const Case cases[] = {
      {"～", "\x81\x60"},           {"円", "\x89\x7E"}, {"％", "\x81\x93"},
      {"１", "\x82\x50"},           {"（", "\x81\x69"}, {"ネット", "\x83\x6C\x83\x62\x83\x67"},
      {"Read Error", "Read Error"}, {"ｱ", "\xB1"},
  };
  for (const Case& c : cases) EXPECT_EQ(sjis(c.utf8), c.bytes) << c.utf8;
}

TEST(Sjis, SourceTextWithoutAShiftJisCharacterGetsOneMarkEach) {
  EXPECT_EQ(sjis("a😀b"), "a?b");
  // E3 81 begins a three-byte sequence that b cannot continue, so both bytes together give one
  // mark and b is kept. The literal is split because b is a hex digit and would otherwise join the
  // escape.
  EXPECT_EQ(sjis("a\xE3\x81"
                 "b"),
            "a?b");  // a cut UTF-8 sequence
  EXPECT_EQ(sjis("\xFF"), "?");
}

TEST(SjisToUtf8, BadBytesBecomeReplacementCharacters) {
  // A lead byte at the very end has no trail; EF BF BD is U+FFFD in UTF-8.
  EXPECT_EQ(sjisToUtf8("\x82"), "\xEF\xBF\xBD");
  // A space (20) cannot be a trail byte, so only the lead is replaced and the space survives.
  EXPECT_EQ(sjisToUtf8("\x82 A"), "\xEF\xBF\xBD A");
  // The length 3 is given because building from a plain literal would stop at the NUL.
  EXPECT_EQ(sjisToUtf8(std::string("a\0b", 3)), std::string("a\0b", 3));
  EXPECT_EQ(sjisToUtf8("\x89\x7E"), "円");
}

// The values sit on both sides of each edge of 81-9F and E0-FC. The gap between them holds the
// single-byte half-width katakana, such as B1.
TEST(LeadByte, BoundariesOfTheTwoRanges) {
  const std::pair<int, bool> cases[] = {
      {0x40, false}, {0x7F, false}, {0x80, false}, {0x81, true}, {0x9F, true},  {0xA0, false},
      {0xB1, false}, {0xDF, false}, {0xE0, true},  {0xFC, true}, {0xFD, false}, {0xFF, false},
  };
  for (auto [b, want] : cases) EXPECT_EQ(isLeadByte(static_cast<std::uint8_t>(b)), want) << b;
}

TEST(CutSjis, NeverLeavesHalfACharacter) {
  // The limit counts bytes. Byte 3 would be the first half of い, so the cut moves back to the 2
  // bytes of あ.
  EXPECT_EQ(cutSjis(sjis("あいう"), 3), sjis("あ"));
  // Here the limit of 2 would keep a and the lead byte of あ, so the lead is dropped as well.
  EXPECT_EQ(cutSjis(sjis("aあ"), 2), "a");
  EXPECT_EQ(cutSjis("abc", 5), "abc");
  EXPECT_EQ(cutSjis(sjis("あ"), 0), "");
}

}  // namespace
}  // namespace mibo
