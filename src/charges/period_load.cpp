// Loading a period: every total rebuilt from all logs and the adjustment file, in a fixed
// order, and the accumulation of one call into the main-period totals.
#include <pthread.h>
#include <signal.h>

#include <algorithm>
#include <atomic>
#include <system_error>
#include <thread>

#include "charges/charges.h"
#include "charges/charges_internal.h"

namespace mibo {

using detail::addTo;

namespace {

// Reads the logs of all programs, several side by side where the machine has the cores:
// logs grow long and are read again at every change of period. Only the reading runs
// beside; the totals are added up afterwards in the programs' order, so they are those
// of reading one log after another.
std::vector<LogScan> scanAllLogs(const Context& ctx, int programs) {
  const auto count = static_cast<std::size_t>(programs);
  // Opened in order and here, as the file hooks of tests expect.
  std::vector<std::unique_ptr<DosLineReader>> readers(count);
  for (std::size_t sw = 0; sw < count; ++sw)
    readers[sw] = openProgramLog(ctx, static_cast<int>(sw));
  std::vector<LogScan> scans(count);
  std::atomic<std::size_t> next{0};
  const auto work = [&] {
    LineBuffer line;
    for (std::size_t sw; (sw = next++) < count;) {
      if (!readers[sw]) continue;
      scans[sw] = scanProgramLog(ctx, static_cast<int>(sw), *readers[sw], line);
      readers[sw].reset();
    }
  };
  const int threads = ctx.logReaders > 0
                          ? ctx.logReaders
                          : static_cast<int>(std::min(std::thread::hardware_concurrency(), 4U));
  const int helpers = std::min(programs, threads) - 1;
  std::vector<std::thread> running;
  if (helpers > 0) {
    // Signals stay with the program's own thread.
    sigset_t all;
    sigset_t before;
    sigfillset(&all);
    pthread_sigmask(SIG_SETMASK, &all, &before);
    for (int i = 0; i < helpers; ++i) {
      try {
        running.emplace_back(work);
      } catch (const std::system_error&) {
        break;  // fewer helpers, or none: this thread reads the rest
      }
    }
    pthread_sigmask(SIG_SETMASK, &before, nullptr);
  }
  work();
  for (std::thread& thread : running) thread.join();
  return scans;
}

}  // namespace

PeriodLoad loadPeriod(Context& ctx) {
  PeriodLoad result;
  Totals& t = ctx.totals;
  t.logGrandTotal = 0;
  t.nightCharge = 0;
  t.midnightCharge = 0;
  t.teleJawsCharge = 0;
  t.midnightChargeRaw = 0;
  t.callNameCount = 0;
  t.callNameCharge.fill(0);
  t.callNameIndex = CallNameIndex{};
  for (int p = 0; p <= 1; ++p) {
    const auto pi = static_cast<std::size_t>(p);
    t.periodTelCharge[pi] = 0;
    t.periodSeconds[pi] = 0;
    completeMainPeriodEnd(ctx, p);
    for (auto& day : t.dayCharge) day[pi] = 0;
    for (auto& day : t.daySeconds) day[pi] = 0;
  }

  const int programs = std::clamp(ctx.config.softwareCount, 0, kMaxPrograms);
  const std::vector<LogScan> scans = scanAllLogs(ctx, programs);
  for (int sw = 0; sw < programs; ++sw) {
    const auto si = static_cast<std::size_t>(sw);
    for (std::size_t p = 0; p < 2; ++p) {
      t.softwareCharge[p][si] = 0;
      t.softwareSeconds[p][si] = 0;
    }
    applyProgramLog(ctx, sw, scans[si]);
    if (scans[si].readError) ++result.logReadErrors;
    t.midnightCharge = t.midnightChargeRaw;
    for (std::size_t p = 0; p < 2; ++p) {
      addTo(t.periodTelCharge[p], t.softwareCharge[p][si]);
      addTo(t.periodSeconds[p], t.softwareSeconds[p][si]);
    }
  }

  mergeNetsWithEqualTitle(ctx);
  applyBaseFeeAndCap(ctx);
  result.adjustmentReadError = readAdjustmentFile(ctx).readError;
  return result;
}

void accumulateCall(Context& ctx, int sw, const CallRecord& call, const NetNameFilter* names) {
  Totals& t = ctx.totals;
  if (sw < 0 || sw >= kMaxPrograms) return;
  const auto si = static_cast<std::size_t>(sw);
  const int keyLength = ctx.config.softwareTable[si].keyLength;
  addTo(t.logGrandTotal, call.charge);
  for (int p = 0; p <= 1; ++p) {
    if (!isInPeriod(ctx.calendar, call.year, call.month, call.day, p, 0)) continue;
    const auto pi = static_cast<std::size_t>(p);
    addTo(t.softwareCharge[pi][si], call.charge);
    addTo(t.softwareSeconds[pi][si], call.durationSeconds);
    // A date whose position falls outside the per-day table counts in the totals only.
    const int d = dayIndexInPeriod(ctx.calendar, call.month, call.day, p, 0);
    if (d >= 0 && d < kDaySlots) {
      const auto di = static_cast<std::size_t>(d);
      addTo(t.dayCharge[di][pi], call.charge);
      addTo(t.daySeconds[di][pi], call.durationSeconds);
    }
    if (p == 0) {
      classifyCallBands(ctx, call);
      addCallToNameTable(t, call.destinationName, keyLength, call.charge);
    }
  }
  billCallToNets(ctx, call, keyLength, names);
}

}  // namespace mibo
