// The adjustment file: the user's stored corrections of band charges and of net fees,
// applied after the logs to the shown period and the one before it.
#include <algorithm>
#include <span>
#include <string>
#include <string_view>

#include "charges/charges.h"
#include "charges/charges_internal.h"
#include "charges/loading.h"
#include "config/config.h"

namespace mibo {

namespace {

// Clamps a total that a correction took below zero.
void atLeastZero(std::int32_t& value) {
  if (value < 0) value = 0;
}

// The first day of the periods of a slot: 0 the main ones, n + 1 net n's.
int firstDayOfSlot(const Configuration& config, std::size_t slot) {
  return slot == 0 ? config.settings.periodStartDay : config.netTable[slot - 1].periodStartDay;
}

// True when the line's year and month name period p of the slot.
bool names(const Configuration& config, const Calendar& calendar, std::size_t p, std::size_t slot,
           YearMonth named) {
  return adjustmentMonth(calendar.periodTable[p][slot], firstDayOfSlot(config, slot)) == named;
}
bool names(const Context& ctx, std::size_t p, std::size_t slot, YearMonth named) {
  return names(ctx.config, ctx.calendar, p, slot, named);
}

// True when the year and month name some period of a loading: a correction of any other
// month changes nothing, and most lines of a long file are such.
bool somePeriodNamed(const Configuration& config, const Calendar& calendar, YearMonth named) {
  const std::size_t slots = static_cast<std::size_t>(std::clamp(config.netCount, 0, kMaxNets)) + 1;
  for (std::size_t p = 0; p < 2; ++p) {
    for (std::size_t slot = 0; slot < slots; ++slot) {
      if (names(config, calendar, p, slot, named)) return true;
    }
  }
  return false;
}

// A telephone-charge correction: the total, and for the shown period its band.
void applyBandCorrection(Context& ctx, YearMonth named, std::int32_t amount,
                         std::string_view text) {
  Totals& t = ctx.totals;
  for (std::size_t p = 0; p < 2; ++p) {
    if (!names(ctx, p, 0, named)) continue;
    addSaturated(t.periodTelCharge[p], amount);
    atLeastZero(t.periodTelCharge[p]);
    if (p != 0) continue;
    if (text.starts_with("NIGHT")) addSaturated(t.nightCharge, amount);
    if (text.starts_with("NIGHTJAWS")) addSaturated(t.teleJawsCharge, amount);
    if (text.starts_with("MIDNIGHT")) {
      addSaturated(t.midnightCharge, amount);
      addSaturated(t.teleJawsCharge, amount);
    }
    atLeastZero(t.nightCharge);
    atLeastZero(t.midnightCharge);
    atLeastZero(t.teleJawsCharge);
    const std::int64_t nightShare = static_cast<std::int64_t>(t.nightCharge) + t.midnightCharge;
    if (text.starts_with("NOON") && t.periodTelCharge[0] < nightShare) {
      t.periodTelCharge[0] = 0;
      addSaturated(t.periodTelCharge[0], nightShare);
    }
  }
}

// A net correction of kind FM, FP or FG for the nets the text names.
void applyNetCorrection(Context& ctx, char kind, YearMonth named, std::int32_t amount,
                        std::string_view text) {
  Totals& t = ctx.totals;
  const int nets = std::min(ctx.config.netCount, kMaxNets);
  const std::uint32_t forNets = adjustmentNets(ctx.config, text);
  for (int n = 0; n < nets; ++n) {
    const auto ni = static_cast<std::size_t>(n);
    if (((forNets >> n) & 1U) == 0) continue;
    for (std::size_t p = 0; p < 2; ++p) {
      if (!names(ctx, p, ni + 1, named)) continue;
      if (kind == 'M') addSaturated(t.netFee[p][ni], amount);
      if (p == 0 && kind == 'P') addSaturated(t.netExtraInfoFee[ni], amount);
      if (p == 0 && kind == 'G') addSaturated(t.netSpecialDiscount[ni], amount);
      atLeastZero(t.netFee[p][ni]);
    }
  }
}

}  // namespace

AdjustmentLine parseAdjustmentLine(const LineBuffer& line) {
  AdjustmentLine a;
  a.year = readNumberAt(line, 0, 2);
  a.month = readNumberAt(line, 3, 2);
  a.amount = readNumberAt(line, 12, 7);
  a.text = line.length > 20 ? line.view().substr(20) : std::string_view{};
  const unsigned char k1 = line.at(9);
  const unsigned char k2 = line.at(10);
  if (k1 == 'T' && k2 == 'M') a.kind = AdjustmentKind::TM;
  if (k1 == 'F' && k2 == 'M') a.kind = AdjustmentKind::FM;
  if (k1 == 'F' && k2 == 'P') a.kind = AdjustmentKind::FP;
  if (k1 == 'F' && k2 == 'G') a.kind = AdjustmentKind::FG;
  return a;
}

bool adjustmentNamesBand(std::string_view text) {
  return text.starts_with("NOON") || text.starts_with("NIGHT") || text.starts_with("MIDNIGHT");
}

std::uint32_t adjustmentNets(const Configuration& config, std::string_view text) {
  // The longest title the text begins with names the net: a title that begins another
  // (NET and NET2) would otherwise take that net's lines too. Equal titles all match.
  std::uint32_t named = 0;
  std::size_t longest = 0;
  const int nets = std::clamp(config.netCount, 0, kMaxNets);
  for (int n = 0; n < nets; ++n) {
    const std::string& title = config.netTable[static_cast<std::size_t>(n)].title;
    if (!text.starts_with(title)) continue;
    const std::uint32_t bit = std::uint32_t{1} << n;
    if (named == 0 || title.size() > longest) {
      named = bit;
      longest = title.size();
    } else if (title.size() == longest) {
      named |= bit;
    }
  }
  return named;
}

void applyAdjustmentLine(Context& ctx) {
  const AdjustmentLine a = parseAdjustmentLine(ctx.line);
  const YearMonth named{a.year, a.month};
  if (!somePeriodNamed(ctx.config, ctx.calendar, named)) return;
  switch (a.kind) {
    case AdjustmentKind::TM:
      applyBandCorrection(ctx, named, a.amount, a.text);
      break;
    case AdjustmentKind::FM:
      applyNetCorrection(ctx, 'M', named, a.amount, a.text);
      break;
    case AdjustmentKind::FP:
      applyNetCorrection(ctx, 'P', named, a.amount, a.text);
      break;
    case AdjustmentKind::FG:
      applyNetCorrection(ctx, 'G', named, a.amount, a.text);
      break;
    case AdjustmentKind::Unknown:
      break;  // any other kind changes nothing
  }
}

AdjustmentFile readAdjustmentLines(Context& ctx, std::span<const Calendar> calendars) {
  AdjustmentFile file;
  auto reader = openInSearchList(ctx, ctx.options.adjustFileName, &file.found);
  if (!reader) return file;
  file.read.found = true;
  // The months the periods of the loadings are named by.
  std::vector<YearMonth> months;
  const std::size_t slots =
      static_cast<std::size_t>(std::clamp(ctx.config.netCount, 0, kMaxNets)) + 1;
  for (const Calendar& calendar : calendars) {
    for (std::size_t p = 0; p < 2; ++p) {
      for (std::size_t slot = 0; slot < slots; ++slot) {
        const YearMonth named =
            adjustmentMonth(calendar.periodTable[p][slot], firstDayOfSlot(ctx.config, slot));
        if (std::find(months.begin(), months.end(), named) == months.end()) months.push_back(named);
      }
    }
  }
  while (reader->next(ctx.line)) {
    const AdjustmentLine a = parseAdjustmentLine(ctx.line);
    if (std::find(months.begin(), months.end(), YearMonth{a.year, a.month}) != months.end()) {
      file.lines.emplace_back(ctx.line.view());
    }
  }
  file.read.readError = reader->readError();
  return file;
}

FileRead applyAdjustmentLines(Context& ctx, const AdjustmentFile& file) {
  ctx.search.adjustmentDirIndex = file.read.found ? file.found : 11;
  for (const std::string& line : file.lines) {
    ctx.line.assign(line);
    applyAdjustmentLine(ctx);
  }
  return file.read;
}

FileRead readAdjustmentFile(Context& ctx) {
  FileRead result;
  int found = 11;
  auto reader = openInSearchList(ctx, ctx.options.adjustFileName, &found);
  if (!reader) {
    ctx.search.adjustmentDirIndex = 11;
    return result;
  }
  result.found = true;
  while (reader->next(ctx.line)) applyAdjustmentLine(ctx);
  result.readError = reader->readError();
  ctx.search.adjustmentDirIndex = found;
  return result;
}

}  // namespace mibo
