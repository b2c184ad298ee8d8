// Cutting a log into pieces at line starts, and joining the pieces' segments.
#include "charges/log_index.h"

#include <algorithm>
#include <array>
#include <cstring>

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
  out.lines += b.lines;
  if (b.firstKey >= 0) {
    out.firstKey = a.firstKey < 0 ? b.firstKey : std::min(a.firstKey, b.firstKey);
    out.lastKey = a.lastKey < 0 ? b.lastKey : std::max(a.lastKey, b.lastKey);
  }
  return out;
}

}  // namespace

std::vector<std::uint64_t> pieceStarts(const RandomAccessFile& file, std::uint64_t size,
                                       std::uint64_t pieceBytes) {
  std::vector<std::uint64_t> starts{0};
  if (pieceBytes == 0) return starts;
  for (std::uint64_t nominal = pieceBytes; nominal < size; nominal += pieceBytes) {
    const std::uint64_t limit = std::min(size, nominal + pieceBytes);
    const std::int64_t start = lineStartFrom(file, nominal, limit);
    // A read error here is met again, and reported, by the piece before.
    if (start < 0) break;
    const auto at = static_cast<std::uint64_t>(start);
    if (at < limit && at > starts.back()) starts.push_back(at);
  }
  return starts;
}

LogIndex joinPieces(std::vector<PieceIndex>& pieces) {
  LogIndex index;
  for (PieceIndex& piece : pieces) {
    for (const LogSegment& segment : piece.segments) {
      // A month that runs over the border of two pieces is one segment again.
      if (!index.segments.empty() && index.segments.back().firstKey == segment.firstKey &&
          index.segments.back().lastKey == segment.lastKey) {
        index.segments.back() = joined(index.segments.back(), segment);
      } else {
        index.segments.push_back(segment);
      }
    }
    if (piece.ended) {
      index.readError = piece.readError;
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

std::vector<IndexStep> stepsFor(const LogIndex& index, const WantedMonths& wanted,
                                std::uint64_t partBytes) {
  std::vector<IndexStep> steps;
  const std::vector<LogSegment>& segments = index.segments;
  for (std::size_t i = 0; i < segments.size(); ++i) {
    const std::uint64_t end =
        i + 1 < segments.size() ? segments[i + 1].begin : RangeSource::kToTheEnd;
    const bool read = wanted.wants(segments[i]);
    if (!steps.empty() && steps.back().read && read &&
        (partBytes == 0 || steps.back().end - steps.back().begin < partBytes)) {
      steps.back().end = end;
    } else if (!steps.empty() && !steps.back().read && !read) {
      steps.back().charges += segments[i].charges;
    } else {
      steps.push_back({read, segments[i].begin, end, read ? 0 : segments[i].charges});
    }
  }
  return steps;
}

}  // namespace mibo
