// The period as a plain summary that reads well in a mail: labels on the left, figures
// right-aligned in one column, names cut by display width, never wider than 80 columns.
#include <cstdio>

#include "report/period_report.h"
#include "report/text.h"

namespace mibo {

namespace {

// Lays out the summary by passing one Lines object through a function per section, each of which
// appends its heading and figures. Amounts, minutes, shares and times first become a Figure, a
// number apart from its unit, so that Lines::figure can align the two separately. Widths are
// counted in display columns through cutToWidth and displayWidth, not in bytes, because the names
// are UTF-8. Optional figures that are absent get no line, and the lists of programs, destinations
// and nets get no heading when empty. The warnings are the exception: they are wrapped beforehand
// and appended as they are.
constexpr int kLabelWidth = 32;   // columns before the figures
constexpr int kFigureWidth = 12;  // the figures end in column 44, their units after them
constexpr int kUnitWidth = 4;
constexpr int kMaxWidth = 80;

// Cutting comes first so that the number of blanks cannot fall below zero, which as a std::size_t
// would turn into a huge count. This relies on cutToWidth returning no more than width columns.
std::string pad(const std::string& text, int width) {
  const std::string cut = cutToWidth(text, width);
  return cut + std::string(static_cast<std::size_t>(width - displayWidth(cut)), ' ');
}

// Unlike pad, this never cuts: a number wider than its column pushes the rest of the line to the
// right and keeps all its digits.
std::string right(const std::string& text, int width) {
  const int w = displayWidth(text);
  return w >= width ? text : std::string(static_cast<std::size_t>(width - w), ' ') + text;
}

// A figure and its unit, which stands after the figure column.
struct Figure {
  std::string number;
  std::string unit;
};

Figure yen(std::int64_t value) {
  return {grouped(value), "yen"};
}

Figure minutes(std::int64_t value) {
  return {grouped(value), "min"};
}

Figure percentText(std::int32_t tenths) {
  // Widened before the sign is dropped, and the sign written apart, so that -5 reads -0.5 and the
  // lowest 32-bit value can be negated.
  const std::int64_t wide = tenths;
  const std::int64_t magnitude = wide < 0 ? -wide : wide;
  return {
      (wide < 0 ? "-" : "") + std::to_string(magnitude / 10) + "." + std::to_string(magnitude % 10),
      "%"};
}

std::string yenText(std::int64_t value) {
  return grouped(value) + " yen";
}

std::string clock(std::int64_t seconds) {
  char text[48];
  // Hours are not folded into days: 90061 seconds read 25:01:01.
  std::snprintf(text, sizeof text, "%lld:%02lld:%02lld", static_cast<long long>(seconds / 3600),
                static_cast<long long>(seconds / 60 % 60), static_cast<long long>(seconds % 60));
  return text;
}

Figure duration(std::int64_t seconds) {
  // The unit is empty because the clock form explains itself; figure still pads the unit column,
  // so a remark would start where it does on other lines.
  return {clock(seconds), ""};
}

// The lines of the summary.
class Lines {
 public:
  void heading(const std::string& text) {
    // Puts a blank line between sections, but none at the top while nothing has been written.
    if (!text_.empty()) text_ += '\n';
    add(cutToWidth(text, kMaxWidth));
  }
  // A labelled figure, and after it a remark while the line has room.
  void figure(int indent, const std::string& label, const Figure& value,
              const std::string& remark = "") {
    const std::string lead(static_cast<std::size_t>(indent), ' ');
    // The label gives up as many columns as the indent takes, so figures end in column 44 at
    // either indent: 2 + 30 + 12 or 4 + 28 + 12. With the unit and the blanks around it, a remark
    // starts in column 51 and has 30 columns before the cut.
    std::string line = lead + pad(label, kLabelWidth - indent) + right(value.number, kFigureWidth) +
                       " " + pad(value.unit, kUnitWidth);
    if (!remark.empty()) line += " " + remark;
    add(cutToWidth(line, kMaxWidth));
  }
  void plain(const std::string& text) { add(cutToWidth(text, kMaxWidth)); }
  // Lines laid out already, each with its line end.
  void lines(const std::string& text) { text_ += text; }
  std::string text() const { return text_; }

