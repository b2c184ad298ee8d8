// From a loaded period to the report: the figures of the basic-data window, the
// detailed telephone charge, the lists and each net's detail, and the daily tables the
// graphs draw, with names in UTF-8 and full years on the dates.
#include "report/gather.h"

#include <algorithm>
#include <filesystem>

#include "charges/charges.h"
#include "charges/figures.h"
#include "report/file_scan.h"
#include "report/text.h"

namespace mibo {

namespace {

// Floor division and remainder, for years before year 0.
long floorDiv(long a, long b) {
  return a / b - ((a % b != 0 && (a < 0) != (b < 0)) ? 1 : 0);
}

// The full year of a two-digit one: the year ending in those digits nearest to the year
// the period was expected in.
int fullYear(int twoDigits, long expectedYear) {
  long year = floorDiv(expectedYear, 100) * 100 + twoDigits;
  if (year - expectedYear > 50) year -= 100;
  if (expectedYear - year > 50) year += 100;
  return static_cast<int>(year);
}

// The length of a month as the program counts real dates (two-digit leap years).
int monthLength(int year2, int month) {
  return month == 2 && isLeapYear2(year2) ? 29 : daysInMonth(month);
}

// Dates of the report: full years from the year today's period lies `offset` months
// before.
class Dates {
 public:
  Dates(const CivilDate& today, int offset)
      : expected_(floorDiv(static_cast<long>(today.year) * 12 + today.month - 1 + offset, 12)) {}
  ReportDate date(int year2, int month, int day) const {
    return {fullYear(year2, expected_), month, day};
  }

