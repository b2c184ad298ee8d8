// Dates of the report.
#include "report/period_report.h"

#include <cstdio>

namespace mibo {

std::string isoDate(const ReportDate& date) {
  char text[32];
  if (date.year >= 0 && date.year <= 9999) {
    std::snprintf(text, sizeof text, "%04d-%02d-%02d", date.year, date.month, date.day);
  } else {
    // The width of five counts the sign, so year -5 gives "-0005" and year 12345 gives "+12345".
    std::snprintf(text, sizeof text, "%+05d-%02d-%02d", date.year, date.month, date.day);
  }
  return text;
}

}  // namespace mibo
