// The communication-log reader: turns each line of a program's log into a call record by
// the program's column layout and hands the calls that can count to the aggregation.
#include <algorithm>
#include <array>
#include <cstring>

#include "charges/charges.h"
#include "charges/charges_internal.h"
#include "config/config.h"

namespace mibo {

using detail::byteAt;

namespace {

constexpr int kNameWindow = 35;
constexpr std::array<const char*, 12> kMonthNames = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                     "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

// A two-character number field at a column known to lie inside the line.
std::int32_t twoDigitsInside(const LineBuffer& line, int column) {
  return detail::twoCharNumber(reinterpret_cast<const unsigned char*>(line.text) + column);
}

// A two-character number field at any column.
std::int32_t twoDigits(const LineBuffer& line, int column) {
  if (column >= 0 && static_cast<std::size_t>(column) + 1 < line.length) {
    return twoDigitsInside(line, column);
  }
  return readNumberAt(line, column, 2);
}

// hh:mm:ss (any one separator between the pairs) at a column, in seconds.
std::int32_t secondsAt(const LineBuffer& line, int column) {
  return twoDigits(line, column) * 3600 + twoDigits(line, column + 3) * 60 +
         twoDigits(line, column + 6);
}

// The date as the line writes it, after the checks of its form; a fault rejects the line.
LogLineFault checkedLogDate(const LineBuffer& line, const SoftwareEntry& sw, CallRecord& call) {
  const int timeColumn = sw.timeColumn;
  if (byteAt(line, timeColumn + 2) != ':' || byteAt(line, timeColumn + 5) != ':') {
    return LogLineFault::NoTime;
  }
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
    if (!separated) return LogLineFault::NoDate;
  }

  call.year = static_cast<std::int16_t>(twoDigits(line, dateColumn));
  if (sw.monthNameColumn == 0) {
    call.month = static_cast<std::int16_t>(twoDigits(line, dateColumn + 3));
    call.day = static_cast<std::int16_t>(twoDigits(line, dateColumn + 6));
  } else {
    const int nameColumn = sw.monthNameColumn - 1;
    call.month = 13;
    for (std::size_t m = 0; m < kMonthNames.size(); ++m) {
      const char* name = kMonthNames[m];
      if (byteAt(line, nameColumn) == static_cast<unsigned char>(name[0]) &&
          byteAt(line, nameColumn + 1) == static_cast<unsigned char>(name[1]) &&
          byteAt(line, nameColumn + 2) == static_cast<unsigned char>(name[2])) {
        call.month = static_cast<std::int16_t>(m + 1);
        break;
      }
    }
    call.day = static_cast<std::int16_t>(twoDigits(line, nameColumn + 4));
  }
  return LogLineFault::None;
}

bool parseLogDate(const LineBuffer& line, const SoftwareEntry& sw, CallRecord& call) {
  return checkedLogDate(line, sw, call) == LogLineFault::None;
}

// The decimal digits of the six-character charge field, every other character dropped.
std::int32_t parseCharge(const LineBuffer& line, const SoftwareEntry& sw) {
  std::int32_t charge = 0;
  for (int i = 0; i < 6; ++i) {
    const unsigned char c = byteAt(line, sw.chargeColumn + i);
    if (c >= '0' && c <= '9') charge = charge * 10 + (c - '0');
  }
  return charge;
}

// Duration and start; an end time before the duration moves the date back a day.
void parseLogTimes(const LineBuffer& line, const SoftwareEntry& sw, CallRecord& call) {
  const std::int32_t duration = secondsAt(line, sw.durationColumn);
  const std::int32_t time = secondsAt(line, sw.timeColumn);
  std::int32_t start = time;
  if (sw.timeIsEnd == 1) {
    start = time - duration;
    if (start < 0) {
      start += 86400;
      // The call began the day before its end.
      int year = call.year;
      int month = call.month;
      int day = call.day - 1;
      if (day == 0) {
        if (--month == 0) {
          month = 12;
          year = detail::prevYear2(year);
        }
        day = month == 2 && isLeapYear2(year) ? 29 : daysInMonth(month);
      }
      call.year = static_cast<std::int16_t>(year);
      call.month = static_cast<std::int16_t>(month);
      call.day = static_cast<std::int16_t>(day);
      // A duration of more than a day cannot be placed; it starts at midnight.
      if (start < 0) start = 0;
    }
  }
  call.startSeconds = start;
  call.durationSeconds = duration;
}

// The destination name and the day number, needed only for calls that can count.
void finishCallRecord(const LineBuffer& line, const SoftwareEntry& sw, CallRecord& call) {
  std::array<unsigned char, kNameWindow> window{};
  const int column = sw.destinationColumn;
  if (column >= 0) {
    // Past the end of the line the window holds zeros.
    const auto from = static_cast<std::size_t>(column);
    if (from < line.length) {
      std::memcpy(window.data(), line.text + from,
                  std::min<std::size_t>(kNameWindow, line.length - from));
    }
  } else {
    for (int i = 0; i < kNameWindow; ++i)
      window[static_cast<std::size_t>(i)] = byteAt(line, column + i);
  }

  std::array<char, kNameWindow> name{};
  std::size_t length = 0;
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
      name[length++] = static_cast<char>(c);
    }
  } else {
    for (int i = kNameWindow - 1; i >= 1; --i) {
      if (window[static_cast<std::size_t>(i)] == '\n') {
        length = static_cast<std::size_t>(i);
        std::memcpy(name.data(), window.data(), length);
        break;
      }
    }
  }
  // The name is text: a stray zero byte in the log ends it.
  if (const void* zero = std::memchr(name.data(), 0, length); zero != nullptr) {
    length = static_cast<std::size_t>(static_cast<const char*>(zero) - name.data());
  }
  call.destinationName.assign(name.data(), length);
  call.dayNumber = computeDayNumber(call.year, call.month, call.day);
}

