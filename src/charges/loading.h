// The workings of a period loading, for the charge files and their tests. Every log is
// read by position: indexed once into segments (charges/log_index.h), then the parts some
// period of the loading may hold are added up side by side, each into sums of its own,
// and the sums joined into the totals in file order and program order, as adding the
// calls one by one would. The plain computation, a line parsed whole (parseLogLine) and
// its call added to the totals (accumulateCall), is what every faster way must equal: the
// fuzz targets and tests compare with it, and a part is added that way when the totals lie
// too near the 32-bit limits for its sums to be joined.
//
// A log is cut in chunks of three sizes, a word for each:
// - a piece: what a line longer than 255 bytes is read in, as MS-DOS read it
//   (platform/text_file.h), each parsed as a line;
// - a segment: a run of whole lines with the range of months they write, the unit of a
//   log's index (state/log_memo.h);
// - a part: a run of whole lines that one thread reads at a time: about kIndexPartBytes of
//   the log when it is indexed, wanted segments of about kSumPartBytes when their calls
//   are added up.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "charges/charges.h"
#include "charges/log_index.h"
#include "platform/saturate.h"

namespace mibo {

namespace detail {
class PeriodFilter;
}

// At most this many threads add up parts side by side: more took more processor time
// without ending a loading sooner. Indexing reads far more and takes fewer.
constexpr int kMaxSumThreads = 6;
// A pass over the periods of several loadings reads all of the logs: it is worth more.
constexpr int kMaxPassThreads = 7;
constexpr int kMaxIndexThreads = 4;
constexpr std::uint64_t kIndexPartBytes = std::uint64_t{1} << 20;
constexpr std::uint64_t kSumPartBytes = std::uint64_t{64} << 10;
// A loading reads at most this many parts a thread ahead of the one it joins, so that the
// parts need not grow with the bytes and short ones share the work out evenly: what a
// part holds until it is joined, its sums and the names its calls met, stays bounded
// however many names a log holds. A pass holds the sums of every loading in each part and
// keeps fewer; one part a thread keeps the threads busy.
constexpr std::size_t kPartsAhead = 4;
constexpr std::size_t kPassPartsAhead = 1;

// The plain computation.

// Adds one call of program sw to every total.
void accumulateCall(Context& ctx, int sw, const CallRecord& call);
// What it does with a call: the time bands of a call (`holiday` as isHolidayOrWeekend gives it for
// its date), the fee of every net it belongs to, and its place in the destination table.
void classifyCallBands(Context& ctx, const CallRecord& call);
void billCallToNets(Context& ctx, const CallRecord& call, int keyLength);
void addCallToNameTable(CallNameTable& table, std::string_view name, int keyLength,
                        std::int32_t charge);
// The entry (among the names kept) a call to `name` counts under, -1 for none.
int findCallName(CallNameTable& table, std::string_view name, int keyLength);

// What a loading does around the logs, the plain one too: every total cleared and both
// main periods completed; a program's log added (after its calls) to the period totals;
// the nets merged, base fees and caps applied and the adjustment file read.
void startLoading(Context& ctx);
void finishProgram(Totals& totals, int sw);
// The adjustment file read once for the loadings of a pass: the lines that name some
// period of one of them, in order, and where it was found.
struct AdjustmentFile {
  FileRead read;
  int found = 11;
  std::vector<std::string> lines;
};
AdjustmentFile readAdjustmentLines(Context& ctx, std::span<const Calendar> calendars);
// Applies them to the loading ctx holds, as reading the file would.
FileRead applyAdjustmentLines(Context& ctx, const AdjustmentFile& file);
// With `adjustments`, those lines are applied instead of the file read again.
void finishLoading(Context& ctx, PeriodLoad& load, const AdjustmentFile* adjustments = nullptr);

// The loadings one pass over the logs adds up at most: each is a calendar's periods, and
// a pass reads the months of all of them once.
constexpr std::size_t kMaxPassLoadings = 12;
static_assert(kMaxPassLoadings <= 64, "a date's loadings fit in 64 bits");

// What the periods of the loadings of a pass say of one date. No two loadings hold it in
// the same period of a slot, p and slot (else `clash`).
struct DateFacts {
  // Bit p * kPeriodSlots + slot: period p of the slot (0 main, n + 1 net n) holds it.
  std::uint32_t periods = 0;
  // Its DayIndex in each period that holds it, -1 where that lies outside the 40 slots.
  std::array<std::array<std::int8_t, kPeriodSlots>, 2> day{};
  // The loading whose period that is.
  std::array<std::array<std::uint8_t, kPeriodSlots>, 2> loading{};
  bool holiday = false;  // isHolidayOrWeekend of the date and its day number
  // Two loadings hold it in the same period of a slot: the pass cannot add it up.
  bool clash = false;
  bool holds(int p, int slot) const { return ((periods >> (p * kPeriodSlots + slot)) & 1U) != 0; }
  std::size_t loadingOf(int p, int slot) const {
    return loading[static_cast<std::size_t>(p)][static_cast<std::size_t>(slot)];
  }
};

// The facts of every date the periods of the loadings of a pass touch, worked out once.
class DateLookup {
 public:
  // One calendar for each loading (at most kMaxPassLoadings).
  DateLookup(const Context& ctx, std::span<const Calendar> calendars);
  // The facts of a date; periods is 0 when no period of the loadings holds it.
  DateFacts facts(int year, int month, int day) const {
    const int key = monthKey(year, month);
    if (key < 0 || monthSlot_[static_cast<std::size_t>(key)] < 0) return DateFacts{};
    if (day < 0 || day >= kDays) return compute(year, month, day);
    return months_[static_cast<std::size_t>(monthSlot_[static_cast<std::size_t>(key)])]
                  [static_cast<std::size_t>(day)];
  }
  // True when some day of the months looked up clashes.
  bool clashes() const { return clashes_; }

