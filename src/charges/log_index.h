// Where in a log the lines of each month lie and what its lines add to the grand total:
// what one reading of the whole log gives that does not depend on the period, so that a
// loading of another period reads only the parts some period can hold while the log is
// unchanged. Large logs are indexed in parts side by side, the parts' segments joined in
// file order. (The chunks' words: charges/loading.h.)
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <memory>
#include <vector>

#include "platform/random_access_file.h"
#include "platform/side_by_side.h"
#include "platform/text_file.h"
#include "state/log_memo.h"

namespace mibo {

// A line's year and month as one number, year * kKeyMonths + month, for the dates a
// period can hold (two-digit years, months 0-15); -1 for every other date.
constexpr int kKeyYears = 100;
constexpr int kKeyMonths = 16;
constexpr int kMonthKeys = kKeyYears * kKeyMonths;
constexpr int monthKey(int year, int month) {
  return year >= 0 && year < kKeyYears && month >= 0 && month < kKeyMonths
             ? year * kKeyMonths + month
             : -1;
}

// What the indexing needs to know of one line (or piece of a long line).
struct IndexedLine {
  bool accepted = false;
  int key = -1;
  std::int32_t charge = 0;
};

// The month keys whose lines some period of a loading may hold.
class WantedMonths {
 public:
  // A key some period holds; -1 (a period of no known month) makes every line wanted.
  void add(int key) {
    if (key < 0) {
      everything_ = true;
    } else if (std::find(keys_.begin(), keys_.end(), key) == keys_.end()) {
      keys_.push_back(key);
    }
  }
  // False only when no line of the segment can be wanted.
  bool wants(const LogSegment& segment) const {
    if (everything_) return true;
    if (segment.firstKey < 0) return false;
    for (const int key : keys_) {
      if (key >= segment.firstKey && key <= segment.lastKey) return true;
    }
    return false;
  }

 private:
  std::vector<int> keys_;
  bool everything_ = false;
};

// A part of a log a loading adds up: its lines from begin to end, and the charges of the
// segments between it and the part before, which no period of the loading holds.
struct LogPart {
  std::uint64_t begin = 0;
  std::uint64_t end = 0;
  std::int64_t chargesBefore = 0;
};
// The parts of a log in file order, and the charges of the segments after the last.
struct LogParts {
  std::vector<LogPart> parts;
  std::int64_t chargesAfter = 0;
};
// A segment is cut into parts of about partBytes only when it is longer than this many
// of them: a part cut out of the middle of a month costs a little to read, and most
// segments are far shorter.
constexpr std::uint64_t kLongSegmentParts = 8;
// The parts of a log's wanted segments: neighbouring ones are read as one, up to about
// partBytes at a time (0: no limit) so that a long read can be shared among threads, and
// a long segment of `file` (the log the index was read from, when given) is cut into
// parts at line starts.
LogParts partsFor(const LogIndex& index, const WantedMonths& wanted, std::uint64_t partBytes = 0,
                  const RandomAccessFile* file = nullptr);

namespace detail {

// Lines of one segment run on while their month keys stay in its range; a line outside
// begins a new segment once the segment has this many bytes, or at once in the first
// segment of a part, whose beginning is only where the part was cut.
constexpr std::uint64_t kMinSegmentBytes = 4096;
// More segments than this in one log are joined in pairs: a log in no order of dates
// still costs little memory.
constexpr std::size_t kMaxSegments = 4096;

// Builds the segments of one part of a log from its lines in order.
class SegmentBuilder {
 public:
  explicit SegmentBuilder(std::uint64_t begin) { current_.begin = begin; }
  // One line beginning at `offset` (meaningful only when `lineStart`: a segment begins
  // only where a line does).
  void add(std::uint64_t offset, bool lineStart, const IndexedLine& line) {
    if (!line.accepted) return;
    const int key = line.key;
    if (key >= 0) {
      if (current_.firstKey < 0) {
        current_.firstKey = current_.lastKey = static_cast<std::int16_t>(key);
      } else if (key < current_.firstKey || key > current_.lastKey) {
        if (lineStart && (done_.empty() || offset - current_.begin >= kMinSegmentBytes)) {
          done_.push_back(current_);
          current_ =
              LogSegment{offset, 0, static_cast<std::int16_t>(key), static_cast<std::int16_t>(key)};
        } else if (key < current_.firstKey) {
          current_.firstKey = static_cast<std::int16_t>(key);
        } else {
          current_.lastKey = static_cast<std::int16_t>(key);
        }
      }
    }
    current_.charges += line.charge;
  }
  std::vector<LogSegment> finish() {
    done_.push_back(current_);
    return std::move(done_);
  }

