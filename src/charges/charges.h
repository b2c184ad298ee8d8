// What the other layers use of the charges: the calendar and periods, the careful reading
// of a log line, the time bands, net fees, adjustments, the destination table's ranking
// and the period loading. The loading's own workings are in charges/loading.h.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "config/config.h"
#include "state/context.h"

namespace mibo {

// The bytes of a log line a destination name is read from, and so its longest name.
constexpr int kNameWindow = 35;

// One accepted log line.
struct CallRecord {
  std::int16_t year = 0;
  std::int16_t month = 0;  // 13 when a month name was not recognised
  std::int16_t day = 0;
  std::int32_t startSeconds = 0;
  std::int32_t durationSeconds = 0;
  std::int32_t charge = 0;
  std::string destinationName;  // at most kNameWindow bytes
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

// The band figures the screens show, from the band accumulators.
std::int32_t bandTotal(const Context& ctx, TimeBand band);

// Net fees: nets with equal titles merged into the first, then base fees and caps.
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

// Destination table.
// An entry of the table as the best ten shows it: its name (empty for one cut to nothing)
// and its charge. The name views the table.
struct RankedCallName {
  std::string_view name;
  std::int32_t charge = 0;
  bool operator==(const RankedCallName&) const = default;
};
// How many destinations the best ten shows.
constexpr std::size_t kBestTen = 10;
// The table's entries with the highest charges, at most `count`, highest first; equal
// charges keep the order in which they were first met.
std::vector<RankedCallName> rankCallNames(const CallNameTable& table, std::size_t count);
// How many entries the table holds.
std::size_t callNameCount(const CallNameTable& table);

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
// Loads the periods of the offsets from..to in turn, as loadPeriod would load each alone,
// with the calendar showing `from` (stepped there from today's) and the nets' periods
// worked out for each: the calendar is stepped on and computeNetPeriods called for each
// offset, and each(offset, load) is called with the calendar and the totals as that
// loading leaves them. The logs are read once for several periods at a time.
void loadPeriods(Context& ctx, int from, int to,
                 const std::function<void(int offset, const PeriodLoad& load)>& each);
// Program sw's log opened by position as a loading opens it (ctx.openLog, else the file
// itself), or nullptr when it cannot be opened.
std::unique_ptr<RandomAccessFile> openProgramLogFile(const Context& ctx, int sw);

}  // namespace mibo