// The form checks, the date and the charge of lines long enough to hold every column they
// read, taken straight from the buffer: the same results as the general reading, without
// its checks per character, for the many lines that lie outside every period.
class QuickFields {
 public:
  explicit QuickFields(const SoftwareEntry& sw)
      : timeColumn_(sw.timeColumn),
        dateColumn_(sw.dateColumn),
        chargeColumn_(sw.chargeColumn),
        nameColumn_(sw.monthNameColumn - 1),
        dayColumn_(sw.monthNameColumn != 0 ? sw.monthNameColumn + 3 : sw.dateColumn + 6),
        monthName_(sw.monthNameColumn != 0) {
    int reach = std::max({timeColumn_ + 6, dateColumn_ + 2, chargeColumn_ + 6});
    reach = std::max(reach, monthName_ ? nameColumn_ + 6 : dateColumn_ + 8);
    reach_ = static_cast<std::size_t>(reach);
    usable_ = timeColumn_ >= 0 && dateColumn_ >= 0 && chargeColumn_ >= 0 &&
              (!monthName_ || nameColumn_ >= 0);
    for (char sep : sw.dateSeparators) {
      if (sep != 0) separator_[static_cast<unsigned char>(sep)] = true;
    }
  }

  // 1: read into call (year, month and charge; the day comes from day()); 0: the line is
  // rejected; -1: not a line for the quick reading. t holds `length` bytes of the line.
  int read(const unsigned char* t, std::size_t length, CallRecord& call) const {
    if (!usable_ || length < reach_) return -1;
    if (t[timeColumn_ + 2] != ':' || t[timeColumn_ + 5] != ':') return 0;
    if (!monthName_) {
      const unsigned char sep = t[dateColumn_ + 2];
      if (sep != t[dateColumn_ + 5] || !separator_[sep]) return 0;
      call.month = static_cast<std::int16_t>(detail::twoCharNumber(t + dateColumn_ + 3));
    } else {
      const std::uint32_t name = static_cast<std::uint32_t>(t[nameColumn_]) << 16 |
                                 static_cast<std::uint32_t>(t[nameColumn_ + 1]) << 8 |
                                 t[nameColumn_ + 2];
      // The sum of the last two letters tells the twelve names apart; one look, no search.
      const std::size_t slot = (t[nameColumn_ + 1] + t[nameColumn_ + 2]) & 31U;
      const int month = kMonthBySum[slot];
      call.month = static_cast<std::int16_t>(
          month != 0 && name == packedName(kMonthNames[static_cast<std::size_t>(month - 1)]) ? month
                                                                                             : 13);
    }
    call.year = static_cast<std::int16_t>(detail::twoCharNumber(t + dateColumn_));
    std::int32_t charge = 0;
    // Six fixed places, unrolled and without a branch: blanks and commas among the digits
    // would defeat prediction, and every line of every log passes here.
    const unsigned char* c = t + chargeColumn_;
    const auto place = [](std::int32_t value, unsigned char ch) {
      const unsigned digit = static_cast<unsigned>(ch) - '0';
      return digit <= 9 ? value * 10 + static_cast<std::int32_t>(digit) : value;
    };
    charge = place(place(place(place(place(place(charge, c[0]), c[1]), c[2]), c[3]), c[4]), c[5]);
    call.charge = charge;
    return 1;
  }

