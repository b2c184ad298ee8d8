// The careful reading of one log line by its program's column layout: every field read
// with its checks, character by character. The log reader's fast path reads most lines
// without it and falls back on it for the rest.
#include "charges/log_line.h"

#include <algorithm>
#include <array>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "charges/charges.h"
#include "charges/charges_internal.h"
#include "config/config.h"

namespace mibo {

using detail::byteAt;

namespace {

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

// The highest position i (1 to 34) of the name window at which a blank follows a
// character that is no blank, where the last blank-separated word is cut off; 0 for none.
int lastWordEnd(const std::array<unsigned char, kNameWindow>& window) {
  for (int i = kNameWindow - 1; i > 32; --i) {
    if (window[static_cast<std::size_t>(i)] == ' ' &&
        window[static_cast<std::size_t>(i - 1)] != ' ') {
      return i;
    }
  }
#if defined(__SSE2__)
  // Positions 1 to 32, sixteen at a time from the top.
  const __m128i blank = _mm_set1_epi8(' ');
  for (int from = 17; from >= 1; from -= 16) {
    const __m128i here = _mm_loadu_si128(reinterpret_cast<const __m128i*>(window.data() + from));
    const __m128i before =
        _mm_loadu_si128(reinterpret_cast<const __m128i*>(window.data() + from - 1));
    const int mask = _mm_movemask_epi8(
        _mm_andnot_si128(_mm_cmpeq_epi8(before, blank), _mm_cmpeq_epi8(here, blank)));
    if (mask != 0) return from + 31 - __builtin_clz(static_cast<unsigned>(mask));
  }
  return 0;
#else
  for (int i = 32; i >= 1; --i) {
    if (window[static_cast<std::size_t>(i)] == ' ' &&
        window[static_cast<std::size_t>(i - 1)] != ' ') {
      return i;
    }
  }
  return 0;
#endif
}

}  // namespace

namespace detail {

LogLineFault checkedLogDate(const LineBuffer& line, const SoftwareEntry& entry, CallRecord& call) {
  const int timeColumn = entry.timeColumn;
  if (byteAt(line, timeColumn + 2) != ':' || byteAt(line, timeColumn + 5) != ':') {
    return LogLineFault::NoTime;
  }
  const int dateColumn = entry.dateColumn;
  if (entry.monthNameColumn == 0) {
    const unsigned char first = byteAt(line, dateColumn + 2);
    const unsigned char second = byteAt(line, dateColumn + 5);
    bool separated = false;
    for (char sep : entry.dateSeparators) {
      const auto s = static_cast<unsigned char>(sep);
      if (s != 0 && first == s && second == s) {
        separated = true;
        break;
      }
    }
    if (!separated) return LogLineFault::NoDate;
  }

  call.year = static_cast<std::int16_t>(twoDigits(line, dateColumn));
  if (entry.monthNameColumn == 0) {
    call.month = static_cast<std::int16_t>(twoDigits(line, dateColumn + 3));
    call.day = static_cast<std::int16_t>(twoDigits(line, dateColumn + 6));
  } else {
    const int nameColumn = entry.monthNameColumn - 1;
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

std::int32_t parseCharge(const LineBuffer& line, const SoftwareEntry& entry) {
  std::int32_t charge = 0;
  for (int i = 0; i < kChargeWidth; ++i) {
    const unsigned char c = byteAt(line, entry.chargeColumn + i);
    if (c >= '0' && c <= '9') charge = charge * 10 + (c - '0');
  }
  return charge;
}

void placeCall(const SoftwareEntry& entry, CallRecord& call, std::int32_t duration,
               std::int32_t time) {
  std::int32_t start = time;
  if (entry.timeIsEnd == 1) {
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
        day = lastDayOf(year, month);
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

void parseLogTimes(const LineBuffer& line, const SoftwareEntry& entry, CallRecord& call) {
  placeCall(entry, call, secondsAt(line, entry.durationColumn), secondsAt(line, entry.timeColumn));
}

void finishCallRecord(const char* text, std::size_t lineLength, bool lineEnd,
                      const SoftwareEntry& entry, CallRecord& call, bool dayNumber) {
  std::array<unsigned char, kNameWindow> window{};
  const int column = entry.destinationColumn;
  // Past the end of the line the window holds zeros.
  if (column >= 0) {
    const auto from = static_cast<std::size_t>(column);
    if (from < lineLength) {
      const std::size_t n = std::min<std::size_t>(kNameWindow, lineLength - from);
      std::memcpy(window.data(), text + from, n);
      if (lineEnd && n < kNameWindow) window[n] = '\n';
    } else if (from == lineLength && lineEnd) {
      window[0] = '\n';
    }
  } else {
    for (int i = 0; i < kNameWindow; ++i) {
      const int at = column + i;
      if (at < 0) continue;
      const auto u = static_cast<std::size_t>(at);
      window[static_cast<std::size_t>(i)] =
          u < lineLength ? static_cast<unsigned char>(text[u])
                         : static_cast<unsigned char>(u == lineLength && lineEnd ? '\n' : 0);
    }
  }

  std::array<char, kNameWindow> name{};
  std::size_t length = 0;
  if (entry.destinationTrim != 0) {
    const int shift = entry.monthNameColumn != 0 && call.charge >= 10000 ? 1 : 0;
    const int end = lastWordEnd(window);
    for (int k = shift; k < end;) {
      const unsigned char c = window[static_cast<std::size_t>(k)];
      if ((c == '[' || c == ']') && k + 1 < end && window[static_cast<std::size_t>(k + 1)] == c) {
        k += 2;  // a doubled bracket stands for one
      } else {
        ++k;
      }
      name[length++] = static_cast<char>(c);
    }
  } else if (const void* lf = std::memchr(window.data() + 1, '\n', kNameWindow - 1);
             lf != nullptr) {
    // The line end, looked for from the window's 2nd character on: a line holds one.
    length = static_cast<std::size_t>(static_cast<const unsigned char*>(lf) - window.data());
    std::memcpy(name.data(), window.data(), length);
  }
  // The name is text: a stray zero byte in the log ends it.
  if (const void* zero = std::memchr(name.data(), 0, length); zero != nullptr) {
    length = static_cast<std::size_t>(static_cast<const char*>(zero) - name.data());
  }
  call.destinationName.assign(name.data(), length);
  if (dayNumber) call.dayNumber = computeDayNumber(call.year, call.month, call.day);
}

void finishCallRecord(const LineBuffer& line, const SoftwareEntry& entry, CallRecord& call,
                      bool dayNumber) {
  const std::size_t length = std::min(line.length, LineBuffer::kCapacity);
  const bool lineEnd = length > 0 && line.text[length - 1] == '\n';
  finishCallRecord(line.text, lineEnd ? length - 1 : length, lineEnd, entry, call, dayNumber);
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
