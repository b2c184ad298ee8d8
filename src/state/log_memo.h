// What one reading of a program's whole log gave that does not depend on the period:
// kept from one period loading to the next while the log is unchanged, so that a change
// of period reads only the parts of the log some period can hold. Only what the log gave
// is kept, never a total.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "platform/random_access_file.h"
#include "state/configuration.h"

namespace mibo {

// A run of whole lines of a log.
struct LogSegment {
  std::uint64_t begin = 0;     // where its first line begins
  std::int64_t charges = 0;    // the charges of its accepted lines
  std::int16_t firstKey = -1;  // the lowest and highest month key of its accepted lines;
  std::int16_t lastKey = -1;   // -1 when it has none
};

// One reading of a whole log.
struct LogIndex {
  // In file order; each runs up to the next one's begin, the last to the end of the text.
  std::vector<LogSegment> segments;
  bool readError = false;  // a read error ended the text; the lines before it are indexed
};

// A log's index with the identity of the file it was read from.
struct LogMemo {
  bool held = false;  // false: nothing kept, the next loading reads the whole log
  FileIdentity identity;
  LogIndex index;
};

using LogMemos = std::array<LogMemo, kMaxPrograms>;

}  // namespace mibo
