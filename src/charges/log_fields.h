// The fields of a log line read straight from where the reader holds it, for most lines,
// and which dates some period of a loading holds: the cheap work every line of every log
// passes, shared by the indexing and the adding up of a log's parts.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>

#include "charges/charges_internal.h"
#include "charges/log_index.h"
#include "charges/log_line.h"
#include "state/context.h"

namespace mibo::detail {

// The form checks, the date and the charge of lines long enough to hold every column they
// read, taken straight from the buffer: the same results as the general reading, without
// its checks per character, for the many lines that lie outside every period.
class QuickFields {
 public:
  explicit QuickFields(const SoftwareEntry& entry)
      : timeColumn_(entry.timeColumn),
        dateColumn_(entry.dateColumn),
        chargeColumn_(entry.chargeColumn),
        nameColumn_(entry.monthNameColumn - 1),
        dayColumn_(entry.monthNameColumn != 0 ? entry.monthNameColumn + 3 : entry.dateColumn + 6),
        monthName_(entry.monthNameColumn != 0) {
    int reach = std::max({timeColumn_ + 6, dateColumn_ + 2, chargeColumn_ + kChargeWidth});
    reach = std::max(reach, monthName_ ? nameColumn_ + 6 : dateColumn_ + 8);
    reach_ = static_cast<std::size_t>(reach);
    usable_ = timeColumn_ >= 0 && dateColumn_ >= 0 && chargeColumn_ >= 0 &&
              (!monthName_ || nameColumn_ >= 0);
    for (char sep : entry.dateSeparators) {
      if (sep != 0) separator_[static_cast<unsigned char>(sep)] = true;
    }
  }

  // 1: read into call (year, month and charge; the day comes from day()); 0: the line is
  // rejected; -1: not a line for the quick reading. t holds `length` bytes of the line.
  // Inline: every line of every log passes here.
  template <class Fields>
  __attribute__((always_inline)) int read(const unsigned char* t, std::size_t length,
                                          Fields& call) const {
    if (!usable_ || length < reach_) return -1;
    if (t[timeColumn_ + 2] != ':' || t[timeColumn_ + 5] != ':') return 0;
    if (!monthName_) {
      const unsigned char sep = t[dateColumn_ + 2];
      if (sep != t[dateColumn_ + 5] || !separator_[sep]) return 0;
      call.month = static_cast<std::int16_t>(twoCharNumber(t + dateColumn_ + 3));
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
    call.year = static_cast<std::int16_t>(twoCharNumber(t + dateColumn_));
    call.charge = chargeAt(t + chargeColumn_);
    return 1;
  }

  // What read() found of a numeric date: the six bytes from the year to the second
  // separator, whether they are separated as the layout wants, the year and month, and
  // their month key.
  struct DateSeen {
    std::uint64_t bytes = ~std::uint64_t{0};
    bool separated = false;
    std::int16_t year = 0;
    std::int16_t month = 0;
    int key = -1;
  };
  // read() for the indexing, which needs the month key and the charge: a line whose date
  // is written as the one before (lines of one day follow each other) has only its time
  // colons and its charge read.
  template <class Fields>
  __attribute__((always_inline)) int readKeyed(const unsigned char* t, std::size_t length,
                                               Fields& call, DateSeen& seen) const {
    if (monthName_ || !usable_ || length < reach_) {
      const int quick = read(t, length, call);
      if (quick > 0) call.key = monthKey(call.year, call.month);
      return quick;
    }
    if (t[timeColumn_ + 2] != ':' || t[timeColumn_ + 5] != ':') return 0;
    // Put together in a register: six bytes copied into a wider variable were stored and
    // loaded again, a stall on every line of every log.
    std::uint32_t head = 0;
    std::uint16_t tail = 0;
    std::memcpy(&head, t + dateColumn_, 4);
    std::memcpy(&tail, t + dateColumn_ + 4, 2);
    const std::uint64_t bytes = head | (std::uint64_t{tail} << 32);
    if (bytes != seen.bytes) {
      seen.bytes = bytes;
      const unsigned char sep = t[dateColumn_ + 2];
      seen.separated = sep == t[dateColumn_ + 5] && separator_[sep];
      seen.month = static_cast<std::int16_t>(twoCharNumber(t + dateColumn_ + 3));
      seen.year = static_cast<std::int16_t>(twoCharNumber(t + dateColumn_));
      seen.key = monthKey(seen.year, seen.month);
    }
    if (!seen.separated) return 0;
    call.year = seen.year;
    call.month = seen.month;
    call.key = seen.key;
    call.charge = chargeAt(t + chargeColumn_);
    return 1;
  }

  // The decimal digits of the six charge places, every other character dropped: six
  // fixed places, unrolled and without a branch, as blanks and commas among the digits
  // would defeat prediction, and every line of every log passes here.
  static std::int32_t chargeAt(const unsigned char* c) {
    const auto place = [](std::int32_t value, unsigned char ch) {
      const unsigned digit = static_cast<unsigned>(ch) - '0';
      return digit <= 9 ? value * 10 + static_cast<std::int32_t>(digit) : value;
    };
    return place(place(place(place(place(place(0, c[0]), c[1]), c[2]), c[3]), c[4]), c[5]);
  }

  // The day of a line that read() accepted.
  std::int16_t day(const unsigned char* t) const {
    return static_cast<std::int16_t>(twoCharNumber(t + dayColumn_));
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

// Which dates some period of the loadings holds, so the many lines of a long log that lie
// outside all of them cost only the cheap field reads. A period holds the days from its
// start day on in its start month and those up to its end day in its end month; per
// month, the lowest such start day and the highest such end day tell the same.
class PeriodFilter {
 public:
  // Passing everything lets every line through.
  PeriodFilter(const Context& ctx, std::span<const Calendar> calendars, bool everything)
      : everything_(everything) {
    if (everything_) return;
    for (auto& year : fromDay_) year.fill(kNever);
    for (auto& year : toDay_) year.fill(-kNever);
    const int nets = std::min(ctx.config.netCount, kMaxNets);
    for (const Calendar& calendar : calendars) {
      for (const auto& row : calendar.periodTable) {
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
  static bool known(int year, int month) { return monthKey(year, month) >= 0; }
  std::array<std::uint16_t, kKeyYears> months_{};  // a bit for each month some period touches
  std::array<std::array<int, kKeyMonths>, kKeyYears> fromDay_{};
  std::array<std::array<int, kKeyMonths>, kKeyYears> toDay_{};
  bool everything_ = false;
};

}  // namespace mibo::detail
