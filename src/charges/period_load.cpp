// Loading a period: every total rebuilt from all logs and the adjustment file, in a fixed
// order, and the accumulation of one call into the main-period totals.
#include <algorithm>

#include "charges/call_lookups.h"
#include "charges/charges.h"
#include "charges/charges_internal.h"
#include "platform/side_by_side.h"

namespace mibo {

namespace {

// How many threads read logs side by side.
int logThreads(const Context& ctx) {
  return ctx.logReaders > 0 ? ctx.logReaders : std::min(usableProcessors(), kMaxLogThreads);
}

// Reads the logs of all programs through the line-file hook, several side by side where
// the machine has the processors. Only the reading runs beside; the totals are added up
// afterwards in the programs' order, so they are those of reading one log after another.
std::vector<LogScan> scanAllLogs(const Context& ctx, int programs) {
  const auto count = static_cast<std::size_t>(programs);
  // Opened in order and here, as the file hooks of tests expect.
  std::vector<std::unique_ptr<DosLineReader>> readers(count);
  for (std::size_t sw = 0; sw < count; ++sw)
    readers[sw] = openProgramLog(ctx, static_cast<int>(sw));
  std::vector<LogScan> scans(count);
  runSideBySide(count, logThreads(ctx), [&](std::size_t sw, int) {
    if (!readers[sw]) return;
    LineBuffer line;
    scans[sw] = scanProgramLog(ctx, static_cast<int>(sw), *readers[sw], line);
    readers[sw].reset();
  });
  return scans;
}

// Clears what a program's log adds to, before it is read.
void clearProgram(Totals& t, std::size_t sw) {
  for (std::size_t p = 0; p < 2; ++p) {
    t.softwareCharge[p][sw] = 0;
    t.softwareSeconds[p][sw] = 0;
  }
}

// Adds a program's log, once read, into the period totals.
void addProgram(Totals& t, std::size_t sw) {
  t.midnightCharge = t.midnightChargeRaw;
  for (std::size_t p = 0; p < 2; ++p) {
    addSaturated(t.periodTelCharge[p], t.softwareCharge[p][sw]);
    addSaturated(t.periodSeconds[p], t.softwareSeconds[p][sw]);
  }
}

// The logs read by position: a log unchanged since an earlier loading is not read again
// in full, only the parts of it some period of this loading may hold. Returns the number
// of logs a read error cut short.
int readLogsByPosition(Context& ctx, int programs) {
  Totals& t = ctx.totals;
  const auto count = static_cast<std::size_t>(programs);
  // Opened in order and here, as the file hooks of tests expect.
  std::vector<std::unique_ptr<RandomAccessFile>> files(count);
  for (std::size_t sw = 0; sw < count; ++sw) {
    files[sw] = openProgramLogFile(ctx, static_cast<int>(sw));
  }
  for (std::size_t sw = count; sw < ctx.logMemos.size(); ++sw) ctx.logMemos[sw] = LogMemo{};
  indexProgramLogs(ctx, files);
  const auto reader = std::make_unique<DosLineReader>(nullptr);
  const DateLookup dates(ctx);
  int readErrors = 0;
  for (std::size_t sw = 0; sw < count; ++sw) {
    clearProgram(t, sw);
    if (files[sw]) {
      LogMemo& memo = ctx.logMemos[sw];
      if (!applyIndexedLog(ctx, static_cast<int>(sw), *files[sw], memo.index, dates, *reader)) {
        memo.held = false;
        ++readErrors;
      }
    }
    addProgram(t, sw);
  }
  return readErrors;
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
  if (ctx.openFile && !ctx.openLog) {
    for (LogMemo& memo : ctx.logMemos) memo = LogMemo{};
    const std::vector<LogScan> scans = scanAllLogs(ctx, programs);
    for (int sw = 0; sw < programs; ++sw) {
      const auto si = static_cast<std::size_t>(sw);
      clearProgram(t, si);
      applyProgramLog(ctx, sw, scans[si]);
      if (scans[si].readError) ++result.logReadErrors;
      addProgram(t, si);
    }
  } else {
    result.logReadErrors = readLogsByPosition(ctx, programs);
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
  addSaturated(t.logGrandTotal, call.charge);
  for (int p = 0; p <= 1; ++p) {
    if (!isInPeriod(ctx.calendar, call.year, call.month, call.day, p, 0)) continue;
    const auto pi = static_cast<std::size_t>(p);
    addSaturated(t.softwareCharge[pi][si], call.charge);
    addSaturated(t.softwareSeconds[pi][si], call.durationSeconds);
    // A date whose position falls outside the per-day table counts in the totals only.
    const int d = dayIndexInPeriod(ctx.calendar, call.month, call.day, p, 0);
    if (d >= 0 && d < kDaySlots) {
      const auto di = static_cast<std::size_t>(d);
      addSaturated(t.dayCharge[di][pi], call.charge);
      addSaturated(t.daySeconds[di][pi], call.durationSeconds);
    }
    if (p == 0) {
      classifyCallBands(ctx, call);
      addCallToNameTable(t, call.destinationName, keyLength, call.charge);
    }
  }
  billCallToNets(ctx, call, keyLength, names);
}

void accumulateCall(Context& ctx, int sw, const CallRecord& call, CallLookups& lookups) {
  Totals& t = ctx.totals;
  if (sw < 0 || sw >= kMaxPrograms) return;
  const auto si = static_cast<std::size_t>(sw);
  addSaturated(t.logGrandTotal, call.charge);
  const DateFacts date = lookups.dates.facts(call.year, call.month, call.day);
  if (date.held == 0) return;
  NameLookup::Name name{};
  for (int p = 0; p <= 1; ++p) {
    if (!date.holds(p, 0)) continue;
    const auto pi = static_cast<std::size_t>(p);
    addSaturated(t.softwareCharge[pi][si], call.charge);
    addSaturated(t.softwareSeconds[pi][si], call.durationSeconds);
    if (const int d = date.day[pi][0]; d >= 0) {
      const auto di = static_cast<std::size_t>(d);
      addSaturated(t.dayCharge[di][pi], call.charge);
      addSaturated(t.daySeconds[di][pi], call.durationSeconds);
    }
    if (p == 0) {
      classifyCallBands(ctx, call, date.holiday);
      name = lookups.names.look(call.destinationName);
      lookups.names.addToNameTable(t, name, call.charge);
    }
  }
  if (name.text.data() == nullptr) name = lookups.names.look(call.destinationName);
  billCallToNets(ctx, call, date, lookups.names, name);
}

}  // namespace mibo