 private:
  void add(const std::string& line) {
    // No trailing blanks, which some mail programs turn into something else.
    std::size_t end = line.size();
    while (end > 0 && line[end - 1] == ' ') --end;
    text_ += line.substr(0, end) + '\n';
  }
  std::string text_;
};

std::string span(const ReportPeriod& period) {
  return isoDate(period.start) + " to " + isoDate(period.end);
}

void telephone(Lines& out, const PeriodReport& report) {
  const TelephoneReport& t = report.telephone;
  out.heading("Telephone charge");
  out.figure(2, "total", yen(t.total));
  if (t.forecast) out.figure(2, "forecast for the period", yen(*t.forecast));
  // The earlier total is shown only as a remark on the ratio, so without a ratio it does not
  // appear at all.
  if (t.ratioToPrevious) {
    out.figure(2, "against the period before", percentText(*t.ratioToPrevious),
               "(" + yenText(t.previousTotal) + ")");
  }
  if (t.ratioToTarget) {
    out.figure(2, "against the target", percentText(*t.ratioToTarget),
               "(" + yenText(t.target) + ")");
  }
  out.figure(2, "connection time", duration(t.connectionSeconds));
  out.figure(2, "night share", percentText(t.nightShare));
  out.figure(2, "late-night share", percentText(t.lateNightShare));
  out.figure(2, "per day", yen(t.perDay));
  out.figure(2, "TeleJaws part", yen(t.teleJaws));
  if (t.teleJawsForecast) out.figure(2, "TeleJaws part, forecast", yen(*t.teleJawsForecast));
  if (t.course) {
    out.figure(2, "TeleJaws " + grouped(t.courseIncluded) + " course", yen(t.coursePrice),
               report.offset == 0 ? "(forecast)" : "");
  }
  out.figure(2, "base fee", yen(t.baseFee));
  // Offset 0 is the current period, where the dial charge is a forecast; the label says so to keep
  // it from being read as a final amount.
  out.figure(2, report.offset == 0 ? "dial charge, forecast" : "dial charge", yen(t.dialCharge));
  out.figure(2, "subtotal", yen(t.subtotal));
  out.figure(2, "consumption tax", yen(t.tax));
  out.figure(2, "total with tax", yen(t.totalWithTax));
  out.figure(2, "all calls of all logs", yen(t.allLogs));
}

void programs(Lines& out, const PeriodReport& report) {
  if (report.programs.empty()) return;
  out.heading("Communication programs");
  for (const ProgramReport& p : report.programs) {
    // The time goes in the place of the remark, right-aligned to ten columns so that the times
    // line up from row to row.
    out.figure(2, p.name, yen(p.charge), right(clock(p.seconds), 10));
  }
}

void bestTen(Lines& out, const PeriodReport& report) {
  if (report.destinations.empty()) return;
  out.heading("Best ten destinations");
  // The destinations arrive in best-ten order but uncut, so taking the first ten is enough.
  const std::size_t shown = std::min<std::size_t>(report.destinations.size(), 10);
  for (std::size_t i = 0; i < shown; ++i) {
    const DestinationReport& d = report.destinations[i];
    char place[24];
    // The place takes four columns for 1 as for 10, which keeps the names aligned. It counts as
    // part of the label, leaving 26 of the 30 columns for the name.
    std::snprintf(place, sizeof place, "%2zu  ", i + 1);
    out.figure(2, place + d.name, yen(d.charge));
  }
}

void nets(Lines& out, const PeriodReport& report) {
  if (report.nets.empty()) return;
  out.heading("Nets");
  for (const NetReport& n : report.nets) {
    // Built first because its width decides how much of the title fits. Dates with four-digit
    // years take 24 columns, and with the two pairs of blanks, 4 columns in all, that leaves 52
    // for the title.
    const std::string dates = span(n.period);
    // The title gives way to the dates.
    out.plain("  " + cutToWidth(n.title, kMaxWidth - 4 - displayWidth(dates)) + "  " + dates);
    // The remark appears only when the fee is strictly below the minimum; a fee equal to it gets
    // none.
    out.figure(4, "fee", yen(n.fee),
               n.feeMin > n.fee ? "(below the minimum " + yenText(n.feeMin) + ")" : "");
    if (n.forecast) out.figure(4, "forecast for the period", yen(*n.forecast));
    if (n.minutesForecast) out.figure(4, "minutes forecast", minutes(*n.minutesForecast));
    if (n.ratioToPrevious)
      out.figure(4, "against the period before", percentText(*n.ratioToPrevious));
    if (n.ratioToTarget) {
      out.figure(4, "against the target", percentText(*n.ratioToTarget),
                 "(" + yenText(n.target) + ")");
    }
    out.figure(4, "billed minutes", minutes(n.minutes));
    out.figure(4, "per day", minutes(n.minutesPerDay));
    out.figure(4, "extra information fee", yen(n.extraInfoFee));
    out.figure(4, "special discounts", yen(n.specialDiscount));
    out.figure(4, "consumption tax", yen(n.tax));
    out.figure(4, "total payable", yen(n.totalPayable));
  }
}

}  // namespace

std::string warningLines(const std::vector<LogWarning>& warnings) {
  std::string out;
  for (const LogWarning& w : warnings) {
    std::string rest = "warning: " + warningText(w);
    std::string indent;
    // Each turn prints one line and takes it off the front of rest. Continuation lines are
    // indented by two, which leaves them 78 columns.
    while (!rest.empty()) {
      const int room = kMaxWidth - static_cast<int>(indent.size());
      std::string line = cutToWidth(rest, room);
      // A shorter result means the text was cut, so the line is taken back to its last blank to
      // keep words whole. A word wider than the line, such as a long path, has no blank to go back
      // to and is split at the edge. A blank at position 0 is not used, as an empty line would
      // leave rest unchanged and the loop would not end.
      if (line.size() < rest.size()) {
        const auto blank = line.rfind(' ');
        if (blank != std::string::npos && blank > 0) line = line.substr(0, blank);
      }
      out += indent + line + "\n";
      // The size is that of the line without its indent, so rest moves on by exactly the bytes
      // printed.
      rest = rest.substr(line.size());
      while (!rest.empty() && rest.front() == ' ') rest.erase(0, 1);
      indent = "  ";
    }
  }
  return out;
}

std::string reportText(const PeriodReport& report) {
  Lines out;
  const ReportPeriod& p = report.period;
  // The elapsed days are given for the current period only.
  out.plain("mibo: the period " + span(p) + " (" + std::to_string(p.periodDays) + " days" +
            (report.offset == 0 ? ", " + std::to_string(p.elapsedDays) + " elapsed)" : ")"));
  // Placed ahead of the figures they qualify. They go through lines and not plain, which would cut
  // the whole block to a single width of 80 columns.
  out.lines(warningLines(report.warnings));
  telephone(out, report);
  programs(out, report);
  bestTen(out, report);
  nets(out, report);
  return out.text();
}

}  // namespace mibo