 private:
  LogSegment current_;
  std::vector<LogSegment> done_;
};

// What one part of a log gave.
struct PartIndex {
  std::vector<LogSegment> segments;
  bool ended = false;  // a Ctrl-Z or a read error ended the text in this part
  bool readError = false;
  std::uint64_t endOfText = ~std::uint64_t{0};  // where its Ctrl-Z lies, if it has one
};

// Where the parts of the bytes from `begin` to `end` begin, cut at line starts: at begin
// (a line start), and at the first line that begins at or after each further multiple of
// partBytes from it, before `end`. A line begins wherever the line reader would begin
// one: after a line feed, whether it ends a line or follows a CR or a 255-byte piece; the
// text must not end (Ctrl-Z) before `end`.
std::vector<std::uint64_t> lineStarts(const RandomAccessFile& file, std::uint64_t begin,
                                      std::uint64_t end, std::uint64_t partBytes);

// Joins the parts' findings in file order, up to the first that ended the text.
LogIndex joinParts(std::vector<PartIndex>& parts);

// Indexes the part from `begin` to `end` with classify: classify(state, text, length)
// for a whole line handed over where the reader holds it (without its line end), and
// classify(state, LineBuffer) for a line or piece read the careful way; state, a
// Classify::State, lives for the part.
template <class Classify>
PartIndex indexPart(const RandomAccessFile& file, std::uint64_t begin, std::uint64_t end,
                    const Classify& classify, DosLineReader& r, LineBuffer& line) {
  PartIndex part;
  SegmentBuilder segments(begin);
  typename Classify::State state{};
  r.restart(std::make_unique<RangeSource>(file, begin, end));
  for (;;) {
    r.forWholeLines([&](const char* text, std::size_t length) {
      segments.add(begin + r.offsetOf(text), true,
                   classify(state, reinterpret_cast<const unsigned char*>(text), length));
      return true;
    });
    if (!r.nextPiece(line)) break;
    segments.add(0, false, classify(state, line));
  }
  part.segments = segments.finish();
  part.readError = r.readError();
  part.ended = part.readError || r.endedByCtrlZ();
  if (r.endedByCtrlZ()) part.endOfText = begin + r.offset();
  return part;
}

}  // namespace detail

// One log to index: its file and how its lines are classified; `index` receives the result.
template <class Classify>
struct IndexJob {
  const RandomAccessFile* file = nullptr;
  Classify classify;
  LogIndex index;
};

// Indexes every job's log, in parts of about partBytes read on up to `threads` threads,
// thread w with readers[w] where there is one, else with a reader of its own.
template <class Classify>
void indexLogs(std::vector<IndexJob<Classify>>& jobs, int threads, std::uint64_t partBytes,
               std::vector<DosLineReader*> readers = {}) {
  struct Part {
    std::size_t job;
    std::uint64_t begin;
    std::uint64_t end;
  };
  std::vector<Part> parts;
  std::vector<std::size_t> firstPart;
  for (std::size_t j = 0; j < jobs.size(); ++j) {
    firstPart.push_back(parts.size());
    const RandomAccessFile& file = *jobs[j].file;
    const std::vector<std::uint64_t> starts =
        detail::lineStarts(file, 0, file.identity().size, partBytes);
    for (std::size_t k = 0; k < starts.size(); ++k) {
      parts.push_back(
          {j, starts[k], k + 1 < starts.size() ? starts[k + 1] : RangeSource::kToTheEnd});
    }
  }
  firstPart.push_back(parts.size());
  std::vector<detail::PartIndex> found(parts.size());
  threads = std::clamp(threads, 1, static_cast<int>(std::max<std::size_t>(parts.size(), 1)));
  // A reader for each thread, its buffers used again from part to part.
  std::vector<std::unique_ptr<DosLineReader>> own;
  while (readers.size() < static_cast<std::size_t>(threads)) {
    readers.push_back(own.emplace_back(std::make_unique<DosLineReader>(nullptr)).get());
  }
  runSideBySide(parts.size(), threads, [&](std::size_t i, int worker) {
    LineBuffer line;
    const Part& part = parts[i];
    found[i] =
        detail::indexPart(*jobs[part.job].file, part.begin, part.end, jobs[part.job].classify,
                          *readers[static_cast<std::size_t>(worker)], line);
  });
  for (std::size_t j = 0; j < jobs.size(); ++j) {
    std::vector<detail::PartIndex> own(
        std::make_move_iterator(found.begin() + static_cast<std::ptrdiff_t>(firstPart[j])),
        std::make_move_iterator(found.begin() + static_cast<std::ptrdiff_t>(firstPart[j + 1])));
    jobs[j].index = detail::joinParts(own);
  }
}

}  // namespace mibo
