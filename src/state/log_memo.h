// What one reading of a program's whole log gave that does not depend on the period:
// kept from one period loading to the next while the log is unchanged, so that a change
// of period reads only the parts of the log some period can hold. Only what the log gave
// is kept, never a total.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "platform/name_table.h"
#include "platform/random_access_file.h"
#include "state/configuration.h"

namespace mibo {

// A segment: a run of whole lines of a log, the unit of its index.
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
  // Where the Ctrl-Z that ended the text lies; without one, past the end of the file.
  std::uint64_t endOfText = ~std::uint64_t{0};
};

// The nets (bit n) each destination of a program's log belongs to, as far as the
// loadings worked them out, so that a name is matched against the nets once and not in
// every loading. What a name matches follows from the net names and the key length
// alone; `fingerprint` says which they were. At most kMaxKnownNames names.
struct KnownNames {
  static constexpr std::uint32_t kMaxKnownNames = 4096;
  std::uint64_t fingerprint = 0;
  NameTable<std::uint32_t> nets;
};

// A log's index with the identity of the file it was read from.
struct LogMemo {
  bool reusable = false;  // false: the next loading reads the whole log anew
  FileIdentity identity;
  LogIndex index;
  KnownNames names;  // kept while the log changes too: it holds nothing of its totals
};

using LogMemos = std::array<LogMemo, kMaxPrograms>;

}  // namespace mibo
