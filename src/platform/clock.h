// Today's date and the time of day, with a fixed date for the whole run when asked.
#pragma once

#include <optional>
#include <string>

namespace mibo {

struct CivilDate {
  int year = 0;  // four digits
  int month = 0;
  int day = 0;
};

class Clock {
 public:
  virtual ~Clock() = default;
  virtual CivilDate today() = 0;
  // The time of day as "hh:mm:ss".
  virtual std::string timeOfDay() = 0;
  // Lets time pass without spinning the CPU.
  virtual void sleepMilliseconds(int ms) = 0;
};

// Local time of the host; a fixed date (from --today) replaces today's date only.
class SystemClock : public Clock {
 public:
  explicit SystemClock(std::optional<CivilDate> fixedToday = std::nullopt)
      : fixedToday_(fixedToday) {}
  CivilDate today() override;
  std::string timeOfDay() override;
  void sleepMilliseconds(int ms) override;

 private:
  std::optional<CivilDate> fixedToday_;
};

// Parses YYYY-MM-DD into a valid calendar date.
std::optional<CivilDate> parseIsoDate(const std::string& text);

}  // namespace mibo
