// The daily table of a period as CSV (RFC 4180): one row per day of the main period, the
// telephone charge and connection time, and each shown net's day fee on the same date.
#include <map>

#include "report/period_report.h"

namespace mibo {

namespace {

// A field quoted when it holds a comma, a quote or a line end; quotes doubled.
std::string field(const std::string& text) {
  if (text.find_first_of(",\"\r\n") == std::string::npos) return text;
  std::string out = "\"";
  for (const char c : text) {
    if (c == '"') out += '"';
    out += c;
  }
  return out + '"';
}

std::string number(const std::optional<std::int64_t>& value) {
  return value ? std::to_string(*value) : std::string();
}

// A date as one number, for looking days up.
long dateKey(const ReportDate& d) {
  return (static_cast<long>(d.year) * 100 + d.month) * 100 + d.day;
}

}  // namespace

std::string reportCsv(const PeriodReport& report) {
  std::string out = "date,charge,connection_seconds";
  std::vector<std::map<long, std::optional<std::int64_t>>> netFees;
  for (const NetReport& net : report.nets) {
    out += "," + field(net.title);
    auto& fees = netFees.emplace_back();
    for (const NetDayReport& day : net.days) fees[dateKey(day.date)] = day.fee;
  }
  out += "\r\n";
  for (const DayReport& day : report.days) {
    out += isoDate(day.date) + "," + number(day.charge) + "," + number(day.seconds);
    for (const auto& fees : netFees) {
      const auto it = fees.find(dateKey(day.date));
      out += "," + (it != fees.end() ? number(it->second) : std::string());
    }
    out += "\r\n";
  }
  return out;
}

}  // namespace mibo
