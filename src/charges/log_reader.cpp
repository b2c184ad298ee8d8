// The communication-log reader: reads a program's log, takes most lines' fields straight
// from the reader's buffer and passes over the calls outside every period, reads the
// rest carefully, and hands the calls that can count to the aggregation.
#include <algorithm>
#include <array>
#include <cstring>
#include <optional>
#include <string>
#include <unordered_map>

#include "charges/call_lookups.h"
#include "charges/charges.h"
#include "charges/charges_internal.h"
#include "charges/log_index.h"
#include "charges/log_line.h"
#include "config/config.h"
#include "platform/side_by_side.h"

namespace mibo {

using detail::checkedLogDate;
using detail::finishCallRecord;
using detail::kMonthNames;
using detail::parseCharge;
using detail::parseLogTimes;

namespace {

// The form checks, the date and the charge of lines long enough to hold every column they
// read, taken straight from the buffer: the same results as the general reading, without
// its checks per character, for the many lines that lie outside every period.
class QuickFields {
 public:
  explicit QuickFields(const SoftwareEntry& sw)
      : timeColumn_(sw.timeColumn),
        dateColumn_(sw.dateColumn),
        chargeColumn_(sw.chargeColumn),
        nameColumn_(sw.monthNameColumn - 1),
        dayColumn_(sw.monthNameColumn != 0 ? sw.monthNameColumn + 3 : sw.dateColumn + 6),
        monthName_(sw.monthNameColumn != 0) {
    int reach = std::max({timeColumn_ + 6, dateColumn_ + 2, chargeColumn_ + 6});
    reach = std::max(reach, monthName_ ? nameColumn_ + 6 : dateColumn_ + 8);
    reach_ = static_cast<std::size_t>(reach);
    usable_ = timeColumn_ >= 0 && dateColumn_ >= 0 && chargeColumn_ >= 0 &&
              (!monthName_ || nameColumn_ >= 0);
    for (char sep : sw.dateSeparators) {
      if (sep != 0) separator_[static_cast<unsigned char>(sep)] = true;
    }
  }

  // 1: read into call (year, month and charge; the day comes from day()); 0: the line is
  // rejected; -1: not a line for the quick reading. t holds `length` bytes of the line.
  // Inline: every line of every log passes here.
  template <class Fields>
  __attribute__((always_inline)) int read(const unsigned char* t, std::size_t length,
                                          Fields& call) const {
    if (!usable_ || length < reach_) return -1;
    if (t[timeColumn_ + 2] != ':' || t[timeColumn_ + 5] != ':') return 0;
    if (!monthName_) {
      const unsigned char sep = t[dateColumn_ + 2];
      if (sep != t[dateColumn_ + 5] || !separator_[sep]) return 0;
      call.month = static_cast<std::int16_t>(detail::twoCharNumber(t + dateColumn_ + 3));
    } else {
      const std::uint32_t name = static_cast<std::uint32_t>(t[nameColumn_]) << 16 |
                                 static_cast<std::uint32_t>(t[nameColumn_ + 1]) << 8 |
                                 t[nameColumn_ + 2];
      // The sum of the last two letters tells the twelve names apart; one look, no search.
      const std::size_t slot = (t[nameColumn_ + 1] + t[nameColumn_ + 2]) & 31U;
      const int month = kMonthBySum[slot];
      call.month = static_cast<std::int16_t>(
          month != 0 && name == packedName(kMonthNames[static_cast<std::size_t>(month - 1)]) ? month
                                                                                             : 13);
    }
    call.year = static_cast<std::int16_t>(detail::twoCharNumber(t + dateColumn_));
    call.charge = chargeAt(t + chargeColumn_);
    return 1;
  }