 private:
  static constexpr int kDays = 32;  // days 0-31 looked up; a stranger day is worked out
  DateFacts compute(int year, int month, int day) const;
  std::span<const Calendar> calendars_;
  int nets_;
  std::array<std::int16_t, kMonthKeys> monthSlot_{};
  std::vector<std::array<DateFacts, kDays>> months_;
  bool clashes_ = false;
};

// The destinations of one part's calls, each cut to the program's key length, which is
// all the nets and the destination table compare of them: for each, the nets it belongs
// to (from the log's known names when they hold it) and the sum of the charges of its
// calls in the shown period, listed in the order first met. Under key length 0 every name
// is cut to nothing: a named call belongs to every net with a name and would make an entry
// of its own, so only the charges of the first named calls are kept apart.
class PartNames {
 public:
  // What look() gives under key length 0.
  static constexpr std::uint32_t kNamed = NameTable<int>::kNone - 1;
  static constexpr std::uint32_t kUnnamed = NameTable<int>::kNone - 2;

  PartNames(const Context& ctx, int keyLength, const KnownNames* known);
  int keyLength() const { return keyLength_; }
  // The name a destination is looked up under.
  std::uint32_t look(std::string_view destination);
  // The nets (bit n) a name belongs to.
  std::uint32_t nets(std::uint32_t name);
  // Lists a call of the shown period.
  void list(std::uint32_t name, std::int32_t charge);

  // Under a key length above 0: the names listed, in the order first met, and each one's
  // name and charge.
  const std::vector<std::uint32_t>& listed() const { return listed_; }
  std::string_view name(std::uint32_t name) const { return table_.name(name); }
  std::int32_t charge(std::uint32_t name) const { return table_.value(name).charge; }
  // Under key length 0: the calls listed without a name and their charges, and the named
  // ones: the first, the highest charges of the others as keepHighest keeps them, and
  // the charges of all.
  struct KeyZero {
    bool namedFirst = false;  // the first call listed had a name
    bool unnamed = false;
    std::int32_t unnamedCharge = 0;
    bool named = false;
    std::int32_t firstNamed = 0;
    std::vector<std::int32_t> highest;  // of the named calls after the first, in their order
    std::int32_t namedCharge = 0;
  };
  const KeyZero& keyZero() const { return keyZero_; }
  // True when a name found no room (its buffer of names would pass 4 GiB): the part's
  // names are then incomplete, and it is added the plain way.
  bool full() const { return full_; }
  // Once the part is read: its names are only read in order from then on.
  void finish() { table_.dropIndex(); }
  // Adds the names whose nets this part worked out to `known`, made anew when its
  // fingerprint is not this one; names that find no room are left out.
  void rememberIn(KnownNames& known, std::uint64_t fingerprint) const;
  // Adds learned names to a log's known ones, in the same way.
  static void remember(KnownNames& known, const KnownNames& learned);
  // Which net names and key length a loading matches names with.
  static std::uint64_t fingerprint(const Context& ctx, int keyLength);

