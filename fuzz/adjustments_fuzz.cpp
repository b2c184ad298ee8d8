// Fuzzes the adjustment reader: any file contents over chosen periods, up to ten nets
// with chosen titles (empty, equal or prefixes of each other) and closing days, and
// totals as a loading left them. The file may stand under its bare name, behind any
// search entry or nowhere, and is handed over in reads of chosen sizes, perhaps ending
// in a read error. The search must report where it found the file, the corrected
// totals must keep their lower bounds, and the result must not depend on how the bytes
// were handed over.
#include <string>

#include "charges/charges.h"
#include "fuzz_support.h"
#include "platform/sjis.h"

namespace {

using mibo::fuzz::check;

// The periods, nets, prior totals and file place of one run, chosen from the input.
struct Setup {
  int mainStartDay = 0;
  mibo::CivilDate today;
  int offset = 0;
  int netCount = 0;
  std::array<int, mibo::kMaxNets> titles{};
  std::array<int, mibo::kMaxNets> netStartDays{};
  std::array<std::int32_t, 5> bandTotals{};  // both period totals, night, midnight, TeleJaws
  std::array<std::int32_t, mibo::kMaxNets> fees{};
  int place = 0;  // -1 bare name, 0-10 search entry, 11 nowhere
};

// Net titles with the traps the prefix comparison has: empty, equal, one the start of another.
const std::string& title(int i) {
  static const std::string kTitles[] = {"NIFTY", "NIFTY-Serve",         "",          "PC-VAN",
                                        "NIFTY", mibo::sjis("日経MIX"), "ASCII-NET", "N"};
  return kTitles[static_cast<std::size_t>(i) % std::size(kTitles)];
}

// Chooses everything but the file's bytes.
Setup choose(mibo::fuzz::Choices& c) {
  Setup s;
  s.mainStartDay = c.below(33);
  s.today = mibo::fuzz::chooseToday(c);
  s.offset = -c.below(3);
  s.netCount = c.below(mibo::kMaxNets + 1);
  for (int n = 0; n < s.netCount; ++n) {
    s.titles[static_cast<std::size_t>(n)] = c.byte();
    const int day = c.below(34);
    // 33 stands for a net that takes the main closing day.
    s.netStartDays[static_cast<std::size_t>(n)] = day == 33 ? s.mainStartDay : day;
    s.fees[static_cast<std::size_t>(n)] = static_cast<std::uint16_t>(c.word());
  }
  s.bandTotals[0] = static_cast<std::uint16_t>(c.word()) * 4;
  s.bandTotals[1] = static_cast<std::uint16_t>(c.word()) * 4;
  // The band sums of a loading never pass the period's total.
  s.bandTotals[2] = c.below(100) * s.bandTotals[0] / 300;
  s.bandTotals[3] = c.below(100) * s.bandTotals[0] / 300;
  s.bandTotals[4] = s.bandTotals[3] + c.below(100) * s.bandTotals[0] / 300;
  s.place = c.below(13) - 1;
  return s;
}

// A harness with the setup's periods, nets and totals, the file in its place.
std::unique_ptr<mibo::fuzz::Harness> prepare(const Setup& s, const mibo::fuzz::MemoryFile& file,
                                             bool whole) {
  auto h = mibo::fuzz::makeHarness();
  mibo::Context& ctx = *h->ctx;
  ctx.config.settings.periodStartDay = static_cast<std::int16_t>(s.mainStartDay);
  ctx.config.netCount = s.netCount;
  for (int n = 0; n < s.netCount; ++n) {
    mibo::NetEntry& net = ctx.config.netTable[static_cast<std::size_t>(n)];
    net.title = title(s.titles[static_cast<std::size_t>(n)]);
    net.periodStartDay = static_cast<std::int16_t>(s.netStartDays[static_cast<std::size_t>(n)]);
  }
  for (std::size_t i = 0; i < ctx.search.dirs.size(); ++i) {
    ctx.search.dirs[i] = "/dir" + std::to_string(i) + "/";
  }
  ctx.options.adjustFileName = "mibo.dat";
  if (s.place == -1) h->files.files["mibo.dat"] = file;
  if (s.place >= 0 && s.place <= 10) {
    h->files.files[ctx.search.dirs[static_cast<std::size_t>(s.place)] + "mibo.dat"] = file;
  }
  h->files.wholeReads = whole;
  h->clock.date = s.today;
  mibo::readToday(ctx);
  for (int step = 0; step > s.offset; --step) mibo::stepShownPeriod(ctx, -1);
  mibo::computeNetPeriods(ctx, s.offset);
  mibo::completeMainPeriodEnd(ctx, 0);
  mibo::completeMainPeriodEnd(ctx, 1);
  mibo::Totals& t = ctx.totals;
  t.periodTelCharge = {s.bandTotals[0], s.bandTotals[1]};
  t.nightCharge = s.bandTotals[2];
  t.midnightCharge = s.bandTotals[3];
  t.teleJawsCharge = s.bandTotals[4];
  for (int n = 0; n < s.netCount; ++n) {
    t.netFee[0][static_cast<std::size_t>(n)] = s.fees[static_cast<std::size_t>(n)];
    t.netFee[1][static_cast<std::size_t>(n)] = s.fees[static_cast<std::size_t>(n)] / 2;
  }
  return h;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  mibo::fuzz::Choices choices(data, size);
  const Setup s = choose(choices);
  mibo::fuzz::MemoryFile file = mibo::fuzz::chosenFile(choices);
  file.bytes = choices.rest();

  const auto pieces = prepare(s, file, false);
  const mibo::Totals before = pieces->ctx->totals;
  pieces->read = mibo::readAdjustmentFile(*pieces->ctx);
  const mibo::Totals& after = pieces->ctx->totals;
  const int reportedPlace = pieces->ctx->search.adjustmentDirIndex;
  check(reportedPlace == s.place, "file placed at " + std::to_string(s.place) + " reported at " +
                                      std::to_string(reportedPlace));
  mibo::fuzz::checkClampedTotals(*pieces->ctx);
  for (int n = 0; n < s.netCount; ++n) {
    for (std::size_t p = 0; p < 2; ++p) {
      check(after.netFee[p][static_cast<std::size_t>(n)] >= 0, "net fee below zero");
    }
  }
  if (s.place == 11) {
    check(before == after, "a missing adjustment file changed the totals");
  }

  const auto whole = prepare(s, file, true);
  mibo::readAdjustmentFile(*whole->ctx);
  const std::string difference = mibo::fuzz::totalsDifference(after, whole->ctx->totals);
  check(difference.empty(), "reads of other sizes differ in " + difference);

  const bool reported = pieces->read.readError;
  check(reported == (mibo::fuzz::errorReached(file) && s.place != 11),
        "a read error was not reported, or one was invented");
  return 0;
}