  // What read() found of a numeric date: the six bytes from the year to the second
  // separator, whether they are separated as the layout wants, the year and month, and
  // their month key.
  struct DateSeen {
    std::uint64_t bytes = ~std::uint64_t{0};
    bool separated = false;
    std::int16_t year = 0;
    std::int16_t month = 0;
    int key = -1;
  };
  // read() for the indexing, which needs the month key and the charge: a line whose date
  // is written as the one before (lines of one day follow each other) has only its time
  // colons and its charge read.
  template <class Fields>
  __attribute__((always_inline)) int readKeyed(const unsigned char* t, std::size_t length,
                                               Fields& call, DateSeen& seen) const {
    if (monthName_ || !usable_ || length < reach_) {
      const int quick = read(t, length, call);
      if (quick > 0) call.key = monthKey(call.year, call.month);
      return quick;
    }
    if (t[timeColumn_ + 2] != ':' || t[timeColumn_ + 5] != ':') return 0;
    // Put together in a register: six bytes copied into a wider variable were stored and
    // loaded again, a stall on every line of every log.
    std::uint32_t head = 0;
    std::uint16_t tail = 0;
    std::memcpy(&head, t + dateColumn_, 4);
    std::memcpy(&tail, t + dateColumn_ + 4, 2);
    const std::uint64_t bytes = head | (std::uint64_t{tail} << 32);
    if (bytes != seen.bytes) {
      seen.bytes = bytes;
      const unsigned char sep = t[dateColumn_ + 2];
      seen.separated = sep == t[dateColumn_ + 5] && separator_[sep];
      seen.month = static_cast<std::int16_t>(detail::twoCharNumber(t + dateColumn_ + 3));
      seen.year = static_cast<std::int16_t>(detail::twoCharNumber(t + dateColumn_));
      seen.key = monthKey(seen.year, seen.month);
    }
    if (!seen.separated) return 0;
    call.year = seen.year;
    call.month = seen.month;
    call.key = seen.key;
    call.charge = chargeAt(t + chargeColumn_);
    return 1;
  }

  // The decimal digits of the six charge places, every other character dropped: six
  // fixed places, unrolled and without a branch, as blanks and commas among the digits
  // would defeat prediction, and every line of every log passes here.
  static std::int32_t chargeAt(const unsigned char* c) {
    const auto place = [](std::int32_t value, unsigned char ch) {
      const unsigned digit = static_cast<unsigned>(ch) - '0';
      return digit <= 9 ? value * 10 + static_cast<std::int32_t>(digit) : value;
    };
    return place(place(place(place(place(place(0, c[0]), c[1]), c[2]), c[3]), c[4]), c[5]);
  }

  // The day of a line that read() accepted.
  std::int16_t day(const unsigned char* t) const {
    return static_cast<std::int16_t>(detail::twoCharNumber(t + dayColumn_));
  }

 private:
  // Three letters as one number.
  static constexpr std::uint32_t packedName(const char* n) {
    return static_cast<std::uint32_t>(static_cast<unsigned char>(n[0])) << 16 |
           static_cast<std::uint32_t>(static_cast<unsigned char>(n[1])) << 8 |
           static_cast<unsigned char>(n[2]);
  }
  // Month number (1-12) by the sum of a name's last two letters, modulo 32; 0 for none.
  static constexpr std::array<std::uint8_t, 32> kMonthBySum = [] {
    std::array<std::uint8_t, 32> table{};
    for (std::size_t m = 0; m < kMonthNames.size(); ++m) {
      const char* n = kMonthNames[m];
      table[(static_cast<unsigned char>(n[1]) + static_cast<unsigned char>(n[2])) & 31U] =
          static_cast<std::uint8_t>(m + 1);
    }
    return table;
  }();
  static_assert(
      [] {
        int filled = 0;
        for (std::uint8_t m : kMonthBySum) filled += m != 0 ? 1 : 0;
        return filled;
      }() == 12,
      "two month names share a sum");

