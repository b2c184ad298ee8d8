// The arithmetic behind the basic-data window, the detailed telephone charge, the net
// detail and the lists, shared by the screens and the printed report.
#include "charges/figures.h"

#include <algorithm>
#include <array>
#include <limits>
#include <utility>

#include "platform/saturate.h"

namespace mibo {

namespace {

// One course of the plan: flat price, included amount, upper bound, price at the bound.
struct TeleJawsCourse {
  std::int32_t flatPrice;
  std::int32_t included;
  // Charges above the included amount and up to this bound are priced at 85 percent, and those
  // past it in full.
  std::int32_t upperBound;
  std::int32_t priceAtBound;
  // When false, the 85 percent rate has no end, and upperBound and priceAtBound are not read.
  bool bounded;
};

// Each bounded row must agree with itself and with the next: 1750 + (3000 - 2000) * 85 / 100 gives
// the 2600 at the bound, which is also the next course's flat price, just as 3000 is its included
// amount.
constexpr std::array<TeleJawsCourse, 4> kCourses = {{
    {1750, 2000, 3000, 2600, true},
    {2600, 3000, 5000, 4300, true},
    {4300, 5000, 8000, 6850, true},
    {6850, 8000, 0, 0, false},
}};

// Price of the plan part j under a course.
std::int32_t coursePrice(const TeleJawsCourse& course, std::int32_t j) {
  // The flat price is due even when the plan part is zero.
  if (j <= course.included) return course.flatPrice;
  if (!course.bounded || j <= course.upperBound) {
    // For the first course, j = 2500 gives 1750 + 500 * 85 / 100 = 2175; the cast comes first so
    // that the product is formed in 64 bits.
    return clamp32(course.flatPrice + (static_cast<std::int64_t>(j) - course.included) * 85 / 100);
  }
  // Beyond the bound every further unit counts in full: j = 3500 under the first course gives 2600
  // + 500 = 3100.
  return clamp32(static_cast<std::int64_t>(course.priceAtBound) + j - course.upperBound);
}

// What is paid to a net: its fee with the extra information fee added and the special
// discount taken off, never below 0, and 3 % tax on that.
std::int64_t payableWithTax(std::int64_t fee, std::int64_t extraInfoFee,
                            std::int64_t specialDiscount) {
  const std::int64_t taxable = std::max<std::int64_t>(fee + extraInfoFee - specialDiscount, 0);
  return taxable + consumptionTax(taxable);
}

// Elapsed days as a divisor: never below one, whatever the calendar left.
std::int64_t elapsedDivisor(const PeriodDays& days) {
  return std::max<std::int64_t>(days.elapsedDays, 1);
}

}  // namespace

// The share of value in base in thousandths, cut toward zero: 1 of 3 gives 333. A base of zero
// gives 0 instead of a division by zero.
std::int32_t ratioTenths(std::int64_t value, std::int64_t base) {
  if (base == 0) return 0;
  // Limit the value first so that the product cannot overflow 64 bits.
  constexpr std::int64_t kLimit = std::numeric_limits<std::int64_t>::max() / 1000;
  value = std::clamp(value, -kLimit, kLimit);
  return clamp32(value * 1000 / base);
}

std::int64_t forecastOf(std::int64_t value, const PeriodDays& days) {
  // With no elapsed day there is no rate to project from, so the value stands as it is; otherwise
  // 3000 after 10 of 30 days becomes 9000.
  if (days.elapsedDays <= 0) return value;
  return value * days.periodDays / days.elapsedDays;
}

std::int64_t consumptionTax(std::int64_t amount) {
  // The fraction is dropped, so 99 gives 2.
  return amount * 3 / 100;
}

PeriodValues periodValues(const Totals& totals) {
  PeriodValues v;
  v.total = totals.periodTelCharge[0];
  v.seconds = totals.periodSeconds[0];
  if (v.total != 0) {
    v.nightShare = ratioTenths(totals.nightCharge, v.total);
    v.lateNightShare = ratioTenths(totals.midnightCharge, v.total);
  }
  return v;
}

ForecastFigures forecastFigures(const MainSettings& settings, const Calendar& calendar,
                                const Totals& totals, int offset) {
  ForecastFigures f;
  const PeriodDays days = CountPeriodDays(calendar, calendar.periodTable[0][0], offset);
  f.forecast = forecastOf(totals.periodTelCharge[0], days);
  // Index 1 is the period before the shown one; a ratio whose base is zero keeps its initial
  // value.
  f.previousTotal = totals.periodTelCharge[1];
  if (f.previousTotal != 0) f.ratioToPrevious = ratioTenths(f.forecast, f.previousTotal);
  if (settings.feeTarget != 0) f.ratioToTarget = ratioTenths(f.forecast, settings.feeTarget);
  return f;
}

TelephoneDetailFigures telephoneDetailFigures(const MainSettings& settings,
                                              const Calendar& calendar, const Totals& totals,
                                              int offset) {
  TelephoneDetailFigures d;
  PeriodDays days = CountPeriodDays(calendar, calendar.periodTable[0][0], offset);
  // Raised to one before any forecast, so that forecastOf scales by the whole period even when no
  // day has elapsed.
  days.elapsedDays = static_cast<std::int16_t>(elapsedDivisor(days));
  const std::int32_t total = totals.periodTelCharge[0];
  d.teleJaws = totals.teleJawsCharge;
  d.teleJawsForecast = clamp32(forecastOf(d.teleJaws, days));
  d.perDay = clamp32(total / elapsedDivisor(days));
  // The stored digit less one; 0-3 are the courses, anything else means none.
  const int courseIndex = settings.teleJawsType;
  const std::int32_t forecast = clamp32(forecastOf(total, days));
  d.dialCharge = forecast;
  // The setting is checked before it indexes the table; outside it, the dial charge stays the
  // plain forecast and the course fields keep their initial values.
  if (courseIndex >= 0 && courseIndex < static_cast<int>(kCourses.size())) {
    const TeleJawsCourse& course = kCourses[static_cast<std::size_t>(courseIndex)];
    d.course = courseIndex + 1;
    d.courseIncluded = course.included;
    d.coursePrice = coursePrice(course, d.teleJawsForecast);
    // The course pays when it is cheaper than the plan part in full.
    if (d.teleJawsForecast > d.coursePrice) {
      // Takes the plan part out of the forecast and puts the course price in: with 10000 in all,
      // 4000 of it plan part, the first course costs 3600 and the charge becomes 9600.
      d.dialCharge =
          clamp32(static_cast<std::int64_t>(forecast) + d.coursePrice - d.teleJawsForecast);
    }
  }
  d.baseFee = settings.telBase;
  d.subtotal = clamp32(static_cast<std::int64_t>(d.dialCharge) + d.baseFee);
  d.tax = clamp32(consumptionTax(d.subtotal));
  d.total = clamp32(static_cast<std::int64_t>(d.subtotal) + d.tax);
  d.allLogs = totals.logGrandTotal;
  return d;
}

NetDetailFigures netDetailFigures(const Configuration& config, const Calendar& calendar,
                                  const Totals& totals, int net, int offset) {
  NetDetailFigures d;
  if (net < 0 || net >= kMaxNets) return d;
  const auto n = static_cast<std::size_t>(net);
  const NetEntry& entry = config.netTable[n];
  PeriodDays days = CountPeriodDays(calendar, calendar.periodTable[0][n + 1], offset);
  days.elapsedDays = static_cast<std::int16_t>(elapsedDivisor(days));
  d.fee = totals.netFee[0][n];
  d.belowFeeMin = entry.feeMin > d.fee;
  d.minuteTiers = entry.ruleKind == RuleKind::MinuteTiers;
  d.minutes = totals.netRuleMinutes[0][0][n];
  d.forecast = clamp32(forecastOf(d.fee, days));
  d.minutesForecast = clamp32(forecastOf(d.minutes, days));
  if (!d.minuteTiers) {
    const std::int32_t previousFee = totals.netFee[1][n];
    if (previousFee != 0) d.ratioToPrevious = ratioTenths(d.forecast, previousFee);
    if (entry.target != 0) d.ratioToTarget = ratioTenths(d.forecast, entry.target);
  } else {
    const std::int32_t previousMinutes = totals.netRuleMinutes[1][0][n];
    if (previousMinutes != 0) d.ratioToPrevious = ratioTenths(d.minutesForecast, previousMinutes);
    if (offset != 0 && entry.target != 0) d.ratioToTarget = ratioTenths(d.fee, entry.target);
  }
  d.minutesPerDay = clamp32(d.minutes / elapsedDivisor(days));
  d.extraInfoFee = totals.netExtraInfoFee[n];
  d.specialDiscount = totals.netSpecialDiscount[n];
  const std::int64_t taxable = std::max<std::int64_t>(
      static_cast<std::int64_t>(d.fee) + d.extraInfoFee - d.specialDiscount, 0);
  d.tax = clamp32(consumptionTax(taxable));
  d.totalPayable = clamp32(payableWithTax(d.fee, d.extraInfoFee, d.specialDiscount));
  return d;
}

std::int64_t netListAmount(const Totals& totals, int net, bool withTax) {
  if (net < 0 || net >= kMaxNets) return 0;
  const auto n = static_cast<std::size_t>(net);
  const std::int64_t fee = totals.netFee[0][n];
  if (!withTax) return fee;
  // What the net's detail shows as its total: a discount larger than the fee leaves 0.
  return clamp32(payableWithTax(fee, totals.netExtraInfoFee[n], totals.netSpecialDiscount[n]));
}

std::int32_t netListTotal(const Configuration& config, const Totals& totals) {
  const int nets = std::clamp(config.netCount, 0, kMaxNets);
  std::int32_t total = 0;
  for (int n = 0; n < nets; ++n) {
    const auto ni = static_cast<std::size_t>(n);
    if (totals.netMerged[ni] != 0) continue;
    total = clamp32(static_cast<std::int64_t>(total) + totals.netFee[0][ni]);
  }
  return total;
}

}  // namespace mibo
