// Calendar, log reading, time bands, net fees, adjustments and period loading.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "charges/call_lookups.h"
#include "charges/log_index.h"
#include "config/config.h"
#include "state/context.h"

namespace mibo {

// One accepted log line.
struct CallRecord {
  std::int16_t year = 0;
  std::int16_t month = 0;  // 13 when a month name was not recognised
  std::int16_t day = 0;
  std::int32_t startSeconds = 0;
  std::int32_t durationSeconds = 0;
  std::int32_t charge = 0;
  std::string destinationName;  // at most 35 bytes
  std::int32_t dayNumber = 0;   // 32 bits: counted from 1980 it passes 32767 in 2069
};

enum class TimeBand { Noon = 0, Night = 1, NightJaws = 2, Midnight = 3 };

// Month lengths 1-12, February 28; index 0 holds 0.
inline constexpr std::int16_t DaysInMonth[13] = {0, 31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
// DaysInMonth for any month number: 0 outside the table.
constexpr std::int16_t daysInMonth(int month) {
  return month >= 0 && month <= 12 ? DaysInMonth[month] : 0;
}
// Leap year of a two-digit year.
bool isLeapYear2(int year);
// The last day of a month of a two-digit year, the leap day included.
int lastDayOf(int year, int month);

// Calendar and periods.
void readToday(Context& ctx);
void setMainPeriodFromDate(Context& ctx, int year, int month, int day, int p);
void stepShownPeriod(Context& ctx, int delta);
void completeMainPeriodEnd(Context& ctx, int p);
void computeNetPeriods(Context& ctx, int offset);
bool isInPeriod(const Calendar& calendar, int year, int month, int day, int p, int slot);
// The period that begins on day `first` (a periodStartDay) of a nominal month.
AggregationPeriod periodFromMonth(int year, int month, int first);
// A year and month (two-digit year), as an adjustment line names its period.
struct YearMonth {
  int year = 0;
  int month = 0;
  bool operator==(const YearMonth&) const = default;
};
// The year and month adjustment lines name a period by, one that starts on day `first`:
// the month it starts in, except where two periods start in one month (closing days
// 28-30): the earlier of them, moved to the 1st, is named by the month before.
YearMonth adjustmentMonth(const AggregationPeriod& period, int first);
// True when older versions started two periods of this calendar in the month (1-12) and
// applied a line naming it to both.
bool olderVersionsSharedMonth(int month, int first);
int dayIndexInPeriod(const Calendar& calendar, int month, int day, int p, int slot);
std::int32_t computeDayNumber(int year, int month, int day);
bool isHolidayOrWeekend(int month, int day, std::int32_t dayNumber);
// Seconds as hours, minutes and seconds for display.
struct SplitTime {
  std::int32_t hours = 0;
  std::int16_t minutes = 0;
  std::int16_t seconds = 0;
};
SplitTime splitSeconds(std::int32_t seconds);
// The period days and elapsed days every forecast of a period rests on; a past period
// (offset not 0) has elapsed all its days.
struct PeriodDays {
  std::int16_t periodDays = 0;
  std::int16_t elapsedDays = 0;
};
PeriodDays CountPeriodDays(const Calendar& calendar, const AggregationPeriod& period, int offset);

// Log reader. Reading a log is split in two so that logs can be read side by side: the
// scan reads (ctx unchanged), the apply adds up in the log's order.
struct LogScan {
  std::vector<CallRecord> calls;  // the calls some period may hold, in the log's order
  std::int64_t outside = 0;       // the charges of every other call, for the grand total
  bool readError = false;
};
// Program sw's log, or nullptr when it cannot be opened.
std::unique_ptr<DosLineReader> openProgramLog(const Context& ctx, int sw);
// Reads program sw's log with `line` as its line buffer; safe beside other scans.
LogScan scanProgramLog(const Context& ctx, int sw, DosLineReader& reader, LineBuffer& line);
// Adds a scan of program sw's log to the totals.
void applyProgramLog(Context& ctx, int sw, const LogScan& scan);
// Both, for program sw: a log that cannot be opened adds nothing.
FileRead readProgramLog(Context& ctx, int sw);
// Reading the logs by position, with what one reading of a whole log gave kept for the
// next loading while the log is unchanged (ctx.logMemos; see charges/log_index.h).
// At most this many threads read logs side by side, in pieces of about this many bytes
// when a whole log is indexed, and in parts of about this many when a loading adds up
// what its periods may hold: six, since on more a period change came no sooner and took
// more processor time. Indexing whole logs takes fewer threads: it reads far more, and
// beyond four threads each one more cost more processor time than it saved waiting.
constexpr int kMaxLogThreads = 6;
constexpr int kMaxIndexThreads = 4;
constexpr std::uint64_t kLogPieceBytes = std::uint64_t{1} << 20;
constexpr std::uint64_t kLogPartBytes = std::uint64_t{64} << 10;
// Parts are made longer where that many would not do for all the bytes to read.
constexpr std::uint64_t kMaxLogParts = 32;
// The line readers of the first `threads` threads that read logs (ctx.logLineReaders,
// made as needed); between loadings they read nothing.
std::vector<DosLineReader*> logLineReaders(Context& ctx, int threads);
// Program sw's log opened by position, or nullptr when it cannot be opened.
std::unique_ptr<RandomAccessFile> openProgramLogFile(const Context& ctx, int sw);
// Gives ctx.logMemos[sw] the index of files[sw] for every program: a kept index while
// the file's identity is unchanged, else a new one read in pieces side by side (kept for
// the next loading when the file is settled and read without error). Programs whose log
// is not open keep nothing.
void indexProgramLogs(Context& ctx, const std::vector<std::unique_ptr<RandomAccessFile>>& files);
// The steps that add up program sw's log by its index, in file order: the parts some
// period of the loading may hold, each about partBytes long at most (0: no limit), are
// read; the others give their charges.
std::vector<IndexStep> indexedLogSteps(const Context& ctx, int sw, const LogIndex& index,
                                       std::uint64_t partBytes = 0);
// What a step of a log's index keeps for the next loading: the log's index and its kept
// segments (LogMemo::kept, those of the last loading), the segments of this step, kept
// or read, in file order, and how many calls all steps may yet keep.
struct LogKeeping {
  const LogIndex* index = nullptr;
  std::vector<KeptSegment>* kept = nullptr;
  std::vector<KeptSegment> now;
  std::atomic<std::int64_t>* room = nullptr;
};
// Adds up one step of program sw's log into sums of its own (a read error ends it, the
// lines before it counting, and is noted in the sums). With `keeping`, a segment the
// last loading kept is added up from its kept calls and moved to keeping->now, and a
// segment read is kept there too while there is room. Safe beside other steps': each
// touches only the kept segments of its own range.
void sumLogStep(const Context& ctx, int sw, const RandomAccessFile& file, const IndexStep& step,
                const DateLookup& dates, DosLineReader& reader, ProgramSums& sums,
                LogKeeping* keeping = nullptr);
// The same added straight to the totals one call after another, the plain way; false
// after a read error.
bool applyIndexedLog(Context& ctx, int sw, const RandomAccessFile& file, const LogIndex& index,
                     DosLineReader& reader);
// Why a log line is not taken as a call.
enum class LogLineFault {
  None,
  NoTime,  // no hh:mm:ss with colons at the time column
  NoDate,  // the date at its column is not separated by one of the program's separators
};
// Parses a log line with a program's layout; false rejects the line, and fault (when
// given) tells why.
bool parseLogLine(const SoftwareEntry& entry, const LineBuffer& line, CallRecord& record,
                  LogLineFault* fault = nullptr);

// Time bands; `holiday` as isHolidayOrWeekend gives it for the call's date.
void classifyCallBands(Context& ctx, const CallRecord& call);
void classifyCallBands(Context& ctx, const CallRecord& call, bool holiday);
void classifyCallBands(const CallRecord& call, bool holiday, ProgramSums& sums);
std::int32_t bandTotal(const Context& ctx, TimeBand band);

// Net fees.
// The first bytes a destination can begin with to belong to each net, under one key
// length, so that most calls skip the comparison with every name of every net.
struct NetNameFilter {
  std::array<std::array<std::uint64_t, 4>, kMaxNets> firstBytes{};
  std::array<bool, kMaxNets> anyName{};  // a key length of 0 matches every named call
  // False only when no name of net n can match a destination beginning with `first`.
  bool mayMatch(int n, unsigned char first) const {
    const auto ni = static_cast<std::size_t>(n);
    return anyName[ni] || ((firstBytes[ni][first / 64] >> (first % 64)) & 1U) != 0;
  }
};
NetNameFilter makeNetNameFilter(const Context& ctx, int keyLength);
// Bills one call to every net it belongs to; `names`, when given, must come from
// makeNetNameFilter for the same key length.
void billCallToNets(Context& ctx, const CallRecord& call, int keyLength,
                    const NetNameFilter* names = nullptr);
// The same into a program's sums, with the facts of the call's date and the program's
// names looked up; returns the largest amount it added to any one sum.
std::int64_t billCallToNets(const Context& ctx, const CallRecord& call, const DateFacts& date,
                            NameLookup& names, const NameLookup::Name& name, ProgramSums& sums);
// Bills the calls that a program's sums hold for nets of minute tiers, in their order.
void billTierCalls(Context& ctx, const ProgramSums& sums);
void mergeNetsWithEqualTitle(Context& ctx);
void applyBaseFeeAndCap(Context& ctx);

// Adjustment file.
// Applies every line of the adjustment file and notes where it was found.
FileRead readAdjustmentFile(Context& ctx);
void applyAdjustmentLine(Context& ctx);
enum class AdjustmentKind { Unknown, TM, FM, FP, FG };
// One adjustment line as its columns give it; text views the line buffer.
struct AdjustmentLine {
  AdjustmentKind kind = AdjustmentKind::Unknown;
  int year = 0;
  int month = 0;
  std::int32_t amount = 0;
  std::string_view text;  // from column 21 to the line end, line feed included
};
AdjustmentLine parseAdjustmentLine(const LineBuffer& line);
// True when a TM text begins with the name of a band (else it changes the total only).
bool adjustmentNamesBand(std::string_view text);
// The nets (bit n for net n) an FM, FP or FG text applies to: of the nets whose title it
// begins with, those with the longest title.
std::uint32_t adjustmentNets(const Configuration& config, std::string_view text);

// Destination table: the entry a call to name counts under (-1 for none), and the update
// of the table by one call of the shown period.
int findCallName(Totals& totals, std::string_view name, int keyLength);
void addCallToNameTable(Totals& totals, std::string_view name, int keyLength, std::int32_t charge);

// Period loading.
// What a period loading met: the read errors of the logs, and of the adjustment file.
struct PeriodLoad {
  int logReadErrors = 0;
  std::array<bool, kMaxPrograms> logReadError{};  // per program: a read error cut it short
  bool adjustmentReadError = false;
};
// Rebuilds every total of the shown period and the one before from the logs and the
// adjustment file, the ends of both main periods completed first.
PeriodLoad loadPeriod(Context& ctx);
// Adds one call of program sw to every total; `names` as for billCallToNets.
void accumulateCall(Context& ctx, int sw, const CallRecord& call,
                    const NetNameFilter* names = nullptr);
// The same into the sums of the call's program, with the lookups of the loading.
void addCallToSums(const Context& ctx, const CallRecord& call, CallLookups& lookups,
                   ProgramSums& sums);
// The same for a call whose destination is `text` (call.destinationName is not read),
// looked up into `name` the first time it is needed, so that the calls of one
// destination share one lookup.
void addCallToSums(const Context& ctx, const CallRecord& call, CallLookups& lookups,
                   ProgramSums& sums, std::optional<NameLookup::Name>& name, std::string_view text);
// Adds the sums of program sw's log, each of a part of it in file order, to the totals,
// as adding its calls one by one would; false, with nothing added, when the totals lie
// so near the 32-bit limits that the order of the additions could matter (the log is
// then added the plain way).
bool joinProgramSums(Context& ctx, int sw, std::span<const ProgramSums> parts);

}  // namespace mibo
