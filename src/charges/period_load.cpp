// Loading a period: every total rebuilt from all logs and the adjustment file, in a fixed
// order. The logs are opened and indexed, the parts some period may hold added up side by
// side, and each part's sums joined as soon as the parts before it are.
#include <algorithm>

#include "charges/loading.h"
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

void finishLoading(Context& ctx, PeriodLoad& load) {
  mergeNetsWithEqualTitle(ctx);
  applyBaseFeeAndCap(ctx);
  load.adjustmentReadError = readAdjustmentFile(ctx).readError;
}

namespace {

// How many threads add up parts that together read `bytes`: a thread for every few
// parts' worth, so that a small loading is not slowed by starting threads.
int partThreads(const Context& ctx, std::uint64_t bytes, std::uint64_t partBytes) {
  const int most =
      ctx.logReaders > 0 ? ctx.logReaders : std::min(usableProcessors(), kMaxSumThreads);
  const std::uint64_t wanted = bytes / (2 * partBytes) + 1;
  return static_cast<int>(std::min<std::uint64_t>(wanted, static_cast<std::uint64_t>(most)));
}

// One part of one program's log, and where its sums go.
struct Part {
  std::size_t sw;
  LogPart part;
  std::unique_ptr<PartSums> sums;
  std::unique_ptr<PartNames> names;
};

// Reads every program's log into the totals, in the programs' order, noting the logs a
// read error cut short.
void readLogs(Context& ctx, int programs, PeriodLoad& load) {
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
  std::uint64_t bytes = 0;
  for (std::size_t sw = 0; sw < count; ++sw) {
    if (!files[sw]) continue;
    const std::uint64_t size = files[sw]->identity().size;
    const int program = static_cast<int>(sw);
    for (const LogPart& part : programLogParts(ctx, program, ctx.logMemos[sw].index).parts) {
      bytes += std::min(part.end, size) - std::min(part.begin, size);
    }
  }
  const std::uint64_t partBytes =
      std::max(ctx.logPartBytes > 0 ? ctx.logPartBytes : kSumPartBytes, bytes / kMaxSumParts + 1);
  std::vector<Part> parts;
  std::vector<std::size_t> firstPart;
  std::vector<std::int64_t> chargesAfter(count);  // after a program's last part
  for (std::size_t sw = 0; sw < count; ++sw) {
    firstPart.push_back(parts.size());
    if (!files[sw]) continue;
    LogParts own = programLogParts(ctx, static_cast<int>(sw), ctx.logMemos[sw].index, partBytes);
    for (const LogPart& part : own.parts) parts.push_back({sw, part, nullptr, nullptr});
    chargesAfter[sw] = own.chargesAfter;
  }
  firstPart.push_back(parts.size());

  const DateLookup dates(ctx);
  const int threads = partThreads(ctx, bytes, partBytes);
  const std::vector<DosLineReader*> readers = logLineReaders(ctx, threads);
  // A read error ends a log: the parts after it are not taken, nor the charges of the
  // lines after them.
  std::vector<bool> cut(count, false);
  // The nets the parts worked out for names the log's memo does not hold yet; the memo
  // takes them once no part of the log is read any more.
  std::vector<KnownNames> learned(count);
  const auto finish = [&](std::size_t sw) {
    if (files[sw]) {
      PartNames::remember(ctx.logMemos[sw].names, learned[sw]);
      if (cut[sw]) {
        ctx.logMemos[sw].reusable = false;
        ++load.logReadErrors;
        load.logReadError[sw] = true;
      } else {
        addSaturated(t.logGrandTotal, chargesAfter[sw]);
      }
    }
    finishProgram(t, static_cast<int>(sw));
  };
  std::size_t finished = 0;  // programs finished, in order
  const Context& reading = ctx;
  runSideBySideInOrder(
      parts.size(), threads,
      [&](std::size_t i, int worker) {
        Part& part = parts[i];
        const auto sw = static_cast<int>(part.sw);
        part.sums = std::make_unique<PartSums>();
        part.names =
            std::make_unique<PartNames>(reading, reading.config.softwareTable[part.sw].keyLength,
                                        &reading.logMemos[part.sw].names);
        sumLogPart(reading, sw, *files[part.sw], part.part, dates,
                   *readers[static_cast<std::size_t>(worker)], *part.sums, *part.names);
      },
      [&](std::size_t i) {
        // The programs before this part's are done; the parts of later ones may still be
        // read meanwhile: they touch only their own sums.
        Part& part = parts[i];
        while (finished < part.sw) finish(finished++);
        const auto sw = static_cast<int>(part.sw);
        if (!cut[part.sw]) {
          addSaturated(t.logGrandTotal, part.part.chargesBefore);
          // Totals near the limits: the part's calls are added one by one, as they always
          // could be.
          if (joinPartSums(ctx, sw, *part.sums, *part.names)) {
            cut[part.sw] = part.sums->readError;
          } else {
            cut[part.sw] = !accumulateLogPart(ctx, sw, *files[part.sw], part.part, *readers[0]);
          }
          const SoftwareEntry& entry = ctx.config.softwareTable[part.sw];
          part.names->rememberIn(learned[part.sw], PartNames::fingerprint(ctx, entry.keyLength));
        }
        part.sums.reset();
        part.names.reset();
      });
  while (finished < count) finish(finished++);
  // The logs close with this loading: the kept readers let go of them.
  for (const auto& reader : ctx.logLineReaders) reader->restart(nullptr);
}

}  // namespace

PeriodLoad loadPeriod(Context& ctx) {
  PeriodLoad load;
  startLoading(ctx);
  readLogs(ctx, std::clamp(ctx.config.softwareCount, 0, kMaxPrograms), load);
  finishLoading(ctx, load);
  return load;
}

}  // namespace mibo
