// The arithmetic the screens and the report share: ratios, forecasts and tax.
#include "charges/figures.h"

#include <gtest/gtest.h>

#include <climits>

namespace mibo {
namespace {

TEST(Ratio, TenthsAreComputedWideAndGuarded) {
  EXPECT_EQ(ratioTenths(7750, 6000), 1291);
  EXPECT_EQ(ratioTenths(1500, 2000), 750);
  EXPECT_EQ(ratioTenths(-1000, 8000), -125);
  EXPECT_EQ(ratioTenths(1000, -8000), -125);
  EXPECT_EQ(ratioTenths(123, 0), 0);
  EXPECT_EQ(ratioTenths(2000000000, 1), INT32_MAX);
  EXPECT_EQ(ratioTenths(-2000000000, 1), INT32_MIN);
}

TEST(Forecast, PeriodDaysOverElapsedDaysTruncating) {
  EXPECT_EQ(forecastOf(4000, PeriodDays{31, 16}), 7750);
  EXPECT_EQ(forecastOf(1380, PeriodDays{28, 18}), 2146);
  EXPECT_EQ(forecastOf(-1380, PeriodDays{28, 18}), -2146);
  EXPECT_EQ(forecastOf(500, PeriodDays{30, 30}), 500);
  // No elapsed day (a broken calendar): the figure stands for itself.
  EXPECT_EQ(forecastOf(500, PeriodDays{30, 0}), 500);
  EXPECT_EQ(consumptionTax(12345), 370);
  EXPECT_EQ(consumptionTax(33), 0);
}

}  // namespace
}  // namespace mibo