  // The day of a line that read() accepted.
  std::int16_t day(const unsigned char* t) const {
    return static_cast<std::int16_t>(detail::twoCharNumber(t + dayColumn_));
  }

 private:
  // Three letters as one number.
  static constexpr std::uint32_t packedName(const char* n) {
    return static_cast<std::uint32_t>(static_cast<unsigned char>(n[0])) << 16 |
           static_cast<std::uint32_t>(static_cast<unsigned char>(n[1])) << 8 |
           static_cast<unsigned char>(n[2]);
  }
  // Month number (1-12) by the sum of a name's last two letters, modulo 32; 0 for none.
  static constexpr std::array<std::uint8_t, 32> kMonthBySum = [] {
    std::array<std::uint8_t, 32> table{};
    for (std::size_t m = 0; m < kMonthNames.size(); ++m) {
      const char* n = kMonthNames[m];
      table[(static_cast<unsigned char>(n[1]) + static_cast<unsigned char>(n[2])) & 31U] =
          static_cast<std::uint8_t>(m + 1);
    }
    return table;
  }();
  static_assert(
      [] {
        int filled = 0;
        for (std::uint8_t m : kMonthBySum) filled += m != 0 ? 1 : 0;
        return filled;
      }() == 12,
      "two month names share a sum");

  int timeColumn_;
  int dateColumn_;
  int chargeColumn_;
  int nameColumn_;
  int dayColumn_;
  bool monthName_;
  bool usable_ = false;
  std::size_t reach_ = 0;
  std::array<bool, 256> separator_{};
};

// Which dates some period of the loading holds, so the many lines of a long log that lie
// outside all of them cost only the cheap field reads. A period holds the days from its
// start day on in its start month and those up to its end day in its end month; per
// month, the lowest such start day and the highest such end day tell the same.
class PeriodFilter {
 public:
  explicit PeriodFilter(const Context& ctx) {
    for (auto& year : fromDay_) year.fill(kNever);
    for (auto& year : toDay_) year.fill(-kNever);
    const int nets = std::min(ctx.config.netCount, kMaxNets);
    for (const auto& row : ctx.calendar.periodTable) {
      for (int slot = 0; slot <= nets; ++slot) {
        const AggregationPeriod& period = row[static_cast<std::size_t>(slot)];
        if (!known(period.startYear, period.startMonth) ||
            !known(period.endYear, period.endMonth)) {
          everything_ = true;
          continue;
        }
        months_[static_cast<std::size_t>(period.startYear)] |=
            static_cast<std::uint16_t>(1U << period.startMonth);
        months_[static_cast<std::size_t>(period.endYear)] |=
            static_cast<std::uint16_t>(1U << period.endMonth);
        int& from = fromDay_[static_cast<std::size_t>(period.startYear)]
                            [static_cast<std::size_t>(period.startMonth)];
        from = std::min<int>(from, period.startDay);
        int& to = toDay_[static_cast<std::size_t>(period.endYear)]
                        [static_cast<std::size_t>(period.endMonth)];
        to = std::max<int>(to, period.endDay);
      }
    }
  }
  // False only when no period of the loading touches the month.
  bool mayCountMonth(int year, int month) const {
    if (everything_) return true;
    if (!known(year, month)) return false;
    return ((months_[static_cast<std::size_t>(year)] >> month) & 1U) != 0;
  }
  // False only when no period of the loading holds the date, nor (with `dayBefore`) the
  // day before it in the same month.
  bool mayCount(int year, int month, int day, bool dayBefore) const {
    if (everything_) return true;
    if (!known(year, month)) return false;
    const auto y = static_cast<std::size_t>(year);
    const auto m = static_cast<std::size_t>(month);
    // Most lines fail on the month alone.
    if (((months_[y] >> m) & 1U) == 0) return false;
    return day >= fromDay_[y][m] || day - (dayBefore ? 1 : 0) <= toDay_[y][m];
  }

