// The communication-log reader: reads a program's log, takes most lines' fields straight
// from the reader's buffer and passes over the calls outside every period, reads the
// rest carefully, and hands the calls that can count to the aggregation.
#include <algorithm>
#include <array>
#include <cstring>

#include "charges/charges.h"
#include "charges/charges_internal.h"
#include "charges/log_line.h"
#include "config/config.h"

namespace mibo {

using detail::checkedLogDate;
using detail::finishCallRecord;
using detail::kMonthNames;
using detail::parseCharge;
using detail::parseLogTimes;

namespace {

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
    return ((unsigned{months_[static_cast<std::size_t>(year)]} >> month) & 1U) != 0;
  }
  // False only when no period of the loading holds the date, nor (with `dayBefore`) the
  // day before it in the same month.
  bool mayCount(int year, int month, int day, bool dayBefore) const {
    if (everything_) return true;
    if (!known(year, month)) return false;
    const auto y = static_cast<std::size_t>(year);
    const auto m = static_cast<std::size_t>(month);
    // Most lines fail on the month alone.
    if (((unsigned{months_[y]} >> m) & 1U) == 0) return false;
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

LogScan scanProgramLog(const Context& ctx, int sw, DosLineReader& reader, LineBuffer& line) {
  LogScan scan;
  if (sw < 0 || sw >= kMaxPrograms) return scan;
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
      if (checkedLogDate(line, entry, call) != LogLineFault::None) return;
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
  if (sw < 0 || sw >= kMaxPrograms) return;
  const SoftwareEntry& entry = ctx.config.softwareTable[static_cast<std::size_t>(sw)];
  const NetNameFilter names = makeNetNameFilter(ctx, entry.keyLength);
  for (const CallRecord& call : scan.calls) accumulateCall(ctx, sw, call, &names);
  detail::addTo(ctx.totals.logGrandTotal, scan.outside);
}

std::unique_ptr<DosLineReader> openProgramLog(const Context& ctx, int sw) {
  if (sw < 0 || sw >= kMaxPrograms) return nullptr;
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
