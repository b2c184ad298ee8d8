// Dates and warnings of the report.
#include "report/period_report.h"

#include <cstdio>

namespace mibo {

// Turns dates and log problems into the strings the report writers share, so that the forms spell
// them alike.
std::string isoDate(const ReportDate& date) {
  char text[32];
  if (date.year >= 0 && date.year <= 9999) {
    std::snprintf(text, sizeof text, "%04d-%02d-%02d", date.year, date.month, date.day);
  } else {
    // The sign counts towards the width of five: year -1 gives -0001 and year 12345 gives +12345.
    std::snprintf(text, sizeof text, "%+05d-%02d-%02d", date.year, date.month, date.day);
  }
  return text;
}

std::string warningText(const LogWarning& w) {
  const std::string log = "the log of " + w.name + ", " + w.log + ", ";
  switch (w.problem) {
    case LogProblem::Missing:
      return log + "is missing: nothing of it counts";
    case LogProblem::Unreadable:
      return log + "cannot be opened" + (w.reason.empty() ? "" : " (" + w.reason + ")") +
             ": nothing of it counts";
    case LogProblem::ReadError:
      return log + "could not be read in full: only its lines before the read error count";
  }
  // Reached only by a value outside the enumerators, which leaves the sentence at its opening
  // words.
  return log;
}

const char* problemName(LogProblem problem) {
  switch (problem) {
    case LogProblem::Missing:
      return "missing";
    case LogProblem::Unreadable:
      return "unreadable";
    case LogProblem::ReadError:
      return "read_error";
  }
  return "";
}

}  // namespace mibo