 private:
  static constexpr int kNever = 1 << 20;
  static bool known(int year, int month) {
    return year >= 0 && year <= 99 && month >= 0 && month <= 15;
  }
  std::array<std::uint16_t, 100> months_{};  // a bit for each month some period touches
  std::array<std::array<int, 16>, 100> fromDay_{};
  std::array<std::array<int, 16>, 100> toDay_{};
  bool everything_ = false;
};

}  // namespace

bool parseLogLine(const SoftwareEntry& entry, const LineBuffer& line, CallRecord& record,
                  LogLineFault* fault) {
  const LogLineFault found = checkedLogDate(line, entry, record);
  if (fault != nullptr) *fault = found;
  if (found != LogLineFault::None) return false;
  record.charge = parseCharge(line, entry);
  parseLogTimes(line, entry, record);
  finishCallRecord(line, entry, record);
  return true;
}

LogScan scanProgramLog(const Context& ctx, int sw, DosLineReader& reader, LineBuffer& line) {
  LogScan scan;
  if (sw < 0 || sw >= kMaxSoftware) return scan;
  const SoftwareEntry& entry = ctx.config.softwareTable[static_cast<std::size_t>(sw)];
  const PeriodFilter filter(ctx);
  const QuickFields quickFields(entry);
  CallRecord call;
  const bool endTimes = entry.timeIsEnd == 1;
  // Charges are never negative, so one saturating sum at the end gives the grand total
  // that adding them one by one would.
  std::int64_t outside = 0;
  // One line: where the reader holds it (copied false) or in `line`.
  const auto handle = [&](const unsigned char* text, std::size_t length, bool copied) {
    // Only a line that needs more than the quick fields is copied into the line buffer.
    const auto copy = [&] {
      if (!copied) line.setLine(std::string_view(reinterpret_cast<const char*>(text), length));
      copied = true;
    };
    const int quick = quickFields.read(text, length, call);
    if (quick == 0) return;
    if (quick < 0) {
      copy();
      if (!parseLogDate(line, entry, call)) return;
      call.charge = parseCharge(line, entry);
    } else if (!endTimes && !filter.mayCountMonth(call.year, call.month)) {
      // Most lines end here, before their day is even read.
      outside += call.charge;
      return;
    } else {
      call.day = quickFields.day(text);
    }
    // Outside every period a call adds to the grand total only. An end time may move it
    // to the day before, and from the 1st into the month before.
    if ((!endTimes || call.day > 1) &&
        !filter.mayCount(call.year, call.month, call.day, endTimes)) {
      outside += call.charge;
      return;
    }
    copy();
    parseLogTimes(line, entry, call);
    if (!filter.mayCount(call.year, call.month, call.day, false)) {
      outside += call.charge;
      return;
    }
    finishCallRecord(line, entry, call);
    scan.calls.push_back(call);
  };
  for (;;) {
    reader.forWholeLines([&](const char* text, std::size_t length) {
      handle(reinterpret_cast<const unsigned char*>(text), length, false);
      return true;
    });
    if (!reader.nextPiece(line)) break;
    handle(reinterpret_cast<const unsigned char*>(line.text), line.length, true);
  }
  scan.outside = outside;
  scan.readError = reader.readError();
  return scan;
}

void applyProgramLog(Context& ctx, int sw, const LogScan& scan) {
  if (sw < 0 || sw >= kMaxSoftware) return;
  const SoftwareEntry& entry = ctx.config.softwareTable[static_cast<std::size_t>(sw)];
  const NetNameFilter names = makeNetNameFilter(ctx, entry.keyLength);
  for (const CallRecord& call : scan.calls) accumulateCall(ctx, sw, call, &names);
  detail::addTo(ctx.totals.logGrandTotal, scan.outside);
}

std::unique_ptr<DosLineReader> openProgramLog(const Context& ctx, int sw) {
  if (sw < 0 || sw >= kMaxSoftware) return nullptr;
  const std::string& path = ctx.config.softwareTable[static_cast<std::size_t>(sw)].logPath;
  return ctx.openFile ? ctx.openFile(path) : openDosTextFile(path);
}

FileRead readProgramLog(Context& ctx, int sw) {
  FileRead result;
  auto reader = openProgramLog(ctx, sw);
  if (!reader) return result;
  result.found = true;
  const LogScan scan = scanProgramLog(ctx, sw, *reader, ctx.line);
  applyProgramLog(ctx, sw, scan);
  result.readError = scan.readError;
  return result;
}

}  // namespace mibo
