// Loading a period: every total rebuilt from all logs and the adjustment file, in a fixed
// order. The logs are opened and indexed, the parts some period may hold added up side by
// side, and each part's sums joined as soon as the parts before it are.
#include <algorithm>
#include <functional>
#include <span>

#include "charges/loading.h"
#include "charges/log_fields.h"
#include "platform/side_by_side.h"

namespace mibo {

void startLoading(Context& ctx) {
  ctx.totals = {};
  for (int p = 0; p <= 1; ++p) completeMainPeriodEnd(ctx, p);
}

void finishProgram(Totals& t, int sw) {
  if (sw < 0 || sw >= kMaxPrograms) return;
  const auto si = static_cast<std::size_t>(sw);
  t.midnightCharge = t.midnightChargeRaw;
  for (std::size_t p = 0; p < 2; ++p) {
    addSaturated(t.periodTelCharge[p], t.softwareCharge[p][si]);
    addSaturated(t.periodSeconds[p], t.softwareSeconds[p][si]);
  }
}

void finishLoading(Context& ctx, PeriodLoad& load, const AdjustmentFile* adjustments) {
  mergeNetsWithEqualTitle(ctx);
  applyBaseFeeAndCap(ctx);
  load.adjustmentReadError =
      (adjustments != nullptr ? applyAdjustmentLines(ctx, *adjustments) : readAdjustmentFile(ctx))
          .readError;
}

namespace {

// How many threads add up parts that together read `bytes`: a thread for every few
// parts' worth, so that a small loading is not slowed by starting threads.
int partThreads(const Context& ctx, std::uint64_t bytes, std::uint64_t partBytes, bool pass) {
  const int most = ctx.logReaders > 0
                       ? ctx.logReaders
                       : std::min(usableProcessors(), pass ? kMaxPassThreads : kMaxSumThreads);
  const std::uint64_t wanted = bytes / (2 * partBytes) + 1;
  return static_cast<int>(std::min<std::uint64_t>(wanted, static_cast<std::uint64_t>(most)));
}

// One part of one program's log, and where its sums go.
struct Part {
  std::size_t sw;
  LogPart part;
  std::unique_ptr<PartLoadings> loadings;
};

// Adds a part of program sw's log to the totals of loading i the plain way: the plain
// computation works on the context's own calendar and totals, which the loading's
// stand in for meanwhile (the threads that read parts touch neither); false after a
// read error.
bool accumulateLogPartFor(Context& ctx, const Calendar& calendar, Totals& totals, int sw,
                          const RandomAccessFile& file, const LogPart& part,
                          DosLineReader& reader) {
  if (&totals == &ctx.totals) return accumulateLogPart(ctx, sw, file, part, reader);
  const Calendar shown = ctx.calendar;
  ctx.calendar = calendar;
  std::swap(ctx.totals, totals);
  const bool read = accumulateLogPart(ctx, sw, file, part, reader);
  std::swap(ctx.totals, totals);
  ctx.calendar = shown;
  return read;
}

// Reads every program's log, in the programs' order, into the totals of each loading:
// totals[i] those of the periods of calendars[i] (as startLoading leaves them), loads[i]
// what it met, the parts' sums taken from the pool when there is one. Each call is read
// once however many loadings it counts in. With more than one loading, false when the
// logs cannot be added up for all at once as each alone would add them up (a date in one
// period of two, a read error: each alone may read other parts); their totals are then
// void.
bool readLogs(Context& ctx, std::span<const Calendar> calendars, std::span<Totals* const> totals,
              std::span<PeriodLoad> loads, LoadingSumsPool* pool) {
  const int programs = std::clamp(ctx.config.softwareCount, 0, kMaxPrograms);
  const auto count = static_cast<std::size_t>(programs);
  const std::size_t loadings = calendars.size();
  // Opened in order and here, as the file hooks of tests expect.
  std::vector<std::unique_ptr<RandomAccessFile>> files(count);
  for (std::size_t sw = 0; sw < count; ++sw) {
    files[sw] = openProgramLogFile(ctx, static_cast<int>(sw));
  }
  for (std::size_t sw = count; sw < ctx.logMemos.size(); ++sw) ctx.logMemos[sw] = LogMemo{};
  indexProgramLogs(ctx, files);
  const DateLookup dates(ctx, calendars);
  if (loadings > 1 && dates.clashes()) return false;
  const detail::PeriodFilter filter(ctx, calendars, false);

  // The bytes to read, and from them how many threads read them.
  std::uint64_t bytes = 0;
  for (std::size_t sw = 0; sw < count; ++sw) {
    if (!files[sw]) continue;
    const std::uint64_t size = files[sw]->identity().size;
    const int program = static_cast<int>(sw);
    for (const LogPart& part :
         programLogParts(ctx, program, ctx.logMemos[sw].index, calendars).parts) {
      bytes += std::min(part.end, size) - std::min(part.begin, size);
    }
  }
  const std::uint64_t partBytes = ctx.logPartBytes > 0 ? ctx.logPartBytes : kSumPartBytes;
  std::vector<Part> parts;
  std::vector<std::int64_t> chargesAfter(count);  // after a program's last part
  for (std::size_t sw = 0; sw < count; ++sw) {
    if (!files[sw]) continue;
    LogParts own = programLogParts(ctx, static_cast<int>(sw), ctx.logMemos[sw].index, calendars,
                                   partBytes, files[sw].get());
    for (const LogPart& part : own.parts) parts.push_back({sw, part, nullptr});
    chargesAfter[sw] = own.chargesAfter;
  }

  const int threads = partThreads(ctx, bytes, partBytes, loadings > 1);
  const std::vector<DosLineReader*> readers = logLineReaders(ctx, threads);
  // A read error ends a log: the parts after it are not taken, nor the charges of the
  // lines after them.
  std::vector<bool> cut(count, false);
  bool clash = false;
  // The nets the parts worked out for names the log's memo does not hold yet; the memo
  // takes them once no part of the log is read any more.
  std::vector<KnownNames> learned(count);
  const auto addToAll = [&](std::int64_t charges) {
    for (Totals* t : totals) addSaturated(t->logGrandTotal, charges);
  };
  const auto finish = [&](std::size_t sw) {
    if (files[sw]) {
      PartNames::remember(ctx.logMemos[sw].names, learned[sw]);
      if (cut[sw]) {
        ctx.logMemos[sw].reusable = false;
        for (PeriodLoad& load : loads) {
          ++load.logReadErrors;
          load.logReadError[sw] = true;
        }
      } else {
        addToAll(chargesAfter[sw]);
      }
    }
    for (Totals* t : totals) finishProgram(*t, static_cast<int>(sw));
  };
  std::size_t finished = 0;  // programs finished, in order
  const Context& reading = ctx;
  runSideBySideInOrder(
      parts.size(), threads,
      [&](std::size_t i, int worker) {
        Part& part = parts[i];
        part.loadings =
            std::make_unique<PartLoadings>(reading, reading.config.softwareTable[part.sw].keyLength,
                                           &reading.logMemos[part.sw].names, loadings, pool);
        sumLogPart(reading, static_cast<int>(part.sw), *files[part.sw], part.part, filter, dates,
                   *readers[static_cast<std::size_t>(worker)], *part.loadings);
      },
      [&](std::size_t i) {
        // The programs before this part's are done; the parts of later ones may still be
        // read meanwhile: they touch only their own sums.
        Part& part = parts[i];
        while (finished < part.sw) finish(finished++);
        const auto sw = static_cast<int>(part.sw);
        const PartLoadings& sums = *part.loadings;
        if (!cut[part.sw]) {
          clash = clash || sums.clash;
          bool readError = sums.readError;
          for (std::size_t l = 0; l < loadings; ++l) {
            Totals& t = *totals[l];
            addSaturated(t.logGrandTotal, part.part.chargesBefore);
            const PartSums* own = sums.sumsOf(l);
            if (own == nullptr || joinPartSums(ctx, t, sw, *own, *sums.namesOf(l))) {
              addSaturated(t.logGrandTotal, sums.logGrandTotal);
            } else {
              // Totals near the limits: the part's calls are added one by one, as they
              // always could be.
              readError = !accumulateLogPartFor(ctx, calendars[l], t, sw, *files[part.sw],
                                                part.part, *readers[0]) ||
                          readError;
            }
          }
          cut[part.sw] = readError;
          const SoftwareEntry& entry = ctx.config.softwareTable[part.sw];
          sums.rememberIn(learned[part.sw], PartNames::fingerprint(ctx, entry.keyLength));
        }
        part.loadings.reset();
      },
      (loadings > 1 ? kPassPartsAhead : kPartsAhead) * static_cast<std::size_t>(threads));
  while (finished < count) finish(finished++);
  // The logs close with this loading: the kept readers let go of them.
  for (const auto& reader : ctx.logLineReaders) reader->restart(nullptr);
  if (loadings == 1) return true;
  return !clash && std::none_of(cut.begin(), cut.end(), [](bool c) { return c; });
}

}  // namespace

PeriodLoad loadPeriod(Context& ctx) {
  PeriodLoad load;
  startLoading(ctx);
  Totals* const totals = &ctx.totals;
  readLogs(ctx, {&ctx.calendar, 1}, {&totals, 1}, {&load, 1}, nullptr);
  finishLoading(ctx, load);
  return load;
}

void loadPeriods(Context& ctx, int from, int to,
                 const std::function<void(int offset, const PeriodLoad& load)>& each) {
  // The sums of the parts, used again from pass to pass.
  LoadingSumsPool pool;
  for (int first = from; first <= to;) {
    // The calendars of the pass, as the screen steps from one period to the next.
    const int last = static_cast<int>(
        std::min<long>(to, static_cast<long>(first) + static_cast<long>(kMaxPassLoadings) - 1));
    std::vector<Calendar> calendars;
    for (int offset = first; offset <= last; ++offset) {
      if (offset > from) stepShownPeriod(ctx, 1);
      computeNetPeriods(ctx, offset);
      for (int p = 0; p <= 1; ++p) completeMainPeriodEnd(ctx, p);
      calendars.push_back(ctx.calendar);
    }
    std::vector<Totals> totals(calendars.size());
    std::vector<Totals*> targets;
    for (Totals& t : totals) targets.push_back(&t);
    std::vector<PeriodLoad> loads(calendars.size());
    const bool once = calendars.size() > 1 && readLogs(ctx, calendars, targets, loads, &pool);
    // The adjustment file read once too, only its lines that some period of the pass names.
    const AdjustmentFile adjustments =
        once ? readAdjustmentLines(ctx, calendars) : AdjustmentFile{};
    for (std::size_t i = 0; i < calendars.size(); ++i) {
      ctx.calendar = calendars[i];
      if (once) {
        ctx.totals = std::move(totals[i]);
        finishLoading(ctx, loads[i], &adjustments);
      } else {
        loads[i] = loadPeriod(ctx);
      }
      totals[i] = {};
      each(first + static_cast<int>(i), loads[i]);
    }
    first = last + 1;
  }
}

}  // namespace mibo
