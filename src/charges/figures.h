// The figures of a period that the screens show and `mibo --report` prints, worked out in
// one place: forecasts, ratios, the telephone bill of the detail view, a net's detail,
// the net list's amounts and the order of the best ten.
#pragma once

#include <cstdint>
#include <optional>

#include "charges/charges.h"

namespace mibo {

// Ratios in tenths of a percent: value x 1000 / base, truncating, 0 for a zero base;
// worked out in 64 bits and held in 32 so large totals neither wrap nor overflow.
std::int32_t ratioTenths(std::int64_t value, std::int64_t base);
// A figure of a period projected over all its days: value x period days / elapsed days,
// truncating; a period that counts no elapsed day (a broken calendar) projects itself.
std::int64_t forecastOf(std::int64_t value, const PeriodDays& days);
// Consumption tax: 3 %, truncating.
std::int64_t consumptionTax(std::int64_t amount);

// Rows 4 and 8-10 of the basic-data window.
struct PeriodValues {
  std::int32_t total = 0;
  std::int32_t seconds = 0;
  std::int32_t nightShare = 0;  // tenths of a percent, 0 without a total
  std::int32_t lateNightShare = 0;
};
PeriodValues periodValues(const Totals& totals);

// Rows 5-7: the forecast (the total itself for a past period) and the ratios, when the
// period before has a total and when there is a target.
struct ForecastFigures {
  std::int64_t forecast = 0;
  std::int32_t previousTotal = 0;
  std::optional<std::int32_t> ratioToPrevious;
  std::optional<std::int32_t> ratioToTarget;
};
ForecastFigures forecastFigures(const MainSettings& settings, const Calendar& calendar,
                                const Totals& totals, int offset);

// The detailed telephone charge: the plan part, its forecast and course price, and the
// bill (in the current period the dial charge is a forecast).
struct TelephoneDetailFigures {
  std::int32_t perDay = 0;
  std::int32_t teleJaws = 0;
  std::int32_t teleJawsForecast = 0;  // the part itself for a past period
  int course = 0;                     // 1-4, 0 when no course is taken
  std::int32_t courseIncluded = 0;
  std::int32_t coursePrice = 0;
  std::int32_t baseFee = 0;
  std::int32_t dialCharge = 0;
  std::int32_t subtotal = 0;
  std::int32_t tax = 0;
  std::int32_t total = 0;
  std::int32_t allLogs = 0;
};
TelephoneDetailFigures telephoneDetailFigures(const MainSettings& settings,
                                              const Calendar& calendar, const Totals& totals,
                                              int offset);

// One net's detail over its own period. A net of minute tiers shows minutes: its
// forecast is in minutes, its ratio to the period before compares minutes, and its
// target ratio (of the fee) is shown for past periods only.
struct NetDetailFigures {
  std::int32_t fee = 0;
  bool belowFeeMin = false;
  bool minuteTiers = false;
  std::int32_t forecast = 0;         // yen; the fee itself for a past period
  std::int32_t minutesForecast = 0;  // minute tiers; the minutes for a past period
  std::optional<std::int32_t> ratioToPrevious;
  std::optional<std::int32_t> ratioToTarget;
  std::int32_t minutes = 0;
  std::int32_t minutesPerDay = 0;
  std::int32_t extraInfoFee = 0;
  std::int32_t specialDiscount = 0;
  std::int32_t tax = 0;
  std::int32_t totalPayable = 0;
};
NetDetailFigures netDetailFigures(const Configuration& config, const Calendar& calendar,
                                  const Totals& totals, int net, int offset);

// The net list's amount of a net: its fee, or under -F1 the total of its detail: the fee
// with the extra information fee added and the special discount taken off, never below
// 0, and 3 % tax.
std::int64_t netListAmount(const Totals& totals, int net, bool withTax);
// The net list's total: the plain fees of the nets not folded into another.
std::int32_t netListTotal(const Configuration& config, const Totals& totals);

}  // namespace mibo
