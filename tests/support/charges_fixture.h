// Builders the charge tests share: contexts with a fixed today, program layouts and nets
// filled in directly, call records, and the destination table as a list.
#pragma once

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "charges/charges.h"
#include "charges/loading.h"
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

// A period loading the plain way, the reference for the loading: every log opened as the
// loading opens it and read from its start, every line parsed whole and its call added at
// once, in the programs' order (a read error ends a log, its lines before counting).
inline PeriodLoad loadPlainly(Context& ctx) {
  PeriodLoad load;
  startLoading(ctx);
  const int programs = std::clamp(ctx.config.softwareCount, 0, kMaxPrograms);
  for (int sw = 0; sw < programs; ++sw) {
    const SoftwareEntry& entry = ctx.config.softwareTable[static_cast<std::size_t>(sw)];
    if (const auto file = openProgramLogFile(ctx, sw)) {
      DosLineReader reader(std::make_unique<RangeSource>(*file, 0));
      LineBuffer line;
      CallRecord call;
      while (reader.next(line)) {
        if (parseLogLine(entry, line, call)) accumulateCall(ctx, sw, call);
      }
      if (reader.readError()) {
        ++load.logReadErrors;
        load.logReadError[static_cast<std::size_t>(sw)] = true;
      }
    }
    finishProgram(ctx.totals, sw);
  }
  finishLoading(ctx, load);
  return load;
}

// The destination table's entries in the order first met: name (empty for an entry cut
// to nothing) and charge.
inline std::vector<std::pair<std::string, std::int32_t>> tableEntries(const CallNameTable& t) {
  std::vector<std::pair<std::string, std::int32_t>> out;
  std::size_t fixed = 0;
  for (std::uint32_t e = 0; e <= t.entries.size(); ++e) {
    for (; fixed < t.fixed.size() && t.fixed[fixed].before <= e; ++fixed) {
      out.emplace_back("", t.fixed[fixed].charge);
    }
    if (e < t.entries.size()) {
      out.emplace_back(std::string(t.entries.name(e)), t.entries.value(e));
    }
  }
  return out;
}

}  // namespace mibo::test
