// The correction dialog of the E key: the calculator-style amount field, the net
// chooser, and the dialog that applies a confirmed correction to the totals at once and
// appends it as one line to the adjustment file, so every later loading applies it too.
#include "correct/correct.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <limits>
#include <string>
#include <string_view>

#include "charges/charges.h"
#include "config/config.h"
#include "platform/dos_append.h"
#include "platform/keys.h"
#include "platform/saturate.h"
#include "platform/sjis.h"
#include "platform/text_file.h"
#include "screen/screen.h"

namespace mibo {

namespace {

constexpr std::int32_t kAmountWrap = 1000000;  // the field keeps the last six digits
constexpr int kCharEsc = 0x1B;

// One time band as the dialog offers it.
struct BandChoice {
  TimeBand band;
  const char* keyword;  // written to the file
  const char* name;     // shown, UTF-8
};

constexpr std::array<BandChoice, 4> kBands = {{
    {TimeBand::Noon, "NOON", "通常料金"},
    {TimeBand::Night, "NIGHT", "夜間割引（テレジョーズ対象外）"},
    {TimeBand::NightJaws, "NIGHTJAWS", "夜間割引（テレジョーズ対象内）"},
    {TimeBand::Midnight, "MIDNIGHT", "深夜割引"},
}};

// Prints a fixed UTF-8 text at a position.
void PrintText(Context& ctx, int column, int row, int colour, std::string_view utf8) {
  PrintFormatted(ctx, column, row, colour, "%s", sjis(utf8).c_str());
}

// Prints a fixed UTF-8 text in the ordinary text colour.
void PrintWord(Context& ctx, int column, int row, std::string_view utf8) {
  PrintText(ctx, column, row, ctx.config.settings.wordColor, utf8);
}

// True when the correction would leave the total below 0.
bool wouldGoNegative(std::int32_t total, std::int32_t amount) {
  return static_cast<std::int64_t>(total) + amount < 0;
}

// Writes the amount into the field and puts the cursor back on its units digit.
void ShowAmount(Context& ctx, int column, int row, std::int32_t amount) {
  PrintFormatted(ctx, column, row, ctx.config.settings.wordColor, "%7ld",
                 static_cast<long>(amount));
  ctx.kit.Locate(row, column + 6);
}

// The amount prompt with its key lines; returns what the field gave.
std::int32_t AskAmount(Context& ctx, std::string_view prompt, AmountSign sign) {
  PrintWord(ctx, 3, 17, prompt);
  PrintWord(ctx, 21, 18, "      0 円");
  PrintWord(ctx, 6, 20, "[RET]  ：確定");
  PrintWord(ctx, 6, 21, "[BS]   ：１桁戻る");
  PrintWord(ctx, 6, 22, "[SPACE]：入力データをクリア");
  PrintWord(ctx, 6, 23, "[ESC]  ：キャンセル");
  const std::int32_t amount = EnterAmount(ctx, 21, 18, sign);
  // The signed prompts also take away the range message on row 19.
  BlankRows(ctx, 6, sign == AmountSign::UnsignedOnly ? 20 : 19, 23, 28);
  return amount;
}

// Asks Y/N on row 20; true for Y.
bool Confirm(Context& ctx) {
  PrintWord(ctx, 10, 20, "よろしいですか？ (Y/N)");
  int key = 0;
  do {
    key = ReadKey(ctx, KeyPart::ScanCode);
  } while (key != scan::Y && key != scan::N);
  BlankRows(ctx, 10, 20, 20, 22);
  return key == scan::Y;
}

// Asks for an amount until one is 0 or is confirmed; a total given is kept from going
// below 0. Returns the confirmed amount, or 0 when the user cancelled.
std::int32_t AskConfirmedAmount(Context& ctx, std::string_view prompt, AmountSign sign,
                                const std::int32_t* rangeTotal) {
  for (;;) {
    const std::int32_t amount = AskAmount(ctx, prompt, sign);
    if (amount == 0) return 0;
    if (rangeTotal != nullptr && wouldGoNegative(*rangeTotal, amount)) {
      PrintWord(ctx, 6, 19, "指定できる範囲を超えています");
      continue;
    }
    if (Confirm(ctx)) return amount;
  }
}

// Formats one adjustment line for a period of the slot (0 main, n + 1 net n) into the
// line buffer and appends it; tells the user whether it reached the file.
void AppendAdjustment(Context& ctx, const char* format, std::size_t slot, std::int32_t amount,
                      const std::string& text) {
  const int first =
      slot == 0 ? ctx.config.settings.periodStartDay : ctx.config.netTable[slot - 1].periodStartDay;
  // Named so that no other period of the calendar reads it as its own.
  const YearMonth named = adjustmentMonth(ctx.calendar.periodTable[0][slot], first);
  const int written = std::snprintf(ctx.line.text, LineBuffer::kCapacity, format, named.year,
                                    named.month, static_cast<long>(amount), text.c_str());
  std::size_t length = 0;
  if (written > 0) {
    length = static_cast<std::size_t>(written);
    if (length > LineBuffer::kCapacity - 1) length = LineBuffer::kCapacity - 1;
  }
  ctx.line.length = length;
  std::string_view body = ctx.line.view();
  if (!body.empty() && body.back() == '\n') body.remove_suffix(1);

  switch (appendDosLine(adjustmentPath(ctx), body)) {
    case AppendResult::Ok:
      PrintWord(ctx, 10, 20, "データを書き込みました");
      break;
    default:
      PrintWord(ctx, 10, 20, "保存できませんでした");
      break;
  }
}

// Tells the user the dialog ended without a change.
void ShowCancelled(Context& ctx) {
  PrintWord(ctx, 10, 20, "中止しました");
}

// The telephone-charge correction of one time band of the shown main period.
void CorrectTelephoneCharge(Context& ctx, int offset) {
  const int colour = ctx.config.settings.wordColor;
  PrintWord(ctx, 3, 13, "修正データ：電話料金");
  PrintWord(ctx, 7, 15, "時間帯は？");
  for (std::size_t i = 0; i < kBands.size(); ++i) {
    PrintFormatted(ctx, 3, 16 + static_cast<int>(i), colour, "%1d: %s", static_cast<int>(i) + 1,
                   sjis(kBands[i].name).c_str());
  }
  int key = 0;
  do {
    key = ReadKey(ctx, KeyPart::CharacterCode);
  } while (key < '1' || key > '4');
  const BandChoice& choice = kBands[static_cast<std::size_t>(key - '1')];

  BlankRows(ctx, 3, 15, 19, 38);
  PrintFormatted(ctx, 3, 14, colour, sjis("時間帯：%s").c_str(), sjis(choice.name).c_str());
  const std::int32_t total = bandTotal(ctx, choice.band);
  PrintFormatted(ctx, 3, 16, ctx.config.settings.specialParameter,
                 sjis("該当時間帯合計 %6ld 円").c_str(), static_cast<long>(total));

  const std::int32_t amount =
      AskConfirmedAmount(ctx, "いくらプラス（マイナス）しますか？", AmountSign::Signed, &total);
  if (amount == 0) {
    ShowCancelled(ctx);
    return;
  }

  Totals& totals = ctx.totals;
  addSaturated(totals.periodTelCharge[0], amount);
  if (choice.band == TimeBand::Night || choice.band == TimeBand::NightJaws) {
    addSaturated(totals.nightCharge, amount);
  }
  if (choice.band == TimeBand::NightJaws || choice.band == TimeBand::Midnight) {
    addSaturated(totals.teleJawsCharge, amount);
  }
  if (choice.band == TimeBand::Midnight) addSaturated(totals.midnightCharge, amount);
  DrawPeriodValues(ctx);
  DrawForecastLines(ctx, offset);

  AppendAdjustment(ctx, "%02d/%02d    TM %7ld %s\n", 0, amount, choice.keyword);
}

// The period slot of net n.
std::size_t netSlot(int net) {
  return static_cast<std::size_t>(net) + 1;
}

// Kinds 2 to 4 need a net; says so and gives -1 when there is none to choose.
int PickNet(Context& ctx, std::string_view heading) {
  PrintWord(ctx, 3, 13, heading);
  if (ctx.config.netCount <= 0) {
    PrintWord(ctx, 10, 20, "修正するネットがありません");
    return -1;
  }
  const int net = ChooseCorrectionNet(ctx);
  BlankRows(ctx, 3, 14, 24, 38);
  // Cut the title so the line ends by column 40, inside the lower window.
  const std::string& label = sjis("対象ネット：");
  const std::string title =
      cutSjis(ctx.config.netTable[static_cast<std::size_t>(net)].title, 38 - label.size());
  PrintFormatted(ctx, 3, 14, ctx.config.settings.wordColor, "%s%s", label.c_str(), title.c_str());
  return net;
}

// The connection-fee correction of one net.
void CorrectNetFee(Context& ctx) {
  const int net = PickNet(ctx, "修正データ：課金");
  if (net < 0) return;
  const auto n = static_cast<std::size_t>(net);
  const std::int32_t fee = ctx.totals.netFee[0][n];
  PrintFormatted(ctx, 3, 16, ctx.config.settings.specialParameter,
                 sjis("合計         %6ld 円").c_str(), static_cast<long>(fee));

  const std::int32_t amount =
      AskConfirmedAmount(ctx, "いくらプラス（マイナス）しますか？", AmountSign::Signed, &fee);
  if (amount == 0) {
    ShowCancelled(ctx);
    return;
  }
  addSaturated(ctx.totals.netFee[0][n], amount);
  AppendAdjustment(ctx, "%02d/%02d    FM %7ld %s\n", netSlot(net), amount,
                   ctx.config.netTable[n].title);
}

// The additional-information-fee (extra) or special-discount correction of one net.
void CorrectNetExtra(Context& ctx, bool infoFee) {
  const int net = PickNet(ctx, infoFee ? "修正データ：追加情報料" : "修正データ：各種特別割引");
  if (net < 0) return;
  const auto n = static_cast<std::size_t>(net);

  const std::int32_t amount =
      AskConfirmedAmount(ctx, infoFee ? "いくら追加しますか？" : "いくら割引しますか？",
                         AmountSign::UnsignedOnly, nullptr);
  if (amount == 0) {
    ShowCancelled(ctx);
    return;
  }
  if (infoFee) {
    addSaturated(ctx.totals.netExtraInfoFee[n], amount);
  } else {
    addSaturated(ctx.totals.netSpecialDiscount[n], amount);
  }
  AppendAdjustment(ctx, infoFee ? "%02d/%02d    FP %7ld %s\n" : "%02d/%02d    FG %7ld %s\n",
                   netSlot(net), amount, ctx.config.netTable[n].title);
}

}  // namespace

std::int32_t EnterAmount(Context& ctx, int column, int row, AmountSign sign) {
  std::int32_t amount = 0;
  bool negative = false;
  ctx.kit.Locate(row, column + 6);
  ctx.kit.SetCursorVisible(1);
  for (;;) {
    const auto key = static_cast<KeyCode>(ReadKey(ctx, KeyPart::WholeKey));
    const std::uint8_t code = scanOf(key);
    const std::uint8_t ch = charOf(key);
    if (code == scan::Space) {
      amount = 0;
      PrintFormatted(ctx, column, row, ctx.config.settings.wordColor, "%s", "      0");
      ctx.kit.Locate(row, column + 6);
      continue;
    }
    if (code == scan::Esc) {
      ctx.kit.SetCursorVisible(0);
      return 0;
    }
    if (ch >= '0' && ch <= '9') {
      const std::int32_t digit = ch - '0';
      amount = negative ? amount * 10 - digit : amount * 10 + digit;
      while (amount >= kAmountWrap) amount -= kAmountWrap;
      while (amount <= -kAmountWrap) amount += kAmountWrap;
      ShowAmount(ctx, column, row, amount);
      continue;
    }
    if (sign == AmountSign::Signed && (ch == '-' || ch == '+')) {
      if (ch == '-' && !negative) {
        amount = -amount;
        negative = true;
      } else if (ch == '+' && negative) {
        amount = -amount;
        negative = false;
      }
      ShowAmount(ctx, column, row, amount);
      continue;
    }
    if (code == scan::Bs) {
      amount /= 10;
      ShowAmount(ctx, column, row, amount);
      continue;
    }
    if (code == scan::Return) {
      ctx.kit.SetCursorVisible(0);
      return amount;
    }
  }
}

int ChooseCorrectionNet(Context& ctx) {
  const int colour = ctx.config.settings.wordColor;
  const int count = std::min(ctx.config.netCount, kMaxNets);
  PrintText(ctx, 3, 14, colour, "どのネットのデータを修正しますか？");
  for (int i = 0; i < count; ++i) {
    const auto n = static_cast<std::size_t>(i);
    if (ctx.totals.netMerged[n] != 0) continue;
    // Cut the title so the line ends by column 40, inside the lower window.
    const std::size_t prefix = i + 1 >= 10 ? 4 : 3;
    const std::string title = cutSjis(ctx.config.netTable[n].title, 38 - prefix);
    PrintFormatted(ctx, 3, 15 + i, colour, "%1d: %s", i + 1, title.c_str());
  }
  for (;;) {
    const int ch = ReadKey(ctx, KeyPart::CharacterCode);
    int net = -1;
    if (ch >= '1' && ch <= '9') net = ch - '1';
    if (ch == '0' && count == kMaxNets) net = kMaxNets - 1;
    if (net < 0 || net >= count) continue;
    if (ctx.totals.netMerged[static_cast<std::size_t>(net)] != 0) continue;
    return net;
  }
}

void CorrectionDialog(Context& ctx, int offset) {
  PrintText(ctx, 12, 12, ctx.config.settings.windowTitleColor, "各種データ修正");
  PrintWord(ctx, 10, 14, "何を修正しますか？");
  PrintWord(ctx, 7, 15, "1: 電話料金");
  PrintWord(ctx, 7, 16, "2: 課金");
  PrintWord(ctx, 7, 17, "3: 追加情報料");
  PrintWord(ctx, 7, 18, "4: 各種特別割引");
  int kind = 0;
  do {
    kind = ReadKey(ctx, KeyPart::CharacterCode);
  } while ((kind < '1' || kind > '4') && kind != kCharEsc);
  if (kind == kCharEsc) {
    ShowCancelled(ctx);
    return;
  }
  BlankRows(ctx, 3, 14, 24, 38);
  switch (kind) {
    case '1':
      CorrectTelephoneCharge(ctx, offset);
      break;
    case '2':
      CorrectNetFee(ctx);
      break;
    default:
      CorrectNetExtra(ctx, kind == '3');
      break;
  }
}

}  // namespace mibo
