// A log's index: cutting the log into parts at line starts, classifying each line by the
// program's layout, joining the parts' segments, and the parts a loading adds up.
#include "charges/log_index.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "charges/loading.h"
#include "charges/log_fields.h"
#include "charges/log_line.h"

namespace mibo::detail {

namespace {

// Where the first line that begins at or after `from` begins (the byte after the first
// LF at from - 1 or later), or `limit` when none begins before it; -1 on a read error.
std::int64_t lineStartFrom(const RandomAccessFile& file, std::uint64_t from, std::uint64_t limit) {
  std::array<char, 4096> window;
  for (std::uint64_t at = from - 1; at < limit;) {
    const long n = file.readAt(at, window.data(), window.size());
    if (n < 0) return -1;
    if (n == 0) break;
    const auto got = static_cast<std::size_t>(n);
    if (const void* lf = std::memchr(window.data(), '\n', got); lf != nullptr) {
      const auto index = static_cast<std::uint64_t>(static_cast<const char*>(lf) - window.data());
      return static_cast<std::int64_t>(std::min(at + index + 1, limit));
    }
    at += got;
  }
  return static_cast<std::int64_t>(limit);
}

// Two neighbouring segments as one.
LogSegment joined(const LogSegment& a, const LogSegment& b) {
  LogSegment out = a;
  out.charges += b.charges;
  if (b.firstKey >= 0) {
    out.firstKey = a.firstKey < 0 ? b.firstKey : std::min(a.firstKey, b.firstKey);
    out.lastKey = a.lastKey < 0 ? b.lastKey : std::max(a.lastKey, b.lastKey);
  }
  return out;
}

}  // namespace

std::vector<std::uint64_t> lineStarts(const RandomAccessFile& file, std::uint64_t begin,
                                      std::uint64_t end, std::uint64_t partBytes) {
  std::vector<std::uint64_t> starts{begin};
  if (partBytes == 0) return starts;
  for (std::uint64_t nominal = begin + partBytes; nominal < end; nominal += partBytes) {
    const std::uint64_t limit = std::min(end, nominal + partBytes);
    const std::int64_t start = lineStartFrom(file, nominal, limit);
    // A read error here is met again, and reported, by the part before.
    if (start < 0) break;
    const auto at = static_cast<std::uint64_t>(start);
    if (at < limit && at > starts.back()) starts.push_back(at);
  }
  return starts;
}

LogIndex joinParts(std::vector<PartIndex>& parts) {
  LogIndex index;
  for (PartIndex& part : parts) {
    for (const LogSegment& segment : part.segments) {
      // A month that runs over the border of two parts is one segment again.
      if (!index.segments.empty() && index.segments.back().firstKey == segment.firstKey &&
          index.segments.back().lastKey == segment.lastKey) {
        index.segments.back() = joined(index.segments.back(), segment);
      } else {
        index.segments.push_back(segment);
      }
    }
    if (part.ended) {
      index.readError = part.readError;
      index.endOfText = part.endOfText;
      break;
    }
  }
  while (index.segments.size() > kMaxSegments) {
    std::vector<LogSegment> fewer;
    for (std::size_t i = 0; i < index.segments.size(); i += 2) {
      fewer.push_back(i + 1 < index.segments.size()
                          ? joined(index.segments[i], index.segments[i + 1])
                          : index.segments[i]);
    }
    index.segments = std::move(fewer);
  }
  return index;
}

}  // namespace mibo::detail

