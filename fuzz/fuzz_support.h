// Shared pieces of the fuzz targets: files held in memory and handed over in reads of
// chosen sizes (with an optional read error), a quiet context with a fixed clock and
// keys that never run out, descriptions of what the readers stored, a plain reference
// loading, and the checks that end a run on a fault.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "config/config.h"
#include "state/context.h"

namespace mibo::fuzz {

// One file's bytes and how they are handed over: reads cycle through readSizes (0 or
// an empty list: as much as asked); when errorAfter is not negative, the reads fail
// once that many bytes (or all of them) have been handed over.
struct MemoryFile {
  std::string bytes;
  std::vector<std::uint8_t> readSizes;
  long errorAfter = -1;
  // Read by position (the logs), a file shows its version as its times and tells whether
  // a change may yet leave them as they are.
  std::int64_t version = 0;
  bool settled = true;
};

// True when reading the whole file meets its read error: no Ctrl-Z ends the text
// before the error's place.
bool errorReached(const MemoryFile& file);

// Files by path, opened through the context's file hooks (the line hook and, for the
// logs, the hook that reads by position); other paths open nothing.
class MemoryFiles {
 public:
  std::map<std::string, MemoryFile> files;
  // When set, every file comes in reads as large as asked (the error stays where it is).
  bool wholeReads = false;
};

// A clock on one day whose time of day never moves.
class FixedClock : public Clock {
 public:
  CivilDate date{1994, 3, 25};
  CivilDate today() override { return date; }
  std::string timeOfDay() override { return "12:00:00"; }
  void sleepMilliseconds(int) override {}
};

// Keys that never run out: every wait for a key gets the space bar.
class EndlessKeys : public KeySource {
 public:
  KeyCode readKey() override { return key::Space; }
};

// Gives a harness's context back: destroyed, its room free for the next one.
struct ContextRelease {
  void operator()(Context* ctx) const;
};

// Everything one run needs; a fresh one per input, so no run sees another's state.
struct Harness {
  FixedClock clock;
  EndlessKeys keys;
  MemoryFiles files;
  std::unique_ptr<Context, ContextRelease> ctx;
  FileRead read;  // what the reading under test met
};
// A harness whose context opens files from `files`, reads keys and the date from it,
// and writes its messages nowhere.
std::unique_ptr<Harness> makeHarness();

// Ends the run as a crash the fuzzer records, with what went wrong.
[[noreturn]] void fail(const std::string& what);
// Fails unless the condition holds.
inline void check(bool condition, const std::string& what) {
  if (!condition) fail(what);
}

// Every stored setting, program and net as text, so two readings can be compared.
std::string describe(const Configuration& config);
// Names the members in which two sets of totals differ ("" when all are equal).
std::string totalsDifference(const Totals& a, const Totals& b);

// The stored values every configuration reading must keep within the tables' limits.
void checkConfiguration(const Configuration& config);
// Lower bounds every loading keeps: totals the corrections clamp at zero.
void checkClampedTotals(const Context& ctx);

// A period loading done the plain way: every line of every log parsed whole and added
// one by one, then the merge, base fees, caps and adjustments. No drawing.
void referenceLoad(Context& ctx);

// The destination table of the shown period as the plain linear scan builds it.
struct ReferenceNames {
  std::vector<std::string> names;
  std::vector<std::int64_t> charges;
  // One call of the shown period under a key length.
  void add(const std::string& name, int keyLength, std::int32_t charge);
  // Fails unless the totals' table keeps the same entries and sums and ranks the same ten.
  void compare(const Totals& totals) const;
};

// Small choices taken from the end of the input, leaving its front whole for the
// contents of files.
class Choices {
 public:
  Choices(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
  // The next byte from the end, 0 once they are used up.
  std::uint8_t byte();
  // A 16-bit value from two bytes.
  std::int16_t word();
  // A number from 0 to count - 1.
  int below(int count) { return count <= 0 ? 0 : byte() % count; }
  // A column: mostly small, sometimes far outside any line, in either direction.
  std::int16_t column();
  // What is left at the front.
  std::string rest() const;

 private:
  const std::uint8_t* data_;
  std::size_t size_;
};

// A real date from 1980 to 2079, as the clock can give it.
CivilDate chooseToday(Choices& choices);

// Splits bytes at every mark FF FF into at most `parts` pieces (the last keeps the rest).
std::vector<std::string> splitParts(const std::string& bytes, std::size_t parts);

// A file (its bytes still empty) with a read schedule and error position chosen from
// the input.
MemoryFile chosenFile(Choices& choices);

}  // namespace mibo::fuzz
