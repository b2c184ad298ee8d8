// Fuzzes whole period loadings over random files: the input holds a main configuration,
// two logs, a net file and an adjustment file, split at FF FF marks; each file comes in
// reads of chosen sizes, perhaps ending in a read error. The programs of the
// configuration read the two logs in turn, by position, in small parts side by side,
// keeping each log's index from one loading to the next. The run starts the
// program's way, then steps through chosen periods back and forth, a log appended to,
// rewritten or left to settle before each step, and finally returns to today; at every
// period the loading must agree with a plain loading that parses every line of the logs
// as they are now, and must keep the corrections' lower bounds. Then up to two passes'
// worth of periods are loaded side by side, each as it is loaded alone. At the end every
// view draws from the totals.
#include <string>
#include <vector>

#include "charges/charges.h"
#include "charges/loading.h"
#include "config/config.h"
#include "fuzz_support.h"
#include "screen/screen.h"

namespace {

using mibo::fuzz::check;

constexpr const char* kLogs[2] = {"a.log", "b.log"};

// Draws every view of the shown period that waits for no choice, with the detail and
// graph of one net. Drawing the graphic plane costs far more than a loading, so it is
// done once per input.
void drawEveryView(mibo::Context& ctx, int offset, int net) {
  mibo::DrawForecastLines(ctx, offset);
  mibo::DrawNetChargeList(ctx);
  mibo::ClearLowerWindow(ctx, mibo::Divider::Restore);
  mibo::DrawProgramChargeList(ctx);
  mibo::ClearLowerWindow(ctx, mibo::Divider::Restore);
  mibo::DrawBestTen(ctx);
  mibo::ClearLowerWindow(ctx, mibo::Divider::Restore);
  mibo::DrawHelp(ctx);
  mibo::ClearLowerWindow(ctx, mibo::Divider::Restore);
  mibo::DrawTelephoneDetail(ctx, offset);
  mibo::DrawPeriodGraph(ctx, offset);
  if (net < ctx.config.netCount) {
    mibo::ClearLowerWindow(ctx, mibo::Divider::Restore);
    mibo::DrawNetDetail(ctx, net, offset);
    mibo::DrawNetGraph(ctx, net, offset);
  }
}

// Loads the period of the offset and checks it against the plain loading.
void loadAndCheck(mibo::Context& ctx, int offset) {
  mibo::computeNetPeriods(ctx, offset);
  mibo::loadPeriod(ctx);
  mibo::fuzz::checkClampedTotals(ctx);
  const mibo::Totals loaded = ctx.totals;
  mibo::computeNetPeriods(ctx, offset);
  mibo::fuzz::referenceLoad(ctx);
  const std::string difference = mibo::fuzz::totalsDifference(loaded, ctx.totals);
  check(difference.empty(), "the loading and the plain loading differ in " + difference);
}

// Loads the periods from `from` to the current one side by side, as a report of many
// periods does, and checks each against the same period loaded alone.
void loadSideBySideAndCheck(mibo::Context& ctx, int from) {
  struct Loaded {
    mibo::Totals totals;
    mibo::PeriodLoad load;
  };
  std::vector<Loaded> together;
  mibo::readToday(ctx);
  for (int step = 0; step > from; --step) mibo::stepShownPeriod(ctx, -1);
  mibo::loadPeriods(ctx, from, 0, [&](int offset, const mibo::PeriodLoad& load) {
    check(offset == from + static_cast<int>(together.size()), "periods side by side out of order");
    together.push_back({ctx.totals, load});
  });
  check(together.size() == static_cast<std::size_t>(1 - from), "a period side by side is missing");
  mibo::readToday(ctx);
  for (int step = 0; step > from; --step) mibo::stepShownPeriod(ctx, -1);
  for (int offset = from; offset <= 0; ++offset) {
    if (offset > from) mibo::stepShownPeriod(ctx, 1);
    mibo::computeNetPeriods(ctx, offset);
    const mibo::PeriodLoad load = mibo::loadPeriod(ctx);
    const Loaded& side = together[static_cast<std::size_t>(offset - from)];
    const std::string difference = mibo::fuzz::totalsDifference(side.totals, ctx.totals);
    check(difference.empty(), "a period side by side and alone differ in " + difference);
    check(side.load.logReadErrors == load.logReadErrors &&
              side.load.logReadError == load.logReadError &&
              side.load.adjustmentReadError == load.adjustmentReadError,
          "a period side by side and alone meet other read errors");
  }
}

// Changes a log as a communication program or a user might between two loadings, by a
// choice byte: appends a part of the log to itself or rewrites it to the same size, or
// only lets time pass. A settled file's change always shows in its times; one written
// within the timestamp granularity of its last reading may keep them.
void changeLog(mibo::fuzz::MemoryFiles& files, std::uint8_t choice) {
  mibo::fuzz::MemoryFile& log = files.files[kLogs[choice & 1]];
  const unsigned kind = (choice >> 1) & 3;
  const bool keepTimes = !log.settled && (choice & 0x20) != 0;
  if (kind == 0) return;
  if (kind == 1) {
    // Time passes: whatever was written is long enough ago.
    log.settled = true;
    return;
  }
  std::string& bytes = log.bytes;
  if (kind == 2) {
    const std::size_t from = bytes.empty() ? 0 : (choice * 37U) % bytes.size();
    bytes += bytes.substr(from, 1 + (choice >> 3));
  } else if (!bytes.empty()) {
    // Another order of the same bytes: lines move, charges and dates change.
    const std::size_t cut = (choice * 53U) % bytes.size();
    bytes = bytes.substr(cut) + bytes.substr(0, cut);
  }
  if (!keepTimes) ++log.version;
  log.settled = (choice & 0x40) != 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  mibo::fuzz::Choices choices(data, size);
  auto h = mibo::fuzz::makeHarness();
  mibo::Context& ctx = *h->ctx;
  h->clock.date = mibo::fuzz::chooseToday(choices);
  // Up to four steps: each back one period, or forward while that stays in the past.
  std::vector<int> steps(static_cast<std::size_t>(choices.below(5)));
  for (int& step : steps) step = (choices.byte() & 3) == 0 ? 1 : -1;
  const int drawnNet = choices.below(mibo::kMaxNets);
  std::vector<mibo::fuzz::MemoryFile> files;
  for (int i = 0; i < 5; ++i) files.push_back(mibo::fuzz::chosenFile(choices));
  const std::vector<std::string> parts = mibo::fuzz::splitParts(choices.rest(), 5);
  for (std::size_t i = 0; i < files.size(); ++i) files[i].bytes = parts[i];
  h->files.files["mibo.cfg"] = files[0];
  h->files.files[kLogs[0]] = files[1];
  h->files.files[kLogs[1]] = files[2];
  h->files.files["mibo.bil"] = files[3];
  h->files.files["mibo.dat"] = files[4];
  // Logs read in small parts on a few threads, and a change of a log before each step.
  ctx.logPartBytes = 8 + static_cast<std::uint64_t>(choices.byte()) * 16;
  ctx.logReaders = 1 + choices.below(3);
  std::vector<std::uint8_t> changes(steps.size() + 1);
  for (std::uint8_t& change : changes) change = choices.byte();
  const int sideBySide = choices.below(2 * static_cast<int>(mibo::kMaxPassLoadings) + 2);

  check(mibo::readMainConfig(ctx).found, "a configuration that exists was not found");
  // Whatever paths the configuration names, its programs read the two logs in turn.
  for (int sw = 0; sw < ctx.config.softwareCount; ++sw) {
    ctx.config.softwareTable[static_cast<std::size_t>(sw)].logPath = kLogs[sw % 2];
  }
  mibo::readNetDefinitions(ctx);
  mibo::fuzz::checkConfiguration(ctx.config);
  mibo::readToday(ctx);
  loadAndCheck(ctx, 0);

  int offset = 0;
  for (std::size_t i = 0; i < steps.size(); ++i) {
    changeLog(h->files, changes[i]);
    const int step = steps[i];
    if (step > 0 && offset == 0) continue;
    offset += step;
    mibo::stepShownPeriod(ctx, step);
    loadAndCheck(ctx, offset);
  }
  changeLog(h->files, changes.back());
  // Periods side by side, in one pass or in more than one.
  loadSideBySideAndCheck(ctx, -sideBySide);
  offset = 0;
  mibo::readToday(ctx);
  loadAndCheck(ctx, 0);
  drawEveryView(ctx, offset, drawnNet);
  return 0;
}