 private:
  // The nets of a name, bit n for net n, until they are worked out.
  static constexpr std::uint16_t kUnknownNets = 0xFFFF;
  static_assert(kMaxNets < 16, "a name's nets fit in 15 bits");
  struct Name {
    std::int32_t charge = 0;
    std::uint16_t nets = kUnknownNets;
    bool listed = false;
    bool worked = false;  // its nets worked out here, not taken from the known names
    bool operator==(const Name&) const = default;
  };
  std::uint32_t matchNets(std::string_view name) const;

  const Context& ctx_;
  int keyLength_;
  const KnownNames* known_;
  std::uint32_t namedNets_ = 0;  // the nets with a name: what a named call matches under 0
  NameTable<Name> table_;
  std::vector<std::uint32_t> listed_;
  KeyZero keyZero_;
  bool full_ = false;
};

// Adds the last entry made to entries kept in the order made, keeping only the kBestTen
// that rank highest: the highest charges, of equal charges the first made. What ranks
// lower than ten others never shows, as charges only grow.
template <class Entry, class ChargeOf>
void keepHighest(std::vector<Entry>& kept, const Entry& entry, ChargeOf&& chargeOf) {
  if (kept.size() < kBestTen) {
    kept.push_back(entry);
    return;
  }
  auto lowest = kept.begin();
  for (auto it = kept.begin(); it != kept.end(); ++it) {
    if (chargeOf(*it) <= chargeOf(*lowest)) lowest = it;
  }
  if (chargeOf(entry) <= chargeOf(*lowest)) return;
  kept.erase(lowest);
  kept.push_back(entry);
}

// A call billed to a net of minute tiers, whose fee hangs on the minutes before it: its
// period, the day slot (-1 outside) and its billed minutes, billed when the sums are joined.
struct TierCall {
  std::int8_t p = 0;
  std::int8_t net = 0;
  std::int8_t day = -1;
  // At most a 32-bit duration's minutes plus one: 32 bits, so that a call takes 8 bytes.
  std::int32_t minutes = 0;
};

// The tier calls a part keeps at most; a part with more is added the plain way, so that
// what a loading holds does not grow with its calls.
constexpr std::size_t kMaxTierCalls = 4096;

// What the calls of one part of a program's log add up for one loading, apart from the
// totals so that parts can be added up side by side. Aligned to a cache line, so that the
// sums of parts added up side by side never share one.
struct alignas(64) PartSums : CallFigures {
  std::vector<TierCall> tierCalls;
  bool plain = false;  // more tier calls than kept: the part is added the plain way
  // The sum over the calls of the largest amount each adds to any one total: while the
  // totals stay this far from the 32-bit limits, no sum is ever held at a limit, and the
  // order in which the calls are added changes nothing.
  std::int64_t reach = 0;
};

// A loading's sums and names of one part of a log.
struct LoadingSums {
  PartSums sums;
  std::optional<PartNames> names;
};

// The sums of the parts of a pass that were joined, kept for the parts read next: what
// the threads allocate stays what the parts ahead of the join hold, and the memory of a
// thread's own allocations is not left behind with it. Safe between threads.
class LoadingSumsPool {
 public:
  std::unique_ptr<LoadingSums> take();
  void give(std::unique_ptr<LoadingSums> sums);

 private:
  std::mutex mutex_;
  std::vector<std::unique_ptr<LoadingSums>> kept_;
};

// What one part of a program's log adds up for each loading of a pass: the sums and the
// names of every loading one of its calls counts in, made when the first does, so that
// each call is read and looked up once however many loadings it counts in.
class PartLoadings {
 public:
  // The sums come from the pool and go back to it, when there is one.
  PartLoadings(const Context& ctx, int keyLength, const KnownNames* known, std::size_t loadings,
               LoadingSumsPool* pool = nullptr);
  ~PartLoadings();
  PartLoadings(const PartLoadings&) = delete;
  PartLoadings& operator=(const PartLoadings&) = delete;
  // The sums and names of a loading, made when first asked for.
  PartSums& sums(std::size_t loading) { return entry(loading).sums; }
  PartNames& names(std::size_t loading) { return *entry(loading).names; }
  // The same, nullptr where no call counted in the loading.
  const PartSums* sumsOf(std::size_t loading) const {
    return loading < entries_.size() && entries_[loading] ? &entries_[loading]->sums : nullptr;
  }
  const PartNames* namesOf(std::size_t loading) const {
    return loading < entries_.size() && entries_[loading] ? &*entries_[loading]->names : nullptr;
  }
  // A call begins: the loadings it adds to are noted, and its reach added to their sums
  // once it ends.
  void beginCall() { touched_ = 0; }
  void endCall(std::int64_t reach);
  // True when the sums of the only loading can no longer be joined: the part is added the
  // plain way, and reading on is wasted.
  bool readingWasted() const;
  // Once the part is read: its names are only read in order from then on.
  void finish();
  // Adds the names whose nets this part worked out to `known`, as PartNames does.
  void rememberIn(KnownNames& known, std::uint64_t fingerprint) const;

