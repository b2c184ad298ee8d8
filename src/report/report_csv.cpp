// The tables of a period as CSV (RFC 4180): per day of the main period the telephone
// charge and connection time with each shown net's day fee on the same date, or one row
// per program, destination or net. Each column is named by the path of its figure in the
// JSON document, so that the two forms name a figure alike.
#include <map>

#include "report/period_report.h"
#include "report/text.h"

namespace mibo {

namespace {

// A date as one number, for looking days up.
long dateKey(const ReportDate& d) {
  // Month and day each take two decimal places, so different dates never share a key: 2024-03-05
  // becomes 20240305. The cast comes first so that the multiplication is done in long.
  return (static_cast<long>(d.year) * 100 + d.month) * 100 + d.day;
}

// Works in two passes: the first builds the header and one date-to-fee map per net, the second
// writes a row per day of the main period. Fees are looked up by date and not by position, because
// a net has a period of its own that can start on another day. Net days outside the main period
// get no row.
std::string daysTable(const PeriodReport& report) {
  std::vector<std::string> header = {"date", "charge", "connection_seconds"};
  // One map per net in the order of the header columns; that shared order is all that ties a fee
  // to its title.
  std::vector<std::map<long, std::optional<std::int64_t>>> netFees;
  for (const NetReport& net : report.nets) {
    header.push_back("nets." + net.title + ".fee");
    // The reference is good only within this turn of the loop, as the next emplace_back may move
    // the maps.
    auto& fees = netFees.emplace_back();
    for (const NetDayReport& day : net.days) fees[dateKey(day.date)] = day.fee;
  }
  std::string out = csvRow(header);
  for (const DayReport& day : report.days) {
    std::vector<std::string> fields = {isoDate(day.date), csvNumber(day.charge),
                                       csvNumber(day.seconds)};
    for (const auto& fees : netFees) {
      const auto it = fees.find(dateKey(day.date));
      // A field is added even when the net has no such day, so that every row has as many fields
      // as the header. A missing day and a blank fee both come out empty, while a fee of zero is
      // written as 0.
      fields.push_back(it != fees.end() ? csvNumber(it->second) : std::string());
    }
    out += csvRow(fields);
  }
  return out;
}

std::string programsTable(const PeriodReport& report) {
  std::string out = csvRow({"name", "charge", "connection_seconds"});
  for (const ProgramReport& p : report.programs) {
    out += csvRow({p.name, std::to_string(p.charge), std::to_string(p.seconds)});
  }
  return out;
}

std::string destinationsTable(const PeriodReport& report) {
  std::string out = csvRow({"name", "charge"});
  // Writes the whole list, where the text summary stops after ten.
  for (const DestinationReport& d : report.destinations) {
    out += csvRow({d.name, std::to_string(d.charge)});
  }
  return out;
}

std::string netsTable(const PeriodReport& report) {
  // Names and values are matched by position alone: a column added, dropped or moved here needs
  // the same change in the row below.
  std::string out = csvRow({"number",
                            "title",
                            "period.start",
                            "period.end",
                            "period.days",
                            "period.elapsed_days",
                            "fee",
                            "fee_with_tax",
                            "fee_min",
                            "minute_tiers",
                            "forecast",
                            "minutes_forecast",
                            "ratio_to_previous",
                            "target",
                            "ratio_to_target",
                            "billed_minutes",
                            "minutes_per_day",
                            "extra_info_fee",
                            "special_discount",
                            "tax",
                            "total_payable"});
  for (const NetReport& n : report.nets) {
    out += csvRow({std::to_string(n.number),
                   n.title,
                   isoDate(n.period.start),
                   isoDate(n.period.end),
                   std::to_string(n.period.periodDays),
                   std::to_string(n.period.elapsedDays),
                   std::to_string(n.fee),
                   std::to_string(n.listAmountWithTax),
                   std::to_string(n.feeMin),
                   n.minuteTiers ? "true" : "false",
                   csvNumber(n.forecast),
                   csvNumber(n.minutesForecast),
                   csvPercent(n.ratioToPrevious),
                   std::to_string(n.target),
                   csvPercent(n.ratioToTarget),
                   std::to_string(n.minutes),
                   std::to_string(n.minutesPerDay),
                   std::to_string(n.extraInfoFee),
                   std::to_string(n.specialDiscount),
                   std::to_string(n.tax),
                   std::to_string(n.totalPayable)});
  }
  return out;
}

}  // namespace

std::string csvField(const std::string& text) {
  if (text.find_first_of(",\"\r\n") == std::string::npos) return text;
  std::string out = "\"";
  for (const char c : text) {
    // A quote inside a quoted field is doubled: a"b comes out as "a""b".
    if (c == '"') out += '"';
    out += c;
  }
  return out + '"';
}

std::string csvRow(const std::vector<std::string>& fields) {
  std::string out;
  // Quoting happens here for each field, so callers pass raw text; a field put through csvField
  // beforehand would be quoted twice.
  for (std::size_t i = 0; i < fields.size(); ++i) out += (i > 0 ? "," : "") + csvField(fields[i]);
  return out + "\r\n";
}

std::string csvNumber(const std::optional<std::int64_t>& value) {
  return value ? std::to_string(*value) : std::string();
}

std::string csvPercent(const std::optional<std::int32_t>& tenths) {
  if (!tenths) return {};
  // Widened before the sign is dropped, since the lowest 32-bit value has no positive counterpart
  // in 32 bits. The sign is written apart because -5 / 10 is 0 and would lose it: -5 gives -0.5,
  // and 125 gives 12.5.
  const std::int64_t wide = *tenths;
  const std::int64_t magnitude = wide < 0 ? -wide : wide;
  return (wide < 0 ? "-" : "") + std::to_string(magnitude / 10) + "." +
         std::to_string(magnitude % 10);
}

std::string reportCsv(const PeriodReport& report, CsvTable table) {
  switch (table) {
    case CsvTable::Days:
      return daysTable(report);
    case CsvTable::Programs:
      return programsTable(report);
    case CsvTable::Destinations:
      return destinationsTable(report);
    case CsvTable::Nets:
      return netsTable(report);
  }
  // Reached only by a value outside the enumerators, which gets the table of days.
  return daysTable(report);
}

}  // namespace mibo
