// One aggregation period as `mibo --report` prints it: the figures the screens show for
// it, with names in UTF-8 and dates with four-digit years, and the writers of the three
// forms. A figure the screen leaves blank is absent (std::nullopt).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace mibo {

// A calendar date with its full year (before year 1 counted as astronomers do: 0, -1...).
struct ReportDate {
  int year = 0;
  int month = 0;
  int day = 0;
  bool operator==(const ReportDate&) const = default;
};
// YYYY-MM-DD; a year outside 0-9999 keeps its sign and all its digits.
std::string isoDate(const ReportDate& date);

struct ReportPeriod {
  ReportDate start;
  ReportDate end;
  int periodDays = 0;
  int elapsedDays = 0;
};

// Ratios and shares are tenths of a percent.
struct TelephoneReport {
  std::int64_t total = 0;
  std::optional<std::int64_t> forecast;  // the current period only
  std::int64_t previousTotal = 0;
  std::optional<std::int32_t> ratioToPrevious;
  std::int64_t target = 0;  // #FEETARGET, 0 for none
  std::optional<std::int32_t> ratioToTarget;
  std::int64_t connectionSeconds = 0;
  std::int32_t nightShare = 0;
  std::int32_t lateNightShare = 0;
  // The detailed view.
  std::int64_t perDay = 0;
  std::int64_t teleJaws = 0;
  std::optional<std::int64_t> teleJawsForecast;  // the current period only
  std::optional<int> course;                     // 1-4 when a course is taken
  std::int64_t courseIncluded = 0;
  std::int64_t coursePrice = 0;
  std::int64_t baseFee = 0;
  std::int64_t dialCharge = 0;  // a forecast in the current period
  std::int64_t subtotal = 0;
  std::int64_t tax = 0;
  std::int64_t totalWithTax = 0;
  std::int64_t allLogs = 0;  // every call of every log, whatever its date
};

struct ProgramReport {
  std::string name;
  std::int64_t charge = 0;
  std::int64_t seconds = 0;
};

struct DestinationReport {
  std::string name;
  std::int64_t charge = 0;
};

// A day's figures; absent for the days of the current period after today.
struct DayReport {
  ReportDate date;
  std::optional<std::int64_t> charge;
  std::optional<std::int64_t> seconds;
};

struct NetDayReport {
  ReportDate date;
  std::optional<std::int64_t> fee;
  std::optional<std::int64_t> minutes;
};

struct NetReport {
  int number = 0;  // its place in the net definitions, from 1
  std::string title;
  ReportPeriod period;  // the net's own
  std::int64_t fee = 0;
  std::int64_t listAmountWithTax = 0;  // the net list's amount under -F1
  std::int64_t feeMin = 0;
  bool minuteTiers = false;  // the detail is the minutes variant
  std::optional<std::int64_t> forecast;
  std::optional<std::int64_t> minutesForecast;
  std::optional<std::int32_t> ratioToPrevious;
  std::int64_t target = 0;
  std::optional<std::int32_t> ratioToTarget;
  std::int64_t minutes = 0;
  std::int64_t minutesPerDay = 0;
  std::int64_t extraInfoFee = 0;
  std::int64_t specialDiscount = 0;
  std::int64_t tax = 0;
  std::int64_t totalPayable = 0;
  std::vector<NetDayReport> days;
};

// A configured log the report could not take in full. A missing one may be meant (a
// program not used yet); one that cannot be opened or read fails the run.
enum class LogProblem { Missing, Unreadable, ReadError };
struct LogWarning {
  int program = 0;   // its place among the programs, from 1
  std::string name;  // the program's
  std::string log;   // the log's full path
  LogProblem problem = LogProblem::Missing;
  std::string reason;  // why it could not be opened, when known
  bool operator==(const LogWarning&) const = default;
};
// What the warning means for the figures, in one line.
std::string warningText(const LogWarning& warning);
// The JSON word of a problem: "missing", "unreadable", "read_error".
const char* problemName(LogProblem problem);

struct PeriodReport {
  int offset = 0;
  ReportPeriod period;
  TelephoneReport telephone;
  std::vector<ProgramReport> programs;
  std::vector<DestinationReport> destinations;  // the best-ten order, all of them
  std::vector<NetReport> nets;                  // the shown nets, folded ones left out
  std::vector<DayReport> days;
  std::vector<LogWarning> warnings;
  // What the period costs in all: the telephone total with tax and each net's total payable.
  std::int64_t totalPayable = 0;
};

// One JSON object (version 1), ending in a line feed.
std::string reportJson(const PeriodReport& report);
// The tables of one period as CSV.
enum class CsvTable { Days, Programs, Destinations, Nets };
// A table of the period as RFC 4180 CSV with a header row and CR LF line ends, UTF-8; the
// header names each column by the path of its figure in the JSON document (keys joined
// by '.'), a program or net standing by its name or title.
std::string reportCsv(const PeriodReport& report, CsvTable table = CsvTable::Days);
// A CSV field: quoted when it holds a comma, a quote or a line end.
std::string csvField(const std::string& text);
// A CSV row of fields, ending in CR LF.
std::string csvRow(const std::vector<std::string>& fields);
// A figure that may be missing: empty for none.
std::string csvNumber(const std::optional<std::int64_t>& value);
// Tenths of a percent as the JSON writes them, with one decimal ("12.5"); empty for none.
std::string csvPercent(const std::optional<std::int32_t>& tenths);
// A plain summary for a mail, UTF-8, at most 80 columns wide.
std::string reportText(const PeriodReport& report);
// The warnings as the text says them: "warning: ..." lines wrapped at 80 columns.
std::string warningLines(const std::vector<LogWarning>& warnings);

}  // namespace mibo