  std::int64_t logGrandTotal = 0;  // every line of the part, whatever its date
  bool clash = false;              // a call's date clashed (DateFacts): the pass is void
  bool readError = false;

 private:
  LoadingSums& entry(std::size_t loading) {
    std::unique_ptr<LoadingSums>& e = entries_[loading];
    if (!e) make(e);
    touched_ |= std::uint64_t{1} << loading;
    return *e;
  }
  void make(std::unique_ptr<LoadingSums>& entry);
  const Context& ctx_;
  int keyLength_;
  const KnownNames* known_;
  LoadingSumsPool* pool_;
  std::vector<std::unique_ptr<LoadingSums>> entries_;
  std::uint64_t touched_ = 0;
};

// The same computation into the sums of a part for each loading, the names looked up once.
void addCallToSums(const Context& ctx, int sw, const CallRecord& call, const DateLookup& dates,
                   PartLoadings& part);
void classifyCallBands(const CallRecord& call, bool holiday, CallFigures& figures);
// Bills a call to the nets (bit n) it belongs to of those whose periods hold its date,
// into the sums of the loading each period is of; the calls of nets of minute tiers wait
// in the sums for the join. Returns the largest amount it added to any one figure.
std::int64_t billCallToNets(const Context& ctx, const CallRecord& call, const DateFacts& date,
                            std::uint32_t nets, PartLoadings& part);
// Bills the calls that a part's sums hold for nets of minute tiers, in their order.
void billTierCalls(const Context& ctx, Totals& totals, const PartSums& sums);
// Adds the destinations a part listed to the table, as their calls one by one would.
void addPartNames(CallNameTable& table, const PartNames& names);
// Adds a part's sums (and its names) to the totals as adding its calls one by one would;
// false, with nothing added, when the totals lie so near the 32-bit limits that the order
// of the additions could matter (the part is then added the plain way).
bool joinPartSums(const Context& ctx, Totals& totals, int sw, const PartSums& sums,
                  const PartNames& names);

// Reading the logs.

// The line readers of the first `threads` threads that read logs (ctx.logLineReaders,
// made as needed); between loadings they read nothing.
std::vector<DosLineReader*> logLineReaders(Context& ctx, int threads);
// Gives ctx.logMemos[sw] the index of files[sw] for every program: a kept index while
// the file's identity is unchanged, else a new one read in parts side by side (kept for
// the next loading when the file is settled and read without error). Programs whose log
// is not open keep nothing.
void indexProgramLogs(Context& ctx, const std::vector<std::unique_ptr<RandomAccessFile>>& files);
// The parts of program sw's log some period of the loadings may hold, each about
// partBytes long at most (0: no limit), by its index; the long segments of `file`, the
// log it was read from, cut at line starts (partsFor).
LogParts programLogParts(const Context& ctx, int sw, const LogIndex& index,
                         std::span<const Calendar> calendars, std::uint64_t partBytes = 0,
                         const RandomAccessFile* file = nullptr);
// Adds up a part of program sw's log into sums of its own for each loading, the lines
// no period of them holds passed over by `filter` (a read error ends it, the lines before
// it counting, and is noted). Safe beside other parts'.
void sumLogPart(const Context& ctx, int sw, const RandomAccessFile& file, const LogPart& part,
                const detail::PeriodFilter& filter, const DateLookup& dates, DosLineReader& reader,
                PartLoadings& loadings);
// The same added straight to the totals one call after another, the plain way; false
// after a read error.
bool accumulateLogPart(Context& ctx, int sw, const RandomAccessFile& file, const LogPart& part,
                       DosLineReader& reader);

}  // namespace mibo
