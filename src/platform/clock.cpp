// Today's date and the time of day from the host's local time.
#include "platform/clock.h"

#include <time.h>

#include <cerrno>
#include <cstdio>

namespace mibo {

namespace {

// The host's local time now; a zeroed time when the C library cannot give it.
struct tm localNow() {
  struct tm parts {};
  const time_t now = ::time(nullptr);
  if (now == static_cast<time_t>(-1) || ::localtime_r(&now, &parts) == nullptr) return {};
  return parts;
}

// Days in a month of the real calendar (leap years included).
int daysInMonth(int year, int month) {
  static constexpr int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (month == 2) {
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return leap ? 29 : 28;
  }
  return kDays[month - 1];
}

}  // namespace

CivilDate SystemClock::today() {
  if (fixedToday_) return *fixedToday_;
  const struct tm parts = localNow();
  return CivilDate{parts.tm_year + 1900, parts.tm_mon + 1, parts.tm_mday};
}

std::string SystemClock::timeOfDay() {
  const struct tm parts = localNow();
  char text[16];
  std::snprintf(text, sizeof text, "%02d:%02d:%02d", parts.tm_hour % 100, parts.tm_min % 100,
                parts.tm_sec % 100);
  return text;
}

void SystemClock::sleepMilliseconds(int ms) {
  if (ms <= 0) return;
  struct timespec left {};
  left.tv_sec = ms / 1000;
  left.tv_nsec = static_cast<long>(ms % 1000) * 1000000L;
  // Sleep on through signals that interrupt it.
  while (::nanosleep(&left, &left) != 0 && errno == EINTR) {
  }
}

std::optional<CivilDate> parseIsoDate(const std::string& text) {
  if (text.size() != 10 || text[4] != '-' || text[7] != '-') return std::nullopt;
  const auto number = [&text](std::size_t from, std::size_t count) {
    int value = 0;
    for (std::size_t i = from; i < from + count; ++i) {
      if (text[i] < '0' || text[i] > '9') return -1;
      value = value * 10 + (text[i] - '0');
    }
    return value;
  };
  const int year = number(0, 4);
  const int month = number(5, 2);
  const int day = number(8, 2);
  if (year < 1 || month < 1 || month > 12 || day < 1) return std::nullopt;
  if (day > daysInMonth(year, month)) return std::nullopt;
  return CivilDate{year, month, day};
}

}  // namespace mibo
