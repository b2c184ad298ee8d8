// The careful reading of one log line by its program's column layout: every field read
// with its checks, character by character. The log reader's fast path reads most lines
// without it and falls back on it for the rest.
#include "charges/log_line.h"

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

}  // namespace

namespace detail {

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

std::int32_t parseCharge(const LineBuffer& line, const SoftwareEntry& sw) {
  std::int32_t charge = 0;
  for (int i = 0; i < 6; ++i) {
    const unsigned char c = byteAt(line, sw.chargeColumn + i);
    if (c >= '0' && c <= '9') charge = charge * 10 + (c - '0');
  }
  return charge;
}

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

}  // namespace detail

bool parseLogLine(const SoftwareEntry& entry, const LineBuffer& line, CallRecord& record,
                  LogLineFault* fault) {
  const LogLineFault found = detail::checkedLogDate(line, entry, record);
  if (fault != nullptr) *fault = found;
  if (found != LogLineFault::None) return false;
  record.charge = detail::parseCharge(line, entry);
  detail::parseLogTimes(line, entry, record);
  detail::finishCallRecord(line, entry, record);
  return true;
}

}  // namespace mibo
