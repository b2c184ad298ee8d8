// Where in a log the lines of each month lie and what its lines add to the grand total:
// what one reading of the whole log gives that does not depend on the period, so that a
// loading of another period reads only the parts some period can hold while the log is
// unchanged. Large logs are read in pieces side by side, the pieces' findings joined in
// file order.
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

// A line's year and month as one number, year * 16 + month, for the dates a period can
// hold (years 0-99, months 0-15); -1 for every other date.
constexpr int monthKey(int year, int month) {
  return year >= 0 && year <= 99 && month >= 0 && month <= 15 ? year * 16 + month : -1;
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

// One step of a loading that takes a log's index: read the lines from begin to end, or
// take the charges of lines no period holds.
struct IndexStep {
  bool read = false;
  std::uint64_t begin = 0;
  std::uint64_t end = 0;
  std::int64_t charges = 0;
};
// The steps in file order; neighbouring wanted segments are read in one go, up to about
// partBytes at a time (0: no limit) so that a long read can be shared among threads.
std::vector<IndexStep> stepsFor(const LogIndex& index, const WantedMonths& wanted,
                                std::uint64_t partBytes = 0);

namespace detail {

// Lines of one segment run on while their month keys stay in its range; a line outside
// begins a new segment once the segment has this many bytes, or at once in the first
// segment of a piece, whose beginning is only where the piece was cut.
constexpr std::uint64_t kMinSegmentBytes = 4096;
// More segments than this in one log are joined in pairs: a log in no order of dates
// still costs little memory.
constexpr std::size_t kMaxSegments = 4096;

// Builds the segments of one piece of a log from its lines in order.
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
    ++current_.lines;
  }
  std::vector<LogSegment> finish() {
    done_.push_back(current_);
    return std::move(done_);
  }

 private:
  LogSegment current_;
  std::vector<LogSegment> done_;
};

// What one piece of a log gave.
struct PieceIndex {
  std::vector<LogSegment> segments;
  bool ended = false;  // a Ctrl-Z or a read error ended the text in this piece
  bool readError = false;
};

// Where the pieces of a log begin: at the first line that begins at or after each
// multiple of pieceBytes. Always holds 0.
std::vector<std::uint64_t> pieceStarts(const RandomAccessFile& file, std::uint64_t size,
                                       std::uint64_t pieceBytes);

// Joins the pieces' findings in file order, up to the first that ended the text.
LogIndex joinPieces(std::vector<PieceIndex>& pieces);

// Indexes the piece from `begin` to `end` with classify: classify(state, text, length)
// for a whole line handed over where the reader holds it (without its line end), and
// classify(state, LineBuffer) for a line or piece read the careful way; state, a
// Classify::State, lives for the piece.
template <class Classify>
PieceIndex indexPiece(const RandomAccessFile& file, std::uint64_t begin, std::uint64_t end,
                      const Classify& classify, DosLineReader& r, LineBuffer& line) {
  PieceIndex piece;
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
  piece.segments = segments.finish();
  piece.readError = r.readError();
  piece.ended = piece.readError || r.endedByCtrlZ();
  return piece;
}

}  // namespace detail

// One log to index: its file and how its lines are classified; `index` receives the result.
template <class Classify>
struct IndexJob {
  const RandomAccessFile* file = nullptr;
  Classify classify;
  LogIndex index;
};

// Indexes every job's log, in pieces of about pieceBytes read on up to `threads` threads,
// thread w with readers[w] where there is one, else with a reader of its own.
template <class Classify>
void indexLogs(std::vector<IndexJob<Classify>>& jobs, int threads, std::uint64_t pieceBytes,
               std::vector<DosLineReader*> readers = {}) {
  struct Piece {
    std::size_t job;
    std::uint64_t begin;
    std::uint64_t end;
  };
  std::vector<Piece> pieces;
  std::vector<std::size_t> firstPiece;
  for (std::size_t j = 0; j < jobs.size(); ++j) {
    firstPiece.push_back(pieces.size());
    const RandomAccessFile& file = *jobs[j].file;
    const std::vector<std::uint64_t> starts =
        detail::pieceStarts(file, file.identity().size, pieceBytes);
    for (std::size_t k = 0; k < starts.size(); ++k) {
      pieces.push_back(
          {j, starts[k], k + 1 < starts.size() ? starts[k + 1] : RangeSource::kToTheEnd});
    }
  }
  firstPiece.push_back(pieces.size());
  std::vector<detail::PieceIndex> found(pieces.size());
  threads = std::clamp(threads, 1, static_cast<int>(std::max<std::size_t>(pieces.size(), 1)));
  // A reader for each thread, its buffers used again from piece to piece.
  std::vector<std::unique_ptr<DosLineReader>> own;
  while (readers.size() < static_cast<std::size_t>(threads)) {
    readers.push_back(own.emplace_back(std::make_unique<DosLineReader>(nullptr)).get());
  }
  runSideBySide(pieces.size(), threads, [&](std::size_t i, int worker) {
    LineBuffer line;
    const Piece& piece = pieces[i];
    found[i] =
        detail::indexPiece(*jobs[piece.job].file, piece.begin, piece.end, jobs[piece.job].classify,
                           *readers[static_cast<std::size_t>(worker)], line);
  });
  for (std::size_t j = 0; j < jobs.size(); ++j) {
    std::vector<detail::PieceIndex> own(
        std::make_move_iterator(found.begin() + static_cast<std::ptrdiff_t>(firstPiece[j])),
        std::make_move_iterator(found.begin() + static_cast<std::ptrdiff_t>(firstPiece[j + 1])));
    jobs[j].index = detail::joinPieces(own);
  }
}

}  // namespace mibo