namespace mibo {

LogParts partsFor(const LogIndex& index, const WantedMonths& wanted, std::uint64_t partBytes,
                  const RandomAccessFile* file) {
  LogParts out;
  const std::vector<LogSegment>& segments = index.segments;
  bool reading = false;  // the last segment is in the last part
  // The lines from begin to end, read after those of the last part when that is short
  // and they may join it.
  const auto read = [&](std::uint64_t begin, std::uint64_t end, bool join) {
    LogPart* last = out.parts.empty() ? nullptr : &out.parts.back();
    if (reading && join && (partBytes == 0 || last->end - last->begin < partBytes)) {
      last->end = end;
    } else {
      out.parts.push_back({begin, end, out.chargesAfter});
      out.chargesAfter = 0;
    }
    reading = true;
  };
  for (std::size_t i = 0; i < segments.size(); ++i) {
    const std::uint64_t begin = segments[i].begin;
    const std::uint64_t end =
        i + 1 < segments.size() ? segments[i + 1].begin : RangeSource::kToTheEnd;
    if (!wanted.wants(segments[i])) {
      out.chargesAfter += segments[i].charges;
      reading = false;
      continue;
    }
    // Only the bytes before the Ctrl-Z are text: no part begins after it.
    const std::uint64_t text =
        file != nullptr ? std::min({end, index.endOfText, file->identity().size}) : begin;
    if (partBytes == 0 || text <= begin || text - begin <= kLongSegmentParts * partBytes) {
      read(begin, end, true);
      continue;
    }
    // Cut where the line starts lie, each part on its own: what it reads is set by the
    // cuts, and only the first may join the part before.
    const std::vector<std::uint64_t> starts = detail::lineStarts(*file, begin, text, partBytes);
    for (std::size_t k = 0; k < starts.size(); ++k) {
      read(starts[k], k + 1 < starts.size() ? starts[k + 1] : end, k == 0);
    }
  }
  return out;
}

namespace {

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
  explicit IndexClassify(const SoftwareEntry& entry) : entry_(&entry), quick_(entry) {}
  // What one part's reading remembers from line to line.
  using State = detail::QuickFields::DateSeen;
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
    if (detail::checkedLogDate(line, *entry_, call) != LogLineFault::None) return out;
    out.accepted = true;
    out.key = monthKey(call.year, call.month);
    out.charge = detail::parseCharge(line, *entry_);
    return out;
  }

 private:
  const SoftwareEntry* entry_;
  detail::QuickFields quick_;
};

// The month keys whose written lines some period of the loadings may hold: the periods'
// start and end months and, where an end time moves a call on the 1st into the month
// before, the months after them.
WantedMonths wantedMonths(const Context& ctx, std::span<const Calendar> calendars, bool endTimes) {
  WantedMonths wanted;
  const int nets = std::clamp(ctx.config.netCount, 0, kMaxNets);
  const auto want = [&](int year, int month) {
    const int key = monthKey(year, month);
    wanted.add(key);
    if (!endTimes || key < 0) return;
    // Month 13 (a name not recognised) steps back to December of the same year.
    if (const int after = monthKey(year, month + 1); after >= 0) wanted.add(after);
    if (month == 12) wanted.add(monthKey(detail::nextYear2(year), 1));
  };
  for (const Calendar& calendar : calendars) {
    for (const auto& row : calendar.periodTable) {
      for (int slot = 0; slot <= nets; ++slot) {
        const AggregationPeriod& period = row[static_cast<std::size_t>(slot)];
        want(period.startYear, period.startMonth);
        want(period.endYear, period.endMonth);
      }
    }
  }
  return wanted;
}

}  // namespace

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
    if (memo.reusable && memo.identity == file->identity()) continue;
    jobs.push_back({file, IndexClassify(ctx.config.softwareTable[sw]), {}});
    programs.push_back(sw);
  }
  if (jobs.empty()) return;
  const int threads =
      ctx.logReaders > 0 ? ctx.logReaders : std::min(usableProcessors(), kMaxIndexThreads);
  indexLogs(jobs, threads, ctx.logPartBytes > 0 ? ctx.logPartBytes : kIndexPartBytes,
            logLineReaders(ctx, threads));
  for (std::size_t j = 0; j < jobs.size(); ++j) {
    LogMemo& memo = ctx.logMemos[programs[j]];
    memo.identity = jobs[j].file->identity();
    memo.index = std::move(jobs[j].index);
    // A file that may yet change within its times' granularity is read again next time.
    memo.reusable = jobs[j].file->settled() && !memo.index.readError;
  }
}

LogParts programLogParts(const Context& ctx, int sw, const LogIndex& index,
                         std::span<const Calendar> calendars, std::uint64_t partBytes,
                         const RandomAccessFile* file) {
  if (sw < 0 || sw >= kMaxPrograms) return {};
  // After a read error the index holds only what came before it: the log is read from
  // its start, as a loading without an index would.
  if (index.readError) return {{{0, RangeSource::kToTheEnd, 0}}, 0};
  const SoftwareEntry& entry = ctx.config.softwareTable[static_cast<std::size_t>(sw)];
  return partsFor(index, wantedMonths(ctx, calendars, entry.timeIsEnd == 1), partBytes, file);
}

}  // namespace mibo