  int timeColumn_;
  int dateColumn_;
  int chargeColumn_;
  int nameColumn_;
  int dayColumn_;
  bool monthName_;
  bool usable_ = false;
  std::size_t reach_ = 0;
  std::array<bool, 256> separator_{};
};

// Which dates some period of the loading holds, so the many lines of a long log that lie
// outside all of them cost only the cheap field reads. A period holds the days from its
// start day on in its start month and those up to its end day in its end month; per
// month, the lowest such start day and the highest such end day tell the same.
class PeriodFilter {
 public:
  // Passing everything lets every line through.
  PeriodFilter(const Context& ctx, bool everything) : everything_(everything) {
    if (everything_) return;
    for (auto& year : fromDay_) year.fill(kNever);
    for (auto& year : toDay_) year.fill(-kNever);
    const int nets = std::min(ctx.config.netCount, kMaxNets);
    for (const auto& row : ctx.calendar.periodTable) {
      for (int slot = 0; slot <= nets; ++slot) {
        const AggregationPeriod& period = row[static_cast<std::size_t>(slot)];
        if (!known(period.startYear, period.startMonth) ||
            !known(period.endYear, period.endMonth)) {
          everything_ = true;
          continue;
        }
        months_[static_cast<std::size_t>(period.startYear)] |=
            static_cast<std::uint16_t>(1U << period.startMonth);
        months_[static_cast<std::size_t>(period.endYear)] |=
            static_cast<std::uint16_t>(1U << period.endMonth);
        int& from = fromDay_[static_cast<std::size_t>(period.startYear)]
                            [static_cast<std::size_t>(period.startMonth)];
        from = std::min<int>(from, period.startDay);
        int& to = toDay_[static_cast<std::size_t>(period.endYear)]
                        [static_cast<std::size_t>(period.endMonth)];
        to = std::max<int>(to, period.endDay);
      }
    }
  }
  // False only when no period of the loading touches the month.
  bool mayCountMonth(int year, int month) const {
    if (everything_) return true;
    if (!known(year, month)) return false;
    return ((unsigned{months_[static_cast<std::size_t>(year)]} >> month) & 1U) != 0;
  }
  // False only when no period of the loading holds the date, nor (with `dayBefore`) the
  // day before it in the same month.
  bool mayCount(int year, int month, int day, bool dayBefore) const {
    if (everything_) return true;
    if (!known(year, month)) return false;
    const auto y = static_cast<std::size_t>(year);
    const auto m = static_cast<std::size_t>(month);
    // Most lines fail on the month alone.
    if (((unsigned{months_[y]} >> m) & 1U) == 0) return false;
    return day >= fromDay_[y][m] || day - (dayBefore ? 1 : 0) <= toDay_[y][m];
  }

 private:
  static constexpr int kNever = 1 << 20;
  static bool known(int year, int month) {
    return year >= 0 && year <= 99 && month >= 0 && month <= 15;
  }
  std::array<std::uint16_t, 100> months_{};  // a bit for each month some period touches
  std::array<std::array<int, 16>, 100> fromDay_{};
  std::array<std::array<int, 16>, 100> toDay_{};
  bool everything_ = false;
};

// The year, month, month key and charge that the indexing of a log takes from a line.
struct DateCharge {
  std::int16_t year = 0;
  std::int16_t month = 0;
  int key = -1;
  std::int32_t charge = 0;
};

// What the indexing of a log needs of each line by the program's layout: whether the line
// is accepted, its month as written and its charge, as parseLogLine gives them.
class IndexClassify {
 public:
  explicit IndexClassify(const SoftwareEntry& sw) : sw_(&sw), quick_(sw) {}
  // What one piece's reading remembers from line to line.
  using State = QuickFields::DateSeen;
  // A whole line without its line end, where the reader holds it.
  IndexedLine operator()(State& state, const unsigned char* text, std::size_t length) const {
    DateCharge fields;
    const int quick = quick_.readKeyed(text, length, fields, state);
    if (quick < 0) {
      LineBuffer line;
      line.setLine(std::string_view(reinterpret_cast<const char*>(text), length));
      return (*this)(state, line);
    }
    IndexedLine out;
    if (quick == 0) return out;
    out.accepted = true;
    out.key = fields.key;
    out.charge = fields.charge;
    return out;
  }
  // A line or piece read the careful way.
  IndexedLine operator()(State&, const LineBuffer& line) const {
    CallRecord call;
    IndexedLine out;
    if (checkedLogDate(line, *sw_, call) != LogLineFault::None) return out;
    out.accepted = true;
    out.key = monthKey(call.year, call.month);
    out.charge = parseCharge(line, *sw_);
    return out;
  }

