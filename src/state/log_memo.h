// What one reading of a program's whole log gave that does not depend on the period:
// kept from one period loading to the next while the log is unchanged, so that a change
// of period reads only the parts of the log some period can hold. Only what the log gave
// is kept, never a total.
#pragma once

#include <array>
#include <cstdint>
#include <string>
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
  std::uint32_t lines = 0;     // its accepted lines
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

// A call of a log as its line gave it, whatever the period: 16 bytes.
struct KeptCall {
  std::uint32_t startAndDay = 0;  // the start in seconds (below 2^24), the day above
  std::int32_t durationSeconds = 0;
  std::int32_t charge = 0;
  std::uint16_t name = 0;  // in the segment's names
  std::uint8_t year = 0;
  std::uint8_t month = 0;
};

// The calls of one segment of a log's index, every accepted line's, in file order.
struct KeptSegment {
  std::uint64_t begin = 0;  // the segment's first line
  std::vector<KeptCall> calls;
  std::vector<std::string> names;  // the destinations the calls name
};

// At most this many calls are kept of all logs together (half a MiB).
constexpr std::int64_t kMaxKeptCalls = 32 * 1024;

// A log's index with the identity of the file it was read from.
struct LogMemo {
  bool held = false;  // false: nothing kept, the next loading reads the whole log
  FileIdentity identity;
  LogIndex index;
  KnownNames names;  // kept while the log changes too: it holds nothing of its totals
  // The calls of the segments the last loading read, in file order, so that the next
  // one, whose periods mostly overlap, need not read and parse them again. Only while
  // the index is kept; whoever indexes the log anew lets them go.
  std::vector<KeptSegment> kept;
};

using LogMemos = std::array<LogMemo, kMaxPrograms>;

}  // namespace mibo
