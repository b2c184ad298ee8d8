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

// A destination name met in a log and the nets (bit n) one of whose names it matches.
struct KnownName {
  bool used = false;
  std::uint8_t length = 0;
  std::uint32_t nets = 0;
  std::array<char, 35> name{};
};

// The destination names of a program's log whose nets are known, so that a name is
// matched against the nets once and not in every loading. What a name matches follows
// from the net names and the key length alone; `fingerprint` says which they were.
// Open-addressed by the name lookup of charges/call_lookups.h; empty until filled.
struct KnownNames {
  std::uint64_t fingerprint = 0;
  std::vector<KnownName> slots;
  std::size_t held = 0;
};

// A log's index with the identity of the file it was read from.
struct LogMemo {
  bool held = false;  // false: nothing kept, the next loading reads the whole log
  FileIdentity identity;
  LogIndex index;
  KnownNames names;  // kept while the log changes too: it holds nothing of its totals
};

using LogMemos = std::array<LogMemo, kMaxPrograms>;

}  // namespace mibo