 private:
  const SoftwareEntry* sw_;
  QuickFields quick_;
};

// The lines of a program's log, read for one loading: the calls some period may hold go
// to a sink in the log's order, the charges of every other accepted line are summed.
class LogLines {
 public:
  // Without dayNumbers the calls' day numbers are left out (the lookups know holidays);
  // with everyCall every accepted line goes to the sink, whether a period holds it or not.
  LogLines(const Context& ctx, const SoftwareEntry& entry, bool dayNumbers = true,
           bool everyCall = false)
      : entry_(entry),
        filter_(ctx, everyCall),
        quickFields_(entry),
        endTimes_(entry.timeIsEnd == 1),
        dayNumbers_(dayNumbers),
        timesReach_(
            entry.timeColumn >= 0 && entry.durationColumn >= 0
                ? static_cast<std::size_t>(std::max(entry.timeColumn, entry.durationColumn)) + 8
                : ~std::size_t{0}) {}

  // Reads every line the reader gives; sink(const CallRecord&) takes each call that can
  // count. Returns the charges of the others (never negative, so one saturating sum at
  // the end gives the grand total that adding them one by one would).
  template <class Sink>
  std::int64_t read(DosLineReader& reader, LineBuffer& line, Sink&& sink) const {
    CallRecord call;
    std::int64_t outside = 0;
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
        if (checkedLogDate(line, entry_, call) != LogLineFault::None) return;
        call.charge = parseCharge(line, entry_);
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
        parseLogTimes(line, entry_, call);
      }
      if (!filter_.mayCount(call.year, call.month, call.day, false)) {
        outside += call.charge;
        return;
      }
      if (copied) {
        finishCallRecord(line, entry_, call, dayNumbers_);
      } else {
        finishCallRecord(reinterpret_cast<const char*>(text), length, true, entry_, call,
                         dayNumbers_);
      }
      sink(static_cast<const CallRecord&>(call));
    };
    for (;;) {
      reader.forWholeLines([&](const char* text, std::size_t length) {
        handle(reinterpret_cast<const unsigned char*>(text), length, false);
        return true;
      });
      if (!reader.nextPiece(line)) break;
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
  PeriodFilter filter_;
  QuickFields quickFields_;
  bool endTimes_;
  bool dayNumbers_;
  std::size_t timesReach_;  // lines this long hold both times
};

// The month keys whose written lines some period of the loading may hold: the periods'
// start and end months and, where an end time moves a call on the 1st into the month
// before, the months after them.
WantedMonths wantedMonths(const Context& ctx, bool endTimes) {
  WantedMonths wanted;
  const int nets = std::min(ctx.config.netCount, kMaxNets);
  const auto want = [&](int year, int month) {
    const int key = monthKey(year, month);
    wanted.add(key);
    if (!endTimes || key < 0) return;
    // Month 13 (a name not recognised) steps back to December of the same year.
    if (const int after = monthKey(year, month + 1); after >= 0) wanted.add(after);
    if (month == 12) wanted.add(monthKey(detail::nextYear2(year), 1));
  };
  for (const auto& row : ctx.calendar.periodTable) {
    for (int slot = 0; slot <= nets; ++slot) {
      const AggregationPeriod& period = row[static_cast<std::size_t>(slot)];
      want(period.startYear, period.startMonth);
      want(period.endYear, period.endMonth);
    }
  }
  return wanted;
}

}  // namespace

LogScan scanProgramLog(const Context& ctx, int sw, DosLineReader& reader, LineBuffer& line) {
  LogScan scan;
  if (sw < 0 || sw >= kMaxPrograms) return scan;
  const LogLines lines(ctx, ctx.config.softwareTable[static_cast<std::size_t>(sw)]);
  scan.outside =
      lines.read(reader, line, [&](const CallRecord& call) { scan.calls.push_back(call); });
  scan.readError = reader.readError();
  return scan;
}

void applyProgramLog(Context& ctx, int sw, const LogScan& scan) {
  if (sw < 0 || sw >= kMaxPrograms) return;
  const SoftwareEntry& entry = ctx.config.softwareTable[static_cast<std::size_t>(sw)];
  const DateLookup dates(ctx);
  CallLookups lookups{dates, NameLookup(ctx, entry.keyLength)};
  ProgramSums sums;
  for (const CallRecord& call : scan.calls) addCallToSums(ctx, call, lookups, sums);
  if (!joinProgramSums(ctx, sw, {&sums, 1})) {
    const NetNameFilter names = makeNetNameFilter(ctx, entry.keyLength);
    for (const CallRecord& call : scan.calls) accumulateCall(ctx, sw, call, &names);
  }
  addSaturated(ctx.totals.logGrandTotal, scan.outside);
}

std::unique_ptr<DosLineReader> openProgramLog(const Context& ctx, int sw) {
  if (sw < 0 || sw >= kMaxPrograms) return nullptr;
  const std::string& path = ctx.config.softwareTable[static_cast<std::size_t>(sw)].logPath;
  return ctx.openFile ? ctx.openFile(path) : openDosTextFile(path);
}

FileRead readProgramLog(Context& ctx, int sw) {
  FileRead result;
  auto reader = openProgramLog(ctx, sw);
  if (!reader) return result;
  result.found = true;
  const LogScan scan = scanProgramLog(ctx, sw, *reader, ctx.line);
  applyProgramLog(ctx, sw, scan);
  result.readError = scan.readError;
  return result;
}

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

void indexProgramLogs(Context& ctx, const std::vector<std::unique_ptr<RandomAccessFile>>& files) {
  std::vector<IndexJob<IndexClassify>> jobs;
  std::vector<std::size_t> programs;
  for (std::size_t sw = 0; sw < files.size() && sw < ctx.logMemos.size(); ++sw) {
    LogMemo& memo = ctx.logMemos[sw];
    const RandomAccessFile* file = files[sw].get();
    if (file == nullptr) {
      memo = LogMemo{};
      continue;
    }
    if (memo.held && memo.identity == file->identity()) continue;
    jobs.push_back({file, IndexClassify(ctx.config.softwareTable[sw]), {}});
    programs.push_back(sw);
  }
  if (jobs.empty()) return;
  const int threads =
      ctx.logReaders > 0 ? ctx.logReaders : std::min(usableProcessors(), kMaxIndexThreads);
  indexLogs(jobs, threads, ctx.logPieceBytes > 0 ? ctx.logPieceBytes : kLogPieceBytes,
            logLineReaders(ctx, threads));
  for (std::size_t j = 0; j < jobs.size(); ++j) {
    LogMemo& memo = ctx.logMemos[programs[j]];
    memo.identity = jobs[j].file->identity();
    memo.index = std::move(jobs[j].index);
    memo.kept.clear();
    // A file that may yet change within its times' granularity is read again next time.
    memo.held = jobs[j].file->settled() && !memo.index.readError;
  }
}

std::vector<IndexStep> indexedLogSteps(const Context& ctx, int sw, const LogIndex& index,
                                       std::uint64_t partBytes) {
  if (sw < 0 || sw >= kMaxPrograms) return {};
  // After a read error the index holds only what came before it: the log is read the
  // plain way, from its start, as a loading without an index would.
  if (index.readError) return {{true, 0, RangeSource::kToTheEnd, 0}};
  const SoftwareEntry& entry = ctx.config.softwareTable[static_cast<std::size_t>(sw)];
  return stepsFor(index, wantedMonths(ctx, entry.timeIsEnd == 1), partBytes);
}

namespace {

// A call as kept, or false when it does not fit the kept form.
bool keepCall(const CallRecord& call, std::uint16_t name, KeptCall& kept) {
  if (call.startSeconds < 0 || call.startSeconds >= (1 << 24) || call.day < 0 || call.day > 255 ||
      call.year < 0 || call.year > 255 || call.month < 0 || call.month > 255) {
    return false;
  }
  kept.startAndDay =
      static_cast<std::uint32_t>(call.startSeconds) | (static_cast<std::uint32_t>(call.day) << 24);
  kept.durationSeconds = call.durationSeconds;
  kept.charge = call.charge;
  kept.name = name;
  kept.year = static_cast<std::uint8_t>(call.year);
  kept.month = static_cast<std::uint8_t>(call.month);
  return true;
}

// Adds up a segment's kept calls, as reading its lines again would.
void sumKeptSegment(const Context& ctx, const KeptSegment& segment, CallLookups& lookups,
                    ProgramSums& sums) {
  std::vector<std::optional<NameLookup::Name>> names(segment.names.size());
  CallRecord call;
  for (const KeptCall& kept : segment.calls) {
    call.year = kept.year;
    call.month = kept.month;
    call.day = static_cast<std::int16_t>(kept.startAndDay >> 24);
    call.startSeconds = static_cast<std::int32_t>(kept.startAndDay & 0xFFFFFFU);
    call.durationSeconds = kept.durationSeconds;
    call.charge = kept.charge;
    addCallToSums(ctx, call, lookups, sums, names[kept.name], segment.names[kept.name]);
  }
}

// Reads what the reader gives into the sums the usual way: the lines no period holds
// give only their charges.
void sumLines(const Context& ctx, const LogLines& lines, DosLineReader& reader,
              CallLookups& lookups, ProgramSums& sums) {
  LineBuffer line;
  sums.logGrandTotal += lines.read(
      reader, line, [&](const CallRecord& call) { addCallToSums(ctx, call, lookups, sums); });
}

// Reads a segment's lines into the sums, every accepted line's call kept into `segment`,
// which has room for `claimed` calls (the lines the index counted); false when they are
// not kept (a call that does not fit the kept form, or more than claimed), the segment
// then empty. The sums are whole either way.
bool sumAndKeepSegment(const Context& ctx, const LogLines& every, DosLineReader& reader,
                       CallLookups& lookups, ProgramSums& sums, std::int64_t claimed,
                       KeptSegment& segment) {
  std::unordered_map<std::string, std::uint16_t> ids;
  bool fits = true;
  segment.calls.reserve(static_cast<std::size_t>(claimed));
  LineBuffer line;
  sums.logGrandTotal += every.read(reader, line, [&](const CallRecord& call) {
    addCallToSums(ctx, call, lookups, sums);
    if (!fits) return;
    if (static_cast<std::int64_t>(segment.calls.size()) == claimed) {
      fits = false;
      return;
    }
    const auto [at, added] =
        ids.try_emplace(call.destinationName, static_cast<std::uint16_t>(segment.names.size()));
    if (added) {
      if (segment.names.size() > 0xFFFF) {
        fits = false;
        return;
      }
      segment.names.push_back(call.destinationName);
    }
    fits = keepCall(call, at->second, segment.calls.emplace_back());
  });
  if (!fits) segment = KeptSegment{segment.begin, {}, {}};
  return fits;
}

}  // namespace

void sumLogStep(const Context& ctx, int sw, const RandomAccessFile& file, const IndexStep& step,
                const DateLookup& dates, DosLineReader& reader, ProgramSums& sums,
                LogKeeping* keeping) {
  if (sw < 0 || sw >= kMaxPrograms) return;
  if (!step.read) {
    sums.logGrandTotal += step.charges;
    return;
  }
  const SoftwareEntry& entry = ctx.config.softwareTable[static_cast<std::size_t>(sw)];
  CallLookups lookups{
      dates, NameLookup(ctx, entry.keyLength, &ctx.logMemos[static_cast<std::size_t>(sw)].names)};
  const std::vector<LogSegment>* segments =
      keeping != nullptr && !keeping->index->readError ? &keeping->index->segments : nullptr;
  const auto byBegin = [](const auto& a, std::uint64_t begin) { return a.begin < begin; };
  auto first = segments != nullptr
                   ? std::lower_bound(segments->begin(), segments->end(), step.begin, byBegin)
                   : std::vector<LogSegment>::const_iterator{};
  if (segments == nullptr || first == segments->end() || first->begin != step.begin) {
    reader.restart(std::make_unique<RangeSource>(file, step.begin, step.end));
    sumLines(ctx, LogLines(ctx, entry, false), reader, lookups, sums);
    sums.readError = reader.readError();
    sums.newlyKnown = lookups.names.newlyKnown();
    return;
  }
  // Segment by segment: what the last loading kept, else the lines, kept in turn while
  // there is room, and read past the periods' days as usual where there is none.
  const LogLines every(ctx, entry, false, true);
  const LogLines lines(ctx, entry, false);
  std::atomic<std::int64_t>& room = *keeping->room;
  std::vector<KeptSegment>& kept = *keeping->kept;
  for (auto segment = first; segment != segments->end() && segment->begin < step.end; ++segment) {
    const auto old = std::lower_bound(kept.begin(), kept.end(), segment->begin, byBegin);
    if (old != kept.end() && old->begin == segment->begin) {
      sumKeptSegment(ctx, *old, lookups, sums);
      keeping->now.push_back(std::move(*old));
      continue;
    }
    const std::uint64_t end =
        segment + 1 != segments->end() ? std::min(segment[1].begin, step.end) : step.end;
    reader.restart(std::make_unique<RangeSource>(file, segment->begin, end));
    const auto claimed = static_cast<std::int64_t>(segment->lines);
    if (room.fetch_sub(claimed) < claimed) {
      room.fetch_add(claimed);
      sumLines(ctx, lines, reader, lookups, sums);
    } else {
      KeptSegment read;
      read.begin = segment->begin;
      if (sumAndKeepSegment(ctx, every, reader, lookups, sums, claimed, read)) {
        room.fetch_add(claimed - static_cast<std::int64_t>(read.calls.size()));
        keeping->now.push_back(std::move(read));
      } else {
        room.fetch_add(claimed);
      }
    }
    if (reader.readError()) {
      sums.readError = true;
      break;
    }
  }
  sums.newlyKnown = lookups.names.newlyKnown();
}

bool applyIndexedLog(Context& ctx, int sw, const RandomAccessFile& file, const LogIndex& index,
                     DosLineReader& reader) {
  if (sw < 0 || sw >= kMaxPrograms) return true;
  const SoftwareEntry& entry = ctx.config.softwareTable[static_cast<std::size_t>(sw)];
  const LogLines lines(ctx, entry);
  const NetNameFilter names = makeNetNameFilter(ctx, entry.keyLength);
  LineBuffer line;
  std::int64_t outside = 0;
  bool readError = false;
  for (const IndexStep& step : indexedLogSteps(ctx, sw, index)) {
    if (!step.read) {
      outside += step.charges;
      continue;
    }
    reader.restart(std::make_unique<RangeSource>(file, step.begin, step.end));
    outside += lines.read(reader, line,
                          [&](const CallRecord& call) { accumulateCall(ctx, sw, call, &names); });
    if (reader.readError()) {
      readError = true;
      break;
    }
  }
  addSaturated(ctx.totals.logGrandTotal, outside);
  return !readError;
}

}  // namespace mibo
