// Loading a period: every total rebuilt from all logs and the adjustment file, in a fixed
// order, and the accumulation of one call into the main-period totals.
#include <algorithm>
#include <array>
#include <atomic>
#include <limits>
#include <optional>
#include <string_view>
#include <type_traits>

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

// One part of a program's log that a loading by position reads, with the charges of the
// lines between it and the part before that it only takes from the index.
struct LogPart {
  std::size_t sw;
  IndexStep step;
  std::int64_t chargesBefore = 0;
};

// How many threads add up parts that together read `bytes`: a thread for every few
// parts' worth, so that a small loading is not slowed by starting threads.
int partThreads(const Context& ctx, std::uint64_t bytes, std::uint64_t partBytes) {
  const std::uint64_t wanted = bytes / (2 * partBytes) + 1;
  return static_cast<int>(
      std::min<std::uint64_t>(wanted, static_cast<std::uint64_t>(logThreads(ctx))));
}

// The logs read by position: a log unchanged since an earlier loading is not read again
// in full, only the parts of it some period of this loading may hold. The parts are
// added up side by side, each into sums of its own, and the sums joined in file order
// and program order. Notes the logs a read error cut short.
void readLogsByPosition(Context& ctx, int programs, PeriodLoad& load) {
  Totals& t = ctx.totals;
  const auto count = static_cast<std::size_t>(programs);
  // Opened in order and here, as the file hooks of tests expect.
  std::vector<std::unique_ptr<RandomAccessFile>> files(count);
  for (std::size_t sw = 0; sw < count; ++sw) {
    files[sw] = openProgramLogFile(ctx, static_cast<int>(sw));
  }
  for (std::size_t sw = count; sw < ctx.logMemos.size(); ++sw) ctx.logMemos[sw] = LogMemo{};
  indexProgramLogs(ctx, files);

  // The bytes to read, and from them the size of the parts: large logs are read in
  // longer parts, so that the sums of the parts waiting to be joined stay few.
  const auto bytesOf = [&](std::size_t sw, const IndexStep& step) {
    const std::uint64_t size = files[sw]->identity().size;
    return step.read ? std::min(step.end, size) - std::min(step.begin, size) : 0;
  };
  std::uint64_t bytes = 0;
  for (std::size_t sw = 0; sw < count; ++sw) {
    if (!files[sw]) continue;
    for (const IndexStep& step :
         indexedLogSteps(ctx, static_cast<int>(sw), ctx.logMemos[sw].index)) {
      bytes += bytesOf(sw, step);
    }
  }
  const std::uint64_t partBytes =
      std::max(ctx.logPieceBytes > 0 ? ctx.logPieceBytes : kLogPartBytes, bytes / kMaxLogParts + 1);
  std::vector<LogPart> parts;
  std::vector<std::size_t> firstPart;
  std::vector<std::int64_t> chargesAfter(count);  // after a program's last part
  // The kept calls: those of segments this loading reads count against the room; the
  // others, which it will not take, go now.
  std::int64_t keptCalls = 0;
  for (std::size_t sw = 0; sw < count; ++sw) {
    firstPart.push_back(parts.size());
    if (!files[sw]) continue;
    std::int64_t charges = 0;
    std::vector<KeptSegment>& kept = ctx.logMemos[sw].kept;
    std::vector<KeptSegment> wanted;
    auto next = kept.begin();
    for (const IndexStep& step :
         indexedLogSteps(ctx, static_cast<int>(sw), ctx.logMemos[sw].index, partBytes)) {
      if (!step.read) {
        charges += step.charges;
        continue;
      }
      parts.push_back({sw, step, charges});
      charges = 0;
      for (; next != kept.end() && next->begin < step.end; ++next) {
        if (next->begin < step.begin) continue;
        keptCalls += static_cast<std::int64_t>(next->calls.size());
        wanted.push_back(std::move(*next));
      }
    }
    kept = std::move(wanted);
    chargesAfter[sw] = charges;
  }
  firstPart.push_back(parts.size());

  const DateLookup dates(ctx);
  std::vector<ProgramSums> sums(parts.size());
  // What the parts keep for the next loading, within one budget for all logs.
  std::atomic<std::int64_t> room{(ctx.maxKeptCalls > 0 ? ctx.maxKeptCalls : kMaxKeptCalls) -
                                 keptCalls};
  std::vector<LogKeeping> keeping(parts.size());
  for (std::size_t i = 0; i < parts.size(); ++i) {
    LogMemo& memo = ctx.logMemos[parts[i].sw];
    keeping[i].index = &memo.index;
    keeping[i].kept = &memo.kept;
    keeping[i].room = &room;
  }
  const int threads = partThreads(ctx, bytes, partBytes);
  const std::vector<DosLineReader*> readers = logLineReaders(ctx, threads);
  // Joins program sw's parts, once all are added up, into the totals; the parts of later
  // programs may still be read meanwhile: they touch only their own sums and memo.
  const auto joinProgram = [&](std::size_t sw) {
    clearProgram(t, sw);
    if (files[sw]) {
      LogMemo& memo = ctx.logMemos[sw];
      // A read error ends the log: the parts after it are not taken, nor the charges of
      // the lines after them.
      std::size_t end = firstPart[sw];
      bool readError = false;
      std::int64_t charges = 0;
      while (end < firstPart[sw + 1] && !readError) {
        charges += parts[end].chargesBefore;
        readError = sums[end++].readError;
      }
      if (!readError) charges += chargesAfter[sw];
      const std::span<const ProgramSums> own(sums.data() + firstPart[sw], end - firstPart[sw]);
      const std::uint64_t fingerprint =
          NameLookup::fingerprint(ctx, ctx.config.softwareTable[sw].keyLength);
      for (const ProgramSums& part : own) {
        NameLookup::remember(memo.names, fingerprint, part.newlyKnown);
      }
      // Totals near the limits: the calls are added one by one, as they always could be.
      if (joinProgramSums(ctx, static_cast<int>(sw), own)) {
        addSaturated(t.logGrandTotal, charges);
      } else {
        readError =
            !applyIndexedLog(ctx, static_cast<int>(sw), *files[sw], memo.index, *readers[0]);
      }
      if (readError) {
        memo.held = false;
        ++load.logReadErrors;
        load.logReadError[sw] = true;
      }
      // The segments this loading read, kept or read, are what the next one may take.
      std::vector<KeptSegment> kept;
      if (memo.held) {
        for (std::size_t i = firstPart[sw]; i < firstPart[sw + 1]; ++i) {
          for (KeptSegment& segment : keeping[i].now) kept.push_back(std::move(segment));
        }
      }
      memo.kept = std::move(kept);
      for (std::size_t i = firstPart[sw]; i < firstPart[sw + 1]; ++i) sums[i] = ProgramSums{};
    }
    addProgram(t, sw);
  };

  std::size_t joined = 0;
  const Context& reading = ctx;
  runSideBySideInOrder(
      parts.size(), threads,
      [&](std::size_t i, int worker) {
        const LogPart& part = parts[i];
        sumLogStep(reading, static_cast<int>(part.sw), *files[part.sw], part.step, dates,
                   *readers[static_cast<std::size_t>(worker)], sums[i], &keeping[i]);
      },
      [&](std::size_t i) {
        while (joined < count && firstPart[joined + 1] <= i + 1) joinProgram(joined++);
      });
  while (joined < count) joinProgram(joined++);
  // The logs close with this loading: the kept readers let go of them.
  for (const auto& reader : ctx.logLineReaders) reader->restart(nullptr);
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
  // The names too, so that no loading's state holds what an earlier one found.
  for (std::string& name : t.callNameTable) name.clear();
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
      if (scans[si].readError) {
        ++result.logReadErrors;
        result.logReadError[si] = true;
      }
      addProgram(t, si);
    }
  } else {
    readLogsByPosition(ctx, programs, result);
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

namespace {

// addCallToSums with the call's destination looked up by nameOf(), only where a period
// holds the call, as the plain loading looks it up.
template <class NameOf>
void addNamedCallToSums(const Context& ctx, const CallRecord& call, CallLookups& lookups,
                        ProgramSums& sums, NameOf&& nameOf) {
  sums.logGrandTotal += call.charge;
  const DateFacts date = lookups.dates.facts(call.year, call.month, call.day);
  if (date.held == 0) return;
  std::int64_t reach = std::max<std::int64_t>(
      call.charge, call.durationSeconds < 0 ? -static_cast<std::int64_t>(call.durationSeconds)
                                            : call.durationSeconds);
  NameLookup::Name name{};
  for (int p = 0; p <= 1; ++p) {
    if (!date.holds(p, 0)) continue;
    const auto pi = static_cast<std::size_t>(p);
    addSaturated(sums.softwareCharge[pi], call.charge);
    addSaturated(sums.softwareSeconds[pi], call.durationSeconds);
    if (const int d = date.day[pi][0]; d >= 0) {
      const auto di = static_cast<std::size_t>(d);
      addSaturated(sums.dayCharge[di][pi], call.charge);
      addSaturated(sums.daySeconds[di][pi], call.durationSeconds);
    }
    if (p == 0) {
      classifyCallBands(call, date.holiday, sums);
      name = nameOf();
      lookups.names.listName(sums, name, call.charge);
    }
  }
  if (name.text.data() == nullptr) name = nameOf();
  reach = std::max(reach, billCallToNets(ctx, call, date, lookups.names, name, sums));
  sums.reach += reach;
}

}  // namespace

void addCallToSums(const Context& ctx, const CallRecord& call, CallLookups& lookups,
                   ProgramSums& sums) {
  addNamedCallToSums(ctx, call, lookups, sums,
                     [&] { return lookups.names.look(call.destinationName); });
}

void addCallToSums(const Context& ctx, const CallRecord& call, CallLookups& lookups,
                   ProgramSums& sums, std::optional<NameLookup::Name>& name,
                   std::string_view text) {
  addNamedCallToSums(ctx, call, lookups, sums, [&] {
    if (!name) name = lookups.names.look(text);
    return *name;
  });
}

namespace {

// The largest magnitude among some totals.
template <class Values>
std::int64_t largest(const Values& values) {
  std::int64_t most = 0;
  for (const auto& value : values) {
    if constexpr (std::is_integral_v<std::decay_t<decltype(value)>>) {
      most = std::max<std::int64_t>(most, value < 0 ? -static_cast<std::int64_t>(value) : value);
    } else {
      most = std::max(most, largest(value));
    }
  }
  return most;
}

// Adds sums to totals of the same shape that they cannot take past the 32-bit limits
// (joinProgramSums makes sure), so that no addition needs to hold at a limit.
template <class Total, class Sum>
void addAll(Total& total, const Sum& sum) {
  for (std::size_t i = 0; i < total.size(); ++i) {
    if constexpr (std::is_integral_v<std::decay_t<decltype(total[i])>>) {
      total[i] = static_cast<std::int32_t>(static_cast<std::int64_t>(total[i]) + sum[i]);
    } else {
      addAll(total[i], sum[i]);
    }
  }
}

// The destination entries the names of one program's parts were found under, so that a
// name met again in a later part is not looked up again. Entries are only ever added
// behind the others, so the first entry a name matches stays the first.
class FoundNames {
 public:
  // Room for `names` names.
  explicit FoundNames(std::size_t names) {
    std::size_t size = 64;
    while (size < 2 * names + 2) size *= 2;
    slots_.resize(size);
  }
  // The entry found for a name, or nullptr when it has not been met.
  const int* find(std::string_view name) {
    const Slot& slot = slotOf(name);
    return slot.used ? &slot.entry : nullptr;
  }
  void add(std::string_view name, int entry) {
    Slot& slot = slotOf(name);
    slot = {name, entry, true};
  }

 private:
  struct Slot {
    std::string_view name;
    int entry = -1;
    bool used = false;
  };
  Slot& slotOf(std::string_view name) {
    const std::size_t mask = slots_.size() - 1;
    for (std::size_t i = destinationHash(name) & mask;; i = (i + 1) & mask) {
      Slot& slot = slots_[i];
      if (!slot.used || slot.name == name) return slot;
    }
  }
  std::vector<Slot> slots_;
};

// The entry a listed destination counts under, after adding it to the table when no
// entry matches; -1 when the table is full.
int listedEntry(Totals& t, const std::string& name, int keyLength, FoundNames& found) {
  // An entry that the key length cuts to nothing is made again for each call.
  const bool memo = keyLength > 0 && !name.empty();
  if (memo) {
    if (const int* known = found.find(name)) return *known;
  }
  int entry = findCallName(t, name, keyLength);
  if (entry < 0) {
    const int before = t.callNameCount;
    addCallToNameTable(t, name, keyLength, 0);
    // A full table takes no more entries, so the name stays without one.
    if (t.callNameCount > before) {
      entry = before;
      if (findCallName(t, name, keyLength) != entry) return entry;
    }
  }
  if (memo) found.add(name, entry);
  return entry;
}

// Adds the sums of one part of program si's log to the totals.
void joinPart(Context& ctx, std::size_t si, const ProgramSums& sums, FoundNames& found) {
  Totals& t = ctx.totals;
  addSaturated(t.logGrandTotal, sums.logGrandTotal);
  for (std::size_t p = 0; p < 2; ++p) {
    addSaturated(t.softwareCharge[p][si], sums.softwareCharge[p]);
    addSaturated(t.softwareSeconds[p][si], sums.softwareSeconds[p]);
  }
  addAll(t.dayCharge, sums.dayCharge);
  addAll(t.daySeconds, sums.daySeconds);
  addSaturated(t.nightCharge, sums.nightCharge);
  addSaturated(t.midnightChargeRaw, sums.midnightChargeRaw);
  addSaturated(t.teleJawsCharge, sums.teleJawsCharge);
  addAll(t.netFee, sums.netFee);
  addAll(t.netRuleMinutes, sums.netRuleMinutes);
  addAll(t.netDayMinutes, sums.netDayMinutes);
  addAll(t.netDayFee, sums.netDayFee);
  // The destinations in the order first met, each as its calls one after another would.
  const int keyLength = ctx.config.softwareTable[si].keyLength;
  for (const ProgramSums::ListedName& listed : sums.names) {
    const int entry = listedEntry(t, listed.name, keyLength, found);
    if (entry >= 0) addSaturated(t.callNameCharge[static_cast<std::size_t>(entry)], listed.charge);
  }
  billTierCalls(ctx, sums);
}

}  // namespace

bool joinProgramSums(Context& ctx, int sw, std::span<const ProgramSums> parts) {
  Totals& t = ctx.totals;
  if (sw < 0 || sw >= kMaxPrograms) return true;
  const auto si = static_cast<std::size_t>(sw);
  std::int64_t reach = 0;
  for (const ProgramSums& sums : parts) reach += sums.reach;
  // Every total a call adds to, however it was added up, stays within the limits while
  // it starts this far from them; the grand total takes only charges, never negative.
  const std::int64_t start = std::max(
      {largest(t.dayCharge), largest(t.daySeconds), largest(t.netFee), largest(t.netRuleMinutes),
       largest(t.netDayMinutes), largest(t.netDayFee), largest(t.callNameCharge),
       largest(std::array<std::int32_t, 3>{t.nightCharge, t.midnightChargeRaw, t.teleJawsCharge}),
       largest(std::array<std::int32_t, 4>{t.softwareCharge[0][si], t.softwareCharge[1][si],
                                           t.softwareSeconds[0][si], t.softwareSeconds[1][si]})});
  if (start + reach > std::numeric_limits<std::int32_t>::max()) return false;
  std::size_t listed = 0;
  for (const ProgramSums& sums : parts) listed += sums.names.size();
  FoundNames found(listed);
  for (const ProgramSums& sums : parts) joinPart(ctx, si, sums, found);
  return true;
}

}  // namespace mibo
