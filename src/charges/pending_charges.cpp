// Scaffolding until the charges land; deleted by their author.
#include "charges/charges.h"

namespace mibo {
// Supplies a month-length table, a leap-year test and placeholder bodies that leave the context
// untouched and return only constants. The table is indexed by month 1 to 12, and February stays
// 28 even in leap years.
const std::int16_t DaysInMonth[13] = {0, 31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
// Divisibility by 4 is the whole test, so 2024 and 2100 both give true.
bool isLeapYear2(int year) { return year % 4 == 0; }
void readToday(Context&) {}
void setMainPeriodFromDate(Context&, int, int, int, int) {}
void stepShownPeriod(Context&, int) {}
void completeMainPeriodEnd(Context&, int) {}
void computeNetPeriods(Context&, int) {}
bool isInPeriod(const Context&, int, int, int, int, int) { return false; }
int dayIndexInPeriod(const Context&, int, int, int, int) { return 0; }
std::int32_t computeDayNumber(int, int, int) { return 0; }
bool isHolidayOrWeekend(int, int, std::int32_t) { return false; }
void splitSeconds(Context&, std::int32_t) {}
void readProgramLog(Context&) {}
// Always false, and the record keeps whatever the caller put in it.
bool parseLogLine(const Context&, CallRecord&) { return false; }
void classifyCallBands(Context&, const CallRecord&) {}
std::int32_t bandTotal(const Context&, TimeBand) { return 0; }
void billCallToNets(Context&, const CallRecord&, int) {}
void mergeNetsWithEqualTitle(Context&) {}
void applyBaseFeeAndCap(Context&) {}
void readAdjustmentFile(Context&) {}
void applyAdjustmentLine(Context&) {}
void loadPeriod(Context&) {}
void accumulateCall(Context&, const CallRecord&) {}
}  // namespace mibo
