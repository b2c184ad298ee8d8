// The communication-log reader: turns each line of a program's log into a call record by
// the program's column layout and hands the calls that can count to the aggregation.
#include <array>
#include <cstring>

#include "charges/charges.h"
#include "charges/charges_internal.h"

namespace mibo {

using detail::byteAt;
using detail::fieldNumber;

namespace {

constexpr int kNameWindow = 35;
constexpr std::array<const char*, 12> kMonthNames = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                     "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

// hh:mm:ss (any one separator between the pairs) at a column, in seconds.
std::int32_t secondsAt(const LineBuffer& line, int column) {
  return fieldNumber(line, column, 2) * 3600 + fieldNumber(line, column + 3, 2) * 60 +
         fieldNumber(line, column + 6, 2);
}

// The date, times and charge of a line: everything needed to know where a call counts.
bool parseLogFields(const LineBuffer& line, const SoftwareEntry& sw, CallRecord& call) {
  const int timeColumn = sw.timeColumn;
  if (byteAt(line, timeColumn + 2) != ':' || byteAt(line, timeColumn + 5) != ':') return false;
  const int dateColumn = sw.dateColumn;
  if (sw.monthNameColumn == 0) {
    const unsigned char first = byteAt(line, dateColumn + 2);
    const unsigned char second = byteAt(line, dateColumn + 5);
    bool separated = false;
    for (char sep : sw.dateSeparators) {
      const auto s = static_cast<unsigned char>(sep);
      if (s != 0 && first == s && second == s) {
        separated = true;
        break;
      }
    }
    if (!separated) return false;
  }

  int year = fieldNumber(line, dateColumn, 2);
  int month = 0;
  int day = 0;
  if (sw.monthNameColumn == 0) {
    month = fieldNumber(line, dateColumn + 3, 2);
    day = fieldNumber(line, dateColumn + 6, 2);
  } else {
    const int nameColumn = sw.monthNameColumn - 1;
    month = 13;
    for (std::size_t m = 0; m < kMonthNames.size(); ++m) {
      const char* name = kMonthNames[m];
      if (byteAt(line, nameColumn) == static_cast<unsigned char>(name[0]) &&
          byteAt(line, nameColumn + 1) == static_cast<unsigned char>(name[1]) &&
          byteAt(line, nameColumn + 2) == static_cast<unsigned char>(name[2])) {
        month = static_cast<int>(m) + 1;
        break;
      }
    }
    day = fieldNumber(line, nameColumn + 4, 2);
  }

  const std::int32_t duration = secondsAt(line, sw.durationColumn);
  const std::int32_t time = secondsAt(line, timeColumn);

  std::int32_t charge = 0;
  for (int i = 0; i < 6; ++i) {
    const unsigned char c = byteAt(line, sw.chargeColumn + i);
    if (c >= '0' && c <= '9') charge = charge * 10 + (c - '0');
  }

  std::int32_t start = time;
  if (sw.timeIsEnd == 1) {
    start = time - duration;
    if (start < 0) {
      start += 86400;
      // The call began the day before its end.
      if (--day == 0) {
        if (--month == 0) {
          month = 12;
          year = detail::prevYear2(year);
        }
        day = month == 2 && isLeapYear2(year) ? 29 : daysInMonth(month);
      }
      // A duration of more than a day cannot be placed; it starts at midnight.
      if (start < 0) start = 0;
    }
  }

  call.year = static_cast<std::int16_t>(year);
  call.month = static_cast<std::int16_t>(month);
  call.day = static_cast<std::int16_t>(day);
  call.startSeconds = start;
  call.durationSeconds = duration;
  call.charge = charge;
  return true;
}

// The destination name and the day number, needed only for calls that can count.
void finishCallRecord(const LineBuffer& line, const SoftwareEntry& sw, CallRecord& call) {
  std::array<unsigned char, kNameWindow> window{};
  for (int i = 0; i < kNameWindow; ++i)
    window[static_cast<std::size_t>(i)] = byteAt(line, sw.destinationColumn + i);

  std::string& name = call.destinationName;
  name.clear();
  if (sw.destinationTrim != 0) {
    const int shift = sw.monthNameColumn != 0 && call.charge >= 10000 ? 1 : 0;
    int end = 0;
    for (int i = kNameWindow - 1; i >= 1; --i) {
      if (window[static_cast<std::size_t>(i)] == ' ' &&
          window[static_cast<std::size_t>(i - 1)] != ' ') {
        end = i;
        break;
      }
    }
    for (int k = shift; k < end;) {
      const unsigned char c = window[static_cast<std::size_t>(k)];
      if ((c == '[' || c == ']') && k + 1 < end && window[static_cast<std::size_t>(k + 1)] == c) {
        k += 2;  // a doubled bracket stands for one
      } else {
        ++k;
      }
      name.push_back(static_cast<char>(c));
    }
  } else {
    for (int i = kNameWindow - 1; i >= 1; --i) {
      if (window[static_cast<std::size_t>(i)] == '\n') {
        name.assign(reinterpret_cast<const char*>(window.data()), static_cast<std::size_t>(i));
        break;
      }
    }
  }
  // The name is text: a stray zero byte in the log ends it.
  if (const auto zero = name.find('\0'); zero != std::string::npos) name.resize(zero);
  call.dayNumber = computeDayNumber(call.year, call.month, call.day);
}

// Which (year, month) pairs some period of the loading touches, so the many lines of a
// long log that lie outside all of them cost only the cheap field reads.
class PeriodFilter {
 public:
  explicit PeriodFilter(const Context& ctx) {
    const int nets = std::min(ctx.config.netCount, kMaxNets);
    for (const auto& row : ctx.calendar.periodTable) {
      for (int slot = 0; slot <= nets; ++slot) {
        const AggregationPeriod& period = row[static_cast<std::size_t>(slot)];
        mark(period.startYear, period.startMonth);
        mark(period.endYear, period.endMonth);
      }
    }
  }
  // False only when the date lies in no period of the loading.
  bool mayCount(int year, int month) const {
    if (everything_) return true;
    if (year < 0 || year > 99 || month < 0 || month > 15) return false;
    return ((months_[static_cast<std::size_t>(year)] >> month) & 1U) != 0;
  }

