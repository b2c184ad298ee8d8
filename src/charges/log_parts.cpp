// Reading a log's parts: the lines of each part read with the quick fields where they
// suffice, the calls some period may hold added up into the part's sums (or, the plain
// way, straight into the totals), the charges of every other line into the grand total.
#include <algorithm>
#include <memory>
#include <span>
#include <string_view>

#include "charges/charges_internal.h"
#include "charges/loading.h"
#include "charges/log_fields.h"
#include "charges/log_line.h"

namespace mibo {

namespace {

// The lines of a program's log, read for one loading: the calls some period may hold go
// to a sink in the log's order, the charges of every other accepted line are summed.
class LogLines {
 public:
  // Without dayNumbers the calls' day numbers are left out (the lookups know holidays).
  LogLines(const detail::PeriodFilter& filter, const SoftwareEntry& entry, bool dayNumbers)
      : entry_(entry),
        filter_(filter),
        quickFields_(entry),
        endTimes_(entry.timeIsEnd == 1),
        dayNumbers_(dayNumbers),
        timesReach_(
            entry.timeColumn >= 0 && entry.durationColumn >= 0
                ? static_cast<std::size_t>(std::max(entry.timeColumn, entry.durationColumn)) + 8
                : ~std::size_t{0}) {}

  // Reads the lines the reader gives; sink(const CallRecord&) takes each call that can
  // count, and returns false to end the reading. Returns the charges of the others (never
  // negative, so one saturating sum at the end gives the grand total that adding them
  // one by one would).
  template <class Sink>
  std::int64_t read(DosLineReader& reader, LineBuffer& line, Sink&& sink) const {
    CallRecord call;
    std::int64_t outside = 0;
    bool more = true;
    // One line: where the reader holds it (copied false) or in `line`.
    const auto handle = [&](const unsigned char* text, std::size_t length, bool copied)
        __attribute__((always_inline)) {
      // Only a line that needs more than the quick fields is copied into the line buffer.
      const auto copy = [&] {
        if (!copied) line.setLine(std::string_view(reinterpret_cast<const char*>(text), length));
        copied = true;
      };
      const int quick = quickFields_.read(text, length, call);
      if (quick == 0) return;
      if (quick < 0) {
        copy();
        if (detail::checkedLogDate(line, entry_, call) != LogLineFault::None) return;
        call.charge = detail::parseCharge(line, entry_);
      } else if (!endTimes_ && !filter_.mayCountMonth(call.year, call.month)) {
        // Most lines end here, before their day is even read.
        outside += call.charge;
        return;
      } else {
        call.day = quickFields_.day(text);
      }
      // Outside every period a call adds to the grand total only. An end time may move it
      // to the day before, and from the 1st into the month before.
      if ((!endTimes_ || call.day > 1) &&
          !filter_.mayCount(call.year, call.month, call.day, endTimes_)) {
        outside += call.charge;
        return;
      }
      // The times and the name straight from where the reader holds a long enough line.
      if (!copied && length >= timesReach_) {
        detail::placeCall(entry_, call, quickSeconds(text + entry_.durationColumn),
                          quickSeconds(text + entry_.timeColumn));
      } else {
        copy();
        detail::parseLogTimes(line, entry_, call);
      }
      if (!filter_.mayCount(call.year, call.month, call.day, false)) {
        outside += call.charge;
        return;
      }
      if (copied) {
        detail::finishCallRecord(line, entry_, call, dayNumbers_);
      } else {
        detail::finishCallRecord(reinterpret_cast<const char*>(text), length, true, entry_, call,
                                 dayNumbers_);
      }
      more = sink(static_cast<const CallRecord&>(call));
    };
    while (more) {
      reader.forWholeLines([&](const char* text, std::size_t length) {
        handle(reinterpret_cast<const unsigned char*>(text), length, false);
        return more;
      });
      if (!more || !reader.nextPiece(line)) break;
      handle(reinterpret_cast<const unsigned char*>(line.text), line.length, true);
    }
    return outside;
  }

 private:
  // hh:mm:ss at a place inside the line.
  static std::int32_t quickSeconds(const unsigned char* t) {
    return detail::twoCharNumber(t) * 3600 + detail::twoCharNumber(t + 3) * 60 +
           detail::twoCharNumber(t + 6);
  }

  const SoftwareEntry& entry_;
  const detail::PeriodFilter& filter_;
  detail::QuickFields quickFields_;
  bool endTimes_;
  bool dayNumbers_;
  std::size_t timesReach_;  // lines this long hold both times
};

}  // namespace

std::unique_ptr<RandomAccessFile> openProgramLogFile(const Context& ctx, int sw) {
  if (sw < 0 || sw >= kMaxPrograms) return nullptr;
  const std::string& path = ctx.config.softwareTable[static_cast<std::size_t>(sw)].logPath;
  return ctx.openLog ? ctx.openLog(path) : openRandomAccessFile(path);
}

std::vector<DosLineReader*> logLineReaders(Context& ctx, int threads) {
  std::vector<DosLineReader*> readers;
  for (std::size_t w = 0; w < static_cast<std::size_t>(std::max(threads, 1)); ++w) {
    if (w == ctx.logLineReaders.size()) {
      ctx.logLineReaders.push_back(std::make_unique<DosLineReader>(nullptr));
    }
    readers.push_back(ctx.logLineReaders[w].get());
  }
  return readers;
}

void sumLogPart(const Context& ctx, int sw, const RandomAccessFile& file, const LogPart& part,
                const detail::PeriodFilter& filter, const DateLookup& dates, DosLineReader& reader,
                PartLoadings& loadings) {
  if (sw < 0 || sw >= kMaxPrograms) return;
  const LogLines lines(filter, ctx.config.softwareTable[static_cast<std::size_t>(sw)], false);
  LineBuffer line;
  reader.restart(std::make_unique<RangeSource>(file, part.begin, part.end));
  loadings.logGrandTotal += lines.read(reader, line, [&](const CallRecord& call) {
    addCallToSums(ctx, sw, call, dates, loadings);
    return !loadings.readingWasted();
  });
  loadings.readError = reader.readError();
  loadings.finish();
}

bool accumulateLogPart(Context& ctx, int sw, const RandomAccessFile& file, const LogPart& part,
                       DosLineReader& reader) {
  if (sw < 0 || sw >= kMaxPrograms) return true;
  const detail::PeriodFilter filter(ctx, {&ctx.calendar, 1}, false);
  const LogLines lines(filter, ctx.config.softwareTable[static_cast<std::size_t>(sw)], true);
  LineBuffer line;
  reader.restart(std::make_unique<RangeSource>(file, part.begin, part.end));
  const std::int64_t outside = lines.read(reader, line, [&](const CallRecord& call) {
    accumulateCall(ctx, sw, call);
    return true;
  });
  addSaturated(ctx.totals.logGrandTotal, outside);
  return !reader.readError();
}

}  // namespace mibo
