// The period as one JSON object: amounts in yen and times in seconds as integers,
// ratios as numbers with one decimal, dates as YYYY-MM-DD, blank figures as null.
#include <nlohmann/json.hpp>

#include "report/period_report.h"

namespace mibo {

namespace {

using nlohmann::ordered_json;

// A figure the screen may leave blank.
template <class T>
ordered_json orNull(const std::optional<T>& value) {
  // Both branches are spelled as ordered_json because the conditional needs one common type. A
  // present zero stays 0; only an absent figure becomes null.
  return value ? ordered_json(*value) : ordered_json(nullptr);
}

// Tenths of a percent as a percentage with one decimal.
ordered_json percent(std::int32_t tenths) {
  // Dividing by 10.0 keeps the decimal: 125 becomes 12.5, where an integer division would give 12.
  return ordered_json(static_cast<double>(tenths) / 10.0);
}
// The overload for figures that may be absent. The dereferenced value is a plain integer, so the
// inner call picks the overload above and does not recurse.
ordered_json percent(const std::optional<std::int32_t>& tenths) {
  return tenths ? percent(*tenths) : ordered_json(nullptr);
}

ordered_json period(const ReportPeriod& p) {
  // An ordered_json prints its keys in the order they were first assigned, so the order of these
  // lines is the order in the output. The same holds for the other objects built here.
  ordered_json j;
  j["start"] = isoDate(p.start);
  j["end"] = isoDate(p.end);
  j["days"] = p.periodDays;
  j["elapsed_days"] = p.elapsedDays;
  return j;
}

ordered_json telephone(const TelephoneReport& t) {
  ordered_json j;
  j["total"] = t.total;
  j["forecast"] = orNull(t.forecast);
  j["previous_total"] = t.previousTotal;
  j["ratio_to_previous"] = percent(t.ratioToPrevious);
  j["target"] = t.target;
  j["ratio_to_target"] = percent(t.ratioToTarget);
  j["connection_seconds"] = t.connectionSeconds;
  j["night_share"] = percent(t.nightShare);
  j["late_night_share"] = percent(t.lateNightShare);
  ordered_json d;
  d["per_day"] = t.perDay;
  d["telejaws"] = t.teleJaws;
  d["telejaws_forecast"] = orNull(t.teleJawsForecast);
  // The course is null as a whole when none is taken, so its included amount and price never
  // appear without a number.
  if (t.course) {
    d["course"] = {{"number", *t.course}, {"included", t.courseIncluded}, {"price", t.coursePrice}};
  } else {
    d["course"] = nullptr;
  }
  d["base_fee"] = t.baseFee;
  d["dial_charge"] = t.dialCharge;
  d["subtotal"] = t.subtotal;
  d["tax"] = t.tax;
  // This is the total with tax; the key of the same name one level up holds the telephone total.
  d["total"] = t.totalWithTax;
  d["all_logs"] = t.allLogs;
  j["detail"] = std::move(d);
  return j;
}

ordered_json net(const NetReport& n) {
  ordered_json j;
  j["number"] = n.number;
  j["title"] = n.title;
  j["period"] = period(n.period);
  j["fee"] = n.fee;
  // Some keys differ from the member names, as here and for billed_minutes below. The header in
  // netsTable repeats these words as literals, so a renamed key has to be changed there too.
  j["fee_with_tax"] = n.listAmountWithTax;
  j["fee_min"] = n.feeMin;
  j["minute_tiers"] = n.minuteTiers;
  j["forecast"] = orNull(n.forecast);
  j["minutes_forecast"] = orNull(n.minutesForecast);
  j["ratio_to_previous"] = percent(n.ratioToPrevious);
  j["target"] = n.target;
  j["ratio_to_target"] = percent(n.ratioToTarget);
  j["billed_minutes"] = n.minutes;
  j["minutes_per_day"] = n.minutesPerDay;
  j["extra_info_fee"] = n.extraInfoFee;
  j["special_discount"] = n.specialDiscount;
  j["tax"] = n.tax;
  j["total_payable"] = n.totalPayable;
  // Made an array explicitly, because a default-constructed value is null: a net without days then
  // prints [] and not null. The lists in reportJson start the same way for the same reason.
  ordered_json days = ordered_json::array();
  for (const NetDayReport& day : n.days) {
    days.push_back(
        {{"date", isoDate(day.date)}, {"fee", orNull(day.fee)}, {"minutes", orNull(day.minutes)}});
  }
  j["days"] = std::move(days);
  return j;
}

}  // namespace

std::string reportJson(const PeriodReport& report) {
  ordered_json j;
  j["version"] = 1;
  ordered_json p = period(report.period);
  // Added after the shared helper has run, so only the main period carries an offset; the period
  // inside a net has none.
  p["offset"] = report.offset;
  j["period"] = std::move(p);
  j["telephone"] = telephone(report.telephone);
  ordered_json programs = ordered_json::array();
  for (const ProgramReport& program : report.programs) {
    programs.push_back({{"name", program.name},
                        {"charge", program.charge},
                        {"connection_seconds", program.seconds}});
  }
  j["programs"] = std::move(programs);
  ordered_json destinations = ordered_json::array();
  for (const DestinationReport& d : report.destinations) {
    destinations.push_back({{"name", d.name}, {"charge", d.charge}});
  }
  j["destinations"] = std::move(destinations);
  ordered_json nets = ordered_json::array();
  // The order of the report is kept, here and in the other lists; nothing is sorted or dropped on
  // the way out.
  for (const NetReport& n : report.nets) nets.push_back(net(n));
  j["nets"] = std::move(nets);
  j["total_payable"] = report.totalPayable;
  ordered_json days = ordered_json::array();
  for (const DayReport& day : report.days) {
    days.push_back({{"date", isoDate(day.date)},
                    {"charge", orNull(day.charge)},
                    {"connection_seconds", orNull(day.seconds)}});
  }
  j["days"] = std::move(days);
  ordered_json warnings = ordered_json::array();
  for (const LogWarning& w : report.warnings) {
    // The problem is given twice: as a fixed word a program can test, and as the sentence the text
    // summary also prints.
    warnings.push_back({{"program", w.name},
                        {"log", w.log},
                        {"problem", problemName(w.problem)},
                        {"message", warningText(w)}});
  }
  j["warnings"] = std::move(warnings);
  // Names are valid UTF-8 already; replacing keeps a stray byte from ending the output.
  return j.dump(2, ' ', false, ordered_json::error_handler_t::replace) + "\n";
}

}  // namespace mibo