 private:
  // Notes one month; a month the table cannot hold turns the filter off.
  void mark(int year, int month) {
    if (year < 0 || year > 99 || month < 0 || month > 15) {
      everything_ = true;
      return;
    }
    months_[static_cast<std::size_t>(year)] |= static_cast<std::uint16_t>(1U << month);
  }
  std::array<std::uint16_t, 100> months_{};
  bool everything_ = false;
};

}  // namespace

bool parseLogLine(const Context& ctx, CallRecord& record) {
  const int sw = ctx.totals.currentSoftware;
  if (sw < 0 || sw >= kMaxSoftware) return false;
  const SoftwareEntry& entry = ctx.config.softwareTable[static_cast<std::size_t>(sw)];
  if (!parseLogFields(ctx.line, entry, record)) return false;
  finishCallRecord(ctx.line, entry, record);
  return true;
}

void readProgramLog(Context& ctx) {
  const int sw = ctx.totals.currentSoftware;
  if (sw < 0 || sw >= kMaxSoftware) return;
  const SoftwareEntry& entry = ctx.config.softwareTable[static_cast<std::size_t>(sw)];
  auto reader = ctx.openFile ? ctx.openFile(entry.logPath) : openDosTextFile(entry.logPath);
  if (!reader) return;
  const PeriodFilter filter(ctx);
  CallRecord call;
  while (reader->next(ctx.line)) {
    if (!parseLogFields(ctx.line, entry, call)) continue;
    if (!filter.mayCount(call.year, call.month)) {
      // Outside every period the call adds to the grand total only.
      detail::addTo(ctx.totals.logGrandTotal, call.charge);
      continue;
    }
    finishCallRecord(ctx.line, entry, call);
    accumulateCall(ctx, call);
  }
  if (reader->readError()) ctx.console.write("Read Error\n");
}

}  // namespace mibo