 private:
  long expected_;
};

// The real dates a period holds, as the loading tests them, with their day index; the
// first date of each index carries it (in a leap year a period from late February counts
// 29 February and 1 March as one day, which the later date then leaves empty).
struct PeriodDate {
  int year2;
  int month;
  int day;
  int index;  // -1 when the day has no place of its own in the daily tables
};

std::vector<PeriodDate> periodDates(const Calendar& calendar, int slot) {
  const AggregationPeriod& period = calendar.periodTable[0][static_cast<std::size_t>(slot)];
  std::vector<PeriodDate> dates;
  std::vector<bool> used(kDaySlots, false);
  int year = period.startYear;
  int month = period.startMonth;
  // From the start month's first day through the end month's last: a period spans at
  // most these two months.
  for (int step = 0; step < 2 && month >= 1 && month <= 12; ++step) {
    for (int day = 1; day <= monthLength(year, month); ++day) {
      if (!isInPeriod(calendar, year, month, day, 0, slot)) continue;
      int index = dayIndexInPeriod(calendar, month, day, 0, slot);
      if (index < 0 || index >= kDaySlots || used[static_cast<std::size_t>(index)]) {
        index = -1;
      } else {
        used[static_cast<std::size_t>(index)] = true;
      }
      dates.push_back({year, month, day, index});
    }
    if (month == period.endMonth && year == period.endYear) break;
    if (++month > 12) {
      month = 1;
      year = (year + 1) % 100;
    }
  }
  return dates;
}

ReportPeriod reportPeriod(const Calendar& calendar, int slot, int offset, const Dates& dates) {
  const AggregationPeriod& p = calendar.periodTable[0][static_cast<std::size_t>(slot)];
  ReportPeriod out;
  const std::vector<PeriodDate> held = periodDates(calendar, slot);
  if (!held.empty()) {
    out.start = dates.date(held.front().year2, held.front().month, held.front().day);
    out.end = dates.date(held.back().year2, held.back().month, held.back().day);
  } else {
    out.start = dates.date(p.startYear, p.startMonth, p.startDay);
    out.end = dates.date(p.endYear, p.endMonth, p.endDay);
  }
  const PeriodDays days = CountPeriodDays(calendar, p, offset);
  out.periodDays = days.periodDays;
  out.elapsedDays = days.elapsedDays;
  return out;
}

// The day indices a graph draws for the shown period: up to today in the current one.
int lastShownIndex(const Calendar& calendar, int slot, int offset) {
  if (offset != 0) return kDaySlots - 1;
  const PeriodDays days =
      CountPeriodDays(calendar, calendar.periodTable[0][static_cast<std::size_t>(slot)], offset);
  return days.elapsedDays - 1;
}

TelephoneReport telephone(const Context& ctx, int offset) {
  const PeriodValues values = periodValues(ctx.totals);
  const ForecastFigures f = forecastFigures(ctx.config.settings, ctx.calendar, ctx.totals, offset);
  const TelephoneDetailFigures d =
      telephoneDetailFigures(ctx.config.settings, ctx.calendar, ctx.totals, offset);
  TelephoneReport t;
  t.total = values.total;
  if (offset == 0) t.forecast = f.forecast;
  t.previousTotal = f.previousTotal;
  t.ratioToPrevious = f.ratioToPrevious;
  t.target = ctx.config.settings.feeTarget;
  t.ratioToTarget = f.ratioToTarget;
  t.connectionSeconds = values.seconds;
  t.nightShare = values.nightShare;
  t.lateNightShare = values.lateNightShare;
  t.perDay = d.perDay;
  t.teleJaws = d.teleJaws;
  if (offset == 0) t.teleJawsForecast = d.teleJawsForecast;
  if (d.course != 0) {
    t.course = d.course;
    t.courseIncluded = d.courseIncluded;
    t.coursePrice = d.coursePrice;
  }
  t.baseFee = d.baseFee;
  t.dialCharge = d.dialCharge;
  t.subtotal = d.subtotal;
  t.tax = d.tax;
  t.totalWithTax = d.total;
  t.allLogs = d.allLogs;
  return t;
}

NetReport net(const Context& ctx, int n, int offset, const Dates& dates) {
  const auto ni = static_cast<std::size_t>(n);
  const NetEntry& entry = ctx.config.netTable[ni];
  const NetDetailFigures d = netDetailFigures(ctx.config, ctx.calendar, ctx.totals, n, offset);
  NetReport r;
  r.number = n + 1;
  r.title = shownText(entry.title);
  r.period = reportPeriod(ctx.calendar, n + 1, offset, dates);
  r.fee = d.fee;
  r.listAmountWithTax = netListAmount(ctx.totals, n, true);
  r.feeMin = entry.feeMin;
  r.minuteTiers = d.minuteTiers;
  if (offset == 0 && !d.minuteTiers) r.forecast = d.forecast;
  if (offset == 0 && d.minuteTiers) r.minutesForecast = d.minutesForecast;
  r.ratioToPrevious = d.ratioToPrevious;
  r.target = entry.target;
  r.ratioToTarget = d.ratioToTarget;
  r.minutes = d.minutes;
  r.minutesPerDay = d.minutesPerDay;
  r.extraInfoFee = d.extraInfoFee;
  r.specialDiscount = d.specialDiscount;
  r.tax = d.tax;
  r.totalPayable = d.totalPayable;
  const int last = lastShownIndex(ctx.calendar, n + 1, offset);
  for (const PeriodDate& day : periodDates(ctx.calendar, n + 1)) {
    NetDayReport out{dates.date(day.year2, day.month, day.day), std::nullopt, std::nullopt};
    if (day.index >= 0 && day.index <= last) {
      const auto di = static_cast<std::size_t>(day.index);
      out.fee = ctx.totals.netDayFee[0][di][ni];
      out.minutes = ctx.totals.netDayMinutes[0][di][ni];
    }
    r.days.push_back(out);
  }
  return r;
}

LogWarning logWarning(const Context& ctx, int sw, LogProblem problem, std::string reason) {
  const SoftwareEntry& entry = ctx.config.softwareTable[static_cast<std::size_t>(sw)];
  return {sw + 1, shownText(entry.name), printableUtf8(fullPath(entry.logPath)), problem,
          std::move(reason)};
}

}  // namespace

std::vector<LogWarning> unopenedLogs(const Context& ctx) {
  std::vector<LogWarning> warnings;
  const int programs = std::clamp(ctx.config.softwareCount, 0, kMaxPrograms);
  for (int sw = 0; sw < programs; ++sw) {
    // Opened as the loading opens it, so that the files of tests count too.
    if (openProgramLogFile(ctx, sw) != nullptr) continue;
    const std::string& path = ctx.config.softwareTable[static_cast<std::size_t>(sw)].logPath;
    std::error_code ec;
    const bool exists = !path.empty() && std::filesystem::exists(path, ec);
    if (!exists) {
      warnings.push_back(logWarning(ctx, sw, LogProblem::Missing, ""));
    } else {
      std::string why = whyNotOpened(path);
      // "unreadable (Permission denied)": the warning says it cannot be opened already.
      if (why.rfind("unreadable (", 0) == 0 && why.back() == ')') {
        why = why.substr(12, why.size() - 13);
      }
      warnings.push_back(logWarning(ctx, sw, LogProblem::Unreadable, why));
    }
  }
  return warnings;
}

LogWarning readErrorWarning(const Context& ctx, int sw) {
  return logWarning(ctx, sw, LogProblem::ReadError, "");
}

GatheredReport gatherPeriodReport(Context& ctx, int offset) {
  offset = std::clamp(offset, kFurthestBack, 0);
  // As the screen does at start and on ROLL DOWN, without drawing anything.
  readToday(ctx);
  for (int step = 0; step > offset; --step) stepShownPeriod(ctx, -1);
  return gatherShownPeriod(ctx, offset, unopenedLogs(ctx));
}

GatheredReport gatherShownPeriod(Context& ctx, int offset, std::vector<LogWarning> unopened) {
  computeNetPeriods(ctx, offset);
  const PeriodLoad load = loadPeriod(ctx);
  return gatherLoadedPeriod(ctx, offset, std::move(unopened), load);
}

GatheredReport gatherLoadedPeriod(const Context& ctx, int offset, std::vector<LogWarning> unopened,
                                  const PeriodLoad& load) {
  GatheredReport gathered;
  PeriodReport& r = gathered.report;
  r.offset = offset;
  r.warnings = std::move(unopened);
  gathered.readErrors = load.logReadErrors + (load.adjustmentReadError ? 1 : 0);
  for (int sw = 0; sw < kMaxPrograms; ++sw) {
    if (load.logReadError[static_cast<std::size_t>(sw)]) {
      r.warnings.push_back(readErrorWarning(ctx, sw));
    }
  }

  const Dates dates(ctx.clock->today(), offset);
  r.period = reportPeriod(ctx.calendar, 0, offset, dates);
  r.telephone = telephone(ctx, offset);

  const int programs = std::clamp(ctx.config.softwareCount, 0, kMaxPrograms);
  for (int sw = 0; sw < programs; ++sw) {
    const auto si = static_cast<std::size_t>(sw);
    r.programs.push_back({shownText(ctx.config.softwareTable[si].name),
                          ctx.totals.softwareCharge[0][si], ctx.totals.softwareSeconds[0][si]});
  }

  const CallNameTable& names = ctx.totals.callNames;
  for (const RankedCallName& entry : rankCallNames(names, kBestTen)) {
    r.destinations.push_back({shownText(std::string(entry.name)), entry.charge});
  }

  const int nets = std::clamp(ctx.config.netCount, 0, kMaxNets);
  for (int n = 0; n < nets; ++n) {
    if (ctx.totals.netMerged[static_cast<std::size_t>(n)] != 0) continue;
    r.nets.push_back(net(ctx, n, offset, dates));
  }

  r.totalPayable = r.telephone.totalWithTax;
  for (const NetReport& n : r.nets) r.totalPayable += n.totalPayable;

  const int last = lastShownIndex(ctx.calendar, 0, offset);
  for (const PeriodDate& day : periodDates(ctx.calendar, 0)) {
    DayReport out{dates.date(day.year2, day.month, day.day), std::nullopt, std::nullopt};
    if (day.index >= 0 && day.index <= last) {
      const auto di = static_cast<std::size_t>(day.index);
      out.charge = ctx.totals.dayCharge[di][0];
      out.seconds = ctx.totals.daySeconds[di][0];
    }
    r.days.push_back(out);
  }
  return gathered;
}

}  // namespace mibo
