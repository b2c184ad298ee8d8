// Builders the charge tests share: contexts with a fixed today, program layouts and nets
// filled in directly, and call records.
#pragma once

#include <memory>
#include <string>

#include "charges/charges.h"
#include "state/context.h"
#include "support/test_support.h"

namespace mibo::test {

// A context whose clock reads the given date; the main closing day gives the first day.
struct ChargesContext {
  explicit ChargesContext(CivilDate today, int periodStartDay = 21)
      : clock(today), ctx(std::make_unique<Context>()) {
    ctx->clock = &clock;
    ctx->config.settings.periodStartDay = static_cast<std::int16_t>(periodStartDay);
    ctx->config.settings.wordColor = 7;
  }
  Context& operator*() { return *ctx; }
  Context* operator->() { return ctx.get(); }
  FakeClock clock;
  std::unique_ptr<Context> ctx;
};

// A layout with 1-based columns as the configuration file writes them.
inline SoftwareEntry layout(int date, int time, int duration, int charge, int destination, int trim,
                            int timeIsEnd, int keyLength, int monthName,
                            const std::string& separators = "/-") {
  SoftwareEntry sw;
  sw.name = "TERM";
  sw.dateColumn = static_cast<std::int16_t>(date - 1);
  sw.timeColumn = static_cast<std::int16_t>(time - 1);
  sw.durationColumn = static_cast<std::int16_t>(duration - 1);
  sw.chargeColumn = static_cast<std::int16_t>(charge - 1);
  sw.destinationColumn = static_cast<std::int16_t>(destination - 1);
  sw.destinationTrim = static_cast<std::int16_t>(trim);
  sw.timeIsEnd = static_cast<std::int16_t>(timeIsEnd);
  sw.keyLength = static_cast<std::int16_t>(keyLength);
  sw.monthNameColumn = static_cast<std::int16_t>(monthName);
  if (monthName == 0) {
    for (std::size_t i = 0; i < separators.size() && i < 5; ++i) {
      sw.dateSeparators[i] = separators[i];
    }
  }
  return sw;
}

inline FeeRule rule(int amount, int unitMinutes, int low = -1, int high = -1) {
  return FeeRule{static_cast<std::int16_t>(amount), static_cast<std::int16_t>(unitMinutes),
                 static_cast<std::int16_t>(low), static_cast<std::int16_t>(high)};
}

// A net with one name and the default rule of amount yen per unit minutes.
inline NetEntry net(const std::string& title, const std::string& name, int amount = 10,
                    int unitMinutes = 1) {
  NetEntry n;
  n.title = title;
  n.names[0] = name;
  n.rules[0] = rule(amount, unitMinutes);
  n.ruleCount = 1;
  return n;
}

inline CallRecord call(int year, int month, int day, int startSeconds, int durationSeconds,
                       int charge, const std::string& name = "") {
  CallRecord c;
  c.year = static_cast<std::int16_t>(year);
  c.month = static_cast<std::int16_t>(month);
  c.day = static_cast<std::int16_t>(day);
  c.startSeconds = startSeconds;
  c.durationSeconds = durationSeconds;
  c.charge = charge;
  c.destinationName = name;
  c.dayNumber = computeDayNumber(year, month, day);
  return c;
}

constexpr int hms(int h, int m, int s = 0) {
  return h * 3600 + m * 60 + s;
}

}  // namespace mibo::test
