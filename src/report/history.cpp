// Periods side by side: the run over the periods, oldest first, and the JSON, CSV and text
// writers that put them side by side.
#include "report/history.h"

#include <algorithm>
#include <climits>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>

#include "charges/charges.h"
#include "report/text.h"

namespace mibo {

namespace {

// A two-digit year as the full year nearest before or at `today`'s.
long fullYearBefore(int year2, int todayYear) {
  // Adding 100 before the outer remainder keeps it from going negative. With today in 2024, year
  // 93 gives (24 - 93 + 100) % 100 = 31, so 1993; 24 gives 0, so 2024; 25 gives 99, so 1925, since
  // a year after today's is taken as the century before.
  return todayYear - ((todayYear % 100 - year2 + 100) % 100);
}

// The month (year * 12 + month - 1) of the earliest call of any log that the last loading
// read, or nullopt when no log holds one: a loading keeps each log's index, whose
// segments say which months their lines write.
std::optional<long> earliestCallMonth(Context& ctx) {
  const int todayYear = ctx.clock->today().year;
  // LONG_MAX stands for "no month met" until a valid key replaces it; the end of the function
  // turns it into nullopt.
  long earliest = LONG_MAX;
  const auto consider = [&](int year2, int month) {
    // A key's lower part can hold 0 or 13 to 15, which are no months, so the range is tested
    // before the value may lower the minimum.
    if (year2 < 0 || year2 > 99 || month < 1 || month > 12) return;
    earliest = std::min(earliest, fullYearBefore(year2, todayYear) * 12 + month - 1);
  };
  const int programs = std::clamp(ctx.config.softwareCount, 0, kMaxPrograms);
  for (int sw = 0; sw < programs; ++sw) {
    for (const LogSegment& segment : ctx.logMemos[static_cast<std::size_t>(sw)].index.segments) {
      // Either end of a segment's months may be the earlier one, when they cross a century.
      for (const int key : {int{segment.firstKey}, int{segment.lastKey}}) {
        // A key packs year * 16 + month: 1492 is 93 * 16 + 4, April 93. A negative key carries no
        // month and is passed over.
        if (key >= 0) consider(key / 16, key % 16);
      }
    }
  }
  if (earliest == LONG_MAX) return std::nullopt;
  return earliest;
}

// The offset of a period that starts no later than the earliest call could count in: two
// months before its month, as a call written on the 1st with its end time counts on the
// day before, and a period starts in the month before the one its closing day falls in.
int firstOffset(Context& ctx) {
  // Needs the logs indexed by an earlier loading, and the calendar still on today's period: the
  // anchor read below belongs to whichever period is shown, so stepping back first would shift the
  // result.
  const std::optional<long> month = earliestCallMonth(ctx);
  // Without a call the run shrinks to the current period alone.
  if (!month) return 0;
  const CivilDate today = ctx.clock->today();
  // The shown period's anchor is today's month or the one before.
  const long anchorYear = fullYearBefore(ctx.calendar.anchorYear, today.year);
  const long anchor = anchorYear * 12 + ctx.calendar.anchorMonth - 1;
  // Both sides count months, so the difference is a number of periods. An earliest call in April
  // 1993 (23919) with an anchor of August 1993 (23923) gives 23919 - 2 - 23923 = -6.
  const long offset = *month - 2 - anchor;
  // The limit is applied while the value is still a long, so the cast to int cannot lose digits. A
  // call dated after the anchor's month could give a positive offset, which becomes 0.
  return static_cast<int>(std::clamp<long>(offset, kFurthestBack, 0));
}

using nlohmann::ordered_json;

// A document's lines indented, without its last line end.
std::string indented(const std::string& text, const std::string& indent, bool firstLine) {
  // firstLine is false when the text continues a line already begun, as after a JSON key; the
  // indent then goes only before the later lines.
  std::string out = firstLine ? indent : std::string();
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\n') {
      // Only a line feed at the very end is dropped, so the caller can put a comma or its own line
      // end straight after the text.
      if (i + 1 == text.size()) break;
      out += '\n' + indent;
    } else {
      out += text[i];
    }
  }
  return out;
}

// What the periods add up to, for the JSON's total and the text's subtotals.
struct Sums {
  int periods = 0;
  ReportDate start;
  ReportDate end;
  std::int64_t telephone = 0;
  std::int64_t seconds = 0;
  std::int64_t telephoneWithTax = 0;
  std::vector<std::int64_t> programCharge;
  std::vector<std::int64_t> programSeconds;
  std::vector<std::int64_t> netFee;
  std::vector<std::int64_t> netPayable;
  std::int64_t payable = 0;

  void add(const PeriodReport& r) {
    // The start is kept from the first report added and the end from the latest one, so reports
    // must be added oldest first for the two to enclose the run.
    if (periods++ == 0) start = r.period.start;
    end = r.period.end;
    telephone += r.telephone.total;
    seconds += r.telephone.connectionSeconds;
    telephoneWithTax += r.telephone.totalWithTax;
    // The first report sizes the sums and fills them with zeros; a later resize to the same size
    // changes nothing. Sums are matched by position, not by name, so the programs must keep their
    // order and number from report to report. The same holds for the nets below.
    programCharge.resize(r.programs.size());
    programSeconds.resize(r.programs.size());
    for (std::size_t i = 0; i < r.programs.size(); ++i) {
      programCharge[i] += r.programs[i].charge;
      programSeconds[i] += r.programs[i].seconds;
    }
    netFee.resize(r.nets.size());
    netPayable.resize(r.nets.size());
    for (std::size_t i = 0; i < r.nets.size(); ++i) {
      netFee[i] += r.nets[i].fee;
      netPayable[i] += r.nets[i].totalPayable;
    }
    payable += r.totalPayable;
  }
};

// Writes one JSON document in pieces: each period returns its own part, finish closes the array
// and adds the total, and only the parts joined in that order parse. A comma is written before a
// later period, not after an earlier one, because no call knows whether another period follows.
class JsonHistory : public HistoryWriter {
 public:
  std::string period(const PeriodReport& report) override {
    std::string out = sums_.periods == 0 ? "{\n  \"version\": 1,\n  \"periods\": [\n" : ",\n";
    if (sums_.periods == 0) {
      // Names and net numbers come from the first report only; the total pairs them with the sums
      // by position.
      for (const ProgramReport& p : report.programs) programs_.push_back(p.name);
      for (const NetReport& n : report.nets) nets_.emplace_back(n.number, n.title);
    }
    // Must come after both tests for the first period above, because add raises the count they
    // look at.
    sums_.add(report);
    return out + indented(reportJson(report), "    ", true);
  }
  std::string finish(const HistoryRun&) override {
    // With no period the opening was never written, so finish writes it together with an empty
    // array; otherwise it only closes the array that the first period opened.
    std::string out =
        sums_.periods == 0 ? "{\n  \"version\": 1,\n  \"periods\": [],\n" : "\n  ],\n";
    ordered_json total;
    total["periods"] = sums_.periods;
    total["start"] = sums_.periods > 0 ? ordered_json(isoDate(sums_.start)) : nullptr;
    total["end"] = sums_.periods > 0 ? ordered_json(isoDate(sums_.end)) : nullptr;
    total["telephone"] = {{"total", sums_.telephone},
                          {"connection_seconds", sums_.seconds},
                          {"detail", {{"total", sums_.telephoneWithTax}}}};
    ordered_json programs = ordered_json::array();
    // The names were sized by the first report and the sums by the last, so the loop stops at the
    // shorter of the two.
    for (std::size_t i = 0; i < programs_.size() && i < sums_.programCharge.size(); ++i) {
      programs.push_back({{"name", programs_[i]},
                          {"charge", sums_.programCharge[i]},
                          {"connection_seconds", sums_.programSeconds[i]}});
    }
    total["programs"] = std::move(programs);
    ordered_json nets = ordered_json::array();
    for (std::size_t i = 0; i < nets_.size() && i < sums_.netFee.size(); ++i) {
      nets.push_back({{"number", nets_[i].first},
                      {"title", nets_[i].second},
                      {"fee", sums_.netFee[i]},
                      {"total_payable", sums_.netPayable[i]}});
    }
    total["nets"] = std::move(nets);
    total["total_payable"] = sums_.payable;
    const std::string text = total.dump(2, ' ', false, ordered_json::error_handler_t::replace);
    return out + "  \"total\": " + indented(text, "  ", false) + "\n}\n";
  }

 private:
  Sums sums_;
  std::vector<std::string> programs_;
  std::vector<std::pair<int, std::string>> nets_;
};

// Program names in a header, each once: a name met again gets its place (TERM (2)).
std::vector<std::string> uniqueNames(const std::vector<std::string>& names) {
  std::vector<std::string> out;
  for (std::size_t i = 0; i < names.size(); ++i) {
    std::string name = names[i];
    if (std::find(out.begin(), out.end(), name) != out.end()) {
      // The number is the place in the whole list, not a count of repeats: A, TERM, TERM gives A,
      // TERM, TERM (3).
      name += " (" + std::to_string(i + 1) + ")";
    }
    out.push_back(name);
  }
  return out;
}

// One row per period under a single header. The header waits for the first report, since its
// program and net columns depend on what that report holds; later rows rely on the same programs
// and nets in the same order.
class CsvHistory : public HistoryWriter {
 public:
  std::string period(const PeriodReport& r) override {
    std::string out;
    if (first_) {
      first_ = false;
      out = csvRow(header(r));
    }
    const TelephoneReport& t = r.telephone;
    // The order here must match kPeriodColumns entry for entry: nothing but position ties a value
    // to its heading, so a new field has to go into both lists at the same place.
    std::vector<std::string> f = {std::to_string(r.offset),
                                  isoDate(r.period.start),
                                  isoDate(r.period.end),
                                  std::to_string(r.period.periodDays),
                                  std::to_string(r.period.elapsedDays),
                                  std::to_string(t.total),
                                  csvNumber(t.forecast),
                                  std::to_string(t.previousTotal),
                                  csvPercent(t.ratioToPrevious),
                                  std::to_string(t.target),
                                  csvPercent(t.ratioToTarget),
                                  std::to_string(t.connectionSeconds),
                                  csvPercent(t.nightShare),
                                  csvPercent(t.lateNightShare),
                                  std::to_string(t.perDay),
                                  std::to_string(t.teleJaws),
                                  csvNumber(t.teleJawsForecast),
                                  std::to_string(t.baseFee),
                                  std::to_string(t.dialCharge),
                                  std::to_string(t.subtotal),
                                  std::to_string(t.tax),
                                  std::to_string(t.totalWithTax),
                                  std::to_string(t.allLogs)};
    for (const ProgramReport& p : r.programs) {
      f.push_back(std::to_string(p.charge));
      f.push_back(std::to_string(p.seconds));
    }
    for (const NetReport& n : r.nets) {
      // The seven values follow the order of the seven keys in header; listAmountWithTax stands
      // under fee_with_tax and minutes under billed_minutes.
      for (const std::int64_t value : {n.fee, n.listAmountWithTax, n.minutes, n.extraInfoFee,
                                       n.specialDiscount, n.tax, n.totalPayable}) {
        f.push_back(std::to_string(value));
      }
    }
    f.push_back(std::to_string(r.totalPayable));
    return out + csvRow(f);
  }
  // A run without periods still yields a heading row, but only of the fixed columns, as no report
  // told which programs and nets there are.
  std::string finish(const HistoryRun&) override { return first_ ? csvRow(kPeriodColumns) : ""; }

 private:
  static inline const std::vector<std::string> kPeriodColumns = {
      "period.offset",
      "period.start",
      "period.end",
      "period.days",
      "period.elapsed_days",
      "telephone.total",
      "telephone.forecast",
      "telephone.previous_total",
      "telephone.ratio_to_previous",
      "telephone.target",
      "telephone.ratio_to_target",
      "telephone.connection_seconds",
      "telephone.night_share",
      "telephone.late_night_share",
      "telephone.detail.per_day",
      "telephone.detail.telejaws",
      "telephone.detail.telejaws_forecast",
      "telephone.detail.base_fee",
      "telephone.detail.dial_charge",
      "telephone.detail.subtotal",
      "telephone.detail.tax",
      "telephone.detail.total",
      "telephone.detail.all_logs"};
  static std::vector<std::string> header(const PeriodReport& r) {
    std::vector<std::string> h = kPeriodColumns;
    std::vector<std::string> names;
    for (const ProgramReport& p : r.programs) names.push_back(p.name);
    for (const std::string& name : uniqueNames(names)) {
      h.push_back("programs." + name + ".charge");
      h.push_back("programs." + name + ".connection_seconds");
    }
    for (const NetReport& n : r.nets) {
      for (const char* key : {"fee", "fee_with_tax", "billed_minutes", "extra_info_fee",
                              "special_discount", "tax", "total_payable"}) {
        h.push_back("nets." + n.title + "." + key);
      }
    }
    h.push_back("total_payable");
    return h;
  }
  bool first_ = true;
};

// The text form: two tables of the rows, each within 80 columns.
constexpr int kMaxWidth = 80;
// Ten characters for each date and four for " to " fill the column exactly, so the gap after it
// has to come from the left padding of the next column.
constexpr int kPeriodWidth = 24;  // "1993-04-21 to 1993-05-20"
// The widest line takes 24 + 6 + 13 + 13 for the columns, 2 blanks and 19 for the bar: 77 of the
// 80 columns.
constexpr int kBarWidth = 19;

// Widths are counted in display columns, not bytes, so that names with double-width characters
// still line up. Text that is too wide is cut here, while padLeft leaves it whole: a figure may
// push its line out but never loses digits.
std::string padRight(const std::string& text, int width) {
  const std::string cut = cutToWidth(text, width);
  return cut + std::string(static_cast<std::size_t>(std::max(0, width - displayWidth(cut))), ' ');
}
std::string padLeft(const std::string& text, int width) {
  const int w = displayWidth(text);
  return w >= width ? text : std::string(static_cast<std::size_t>(width - w), ' ') + text;
}
// A line without its trailing blanks, which some mail programs turn into something else.
std::string line(std::string text) {
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text + "\n";
}
std::string span(const ReportPeriod& p) {
  return isoDate(p.start) + " to " + isoDate(p.end);
}
std::string count(int n, const char* word) {
  return std::to_string(n) + " " + word + (n == 1 ? "" : "s");
}

// Collects during the run and writes everything in finish, because the longest bar, the column
// widths and the subtotals depend on all the rows; period therefore returns an empty string.
class TextHistory : public HistoryWriter {
 public:
  std::string period(const PeriodReport& report) override {
    if (rows_.rows.empty()) nets_ = historyNets(report);
    rows_.period(report);
    for (const LogWarning& w : report.warnings) {
      // Each report of a run repeats the warnings of the logs not opened, so equal ones are kept
      // once.
      if (std::find(warnings_.begin(), warnings_.end(), w) == warnings_.end())
        warnings_.push_back(w);
    }
    return {};
  }
  std::string finish(const HistoryRun&) override;

 private:
  // Rows grouped by the year their period ends in, each group with its subtotal.
  template <class RowText, class SubtotalText>
  std::string groups(RowText rowText, SubtotalText subtotal) const;
  std::string netTables() const;
  HistoryRows rows_;
  HistoryNets nets_;
  std::vector<LogWarning> warnings_;
};

template <class RowText, class SubtotalText>
std::string TextHistory::groups(RowText rowText, SubtotalText subtotal) const {
  // Calls rowText once for each row, in order, and subtotal with a label and a half-open range of
  // row indices. Periods ending in November 1993, December 1993 and January 1994 give subtotals
  // over 0 to 2 and 2 to 3, then the total over 0 to 3. Rows must be in date order, or a year
  // would be split into several groups.
  std::string out;
  const std::vector<HistoryRow>& rows = rows_.rows;
  std::size_t first = 0;
  for (std::size_t i = 0; i < rows.size(); ++i) {
    out += rowText(rows[i]);
    const bool last =
        i + 1 == rows.size() || rows[i + 1].period.end.year != rows[i].period.end.year;
    if (last) {
      out += subtotal("  " + std::to_string(rows[i].period.end.year) + " (" +
                          count(static_cast<int>(i + 1 - first), "period") + ")",
                      first, i + 1);
      first = i + 1;
    }
  }
  out += subtotal("Total (" + count(static_cast<int>(rows.size()), "period") + ")", 0, rows.size());
  return out;
}

std::string TextHistory::finish(const HistoryRun&) {
  const std::vector<HistoryRow>& rows = rows_.rows;
  std::string out;
  // Also guards the front() and back() below, which need at least one row.
  if (rows.empty()) return "mibo: no period\n";
  out += line("mibo: " + count(static_cast<int>(rows.size()), "period") + ", " +
              isoDate(rows.front().period.start) + " to " + isoDate(rows.back().period.end));
  out += warningLines(warnings_);
  out += "\n";
  std::int64_t most = 0;
  for (const HistoryRow& r : rows) most = std::max(most, r.telephone);
  const auto bar = [&](std::int64_t value) {
    if (value <= 0 || most <= 0) return std::string();
    // Adding half of most rounds to the nearest: with 1000 the largest, 500 gives (9500 + 500) /
    // 1000 = 10 marks and 1000 gives 19. A value of 10 would round to 0 and is raised to one mark,
    // so that a small charge still differs from none.
    const std::int64_t n = (value * kBarWidth + most / 2) / most;
    return std::string(static_cast<std::size_t>(std::max<std::int64_t>(n, 1)), '#');
  };
  // Period (24) Days (6) Telephone (13) Payable (13), a bar of the telephone total.
  out += line(padRight("Period", kPeriodWidth) + padLeft("Days", 6) + padLeft("Telephone", 13) +
              padLeft("Payable", 13));
  out += groups(
      [&](const HistoryRow& r) {
        return line(padRight(span(r.period), kPeriodWidth) +
                    padLeft(std::to_string(r.period.periodDays), 6) +
                    padLeft(grouped(r.telephone), 13) + padLeft(grouped(r.payable), 13) + "  " +
                    bar(r.telephone));
      },
      [&](const std::string& label, std::size_t from, std::size_t to) {
        std::int64_t telephone = 0;
        std::int64_t payable = 0;
        int days = 0;
        for (std::size_t i = from; i < to; ++i) {
          telephone += rows[i].telephone;
          payable += rows[i].payable;
          days += rows[i].period.periodDays;
        }
        return line(padRight(label, kPeriodWidth) + padLeft(std::to_string(days), 6) +
                    padLeft(grouped(telephone), 13) + padLeft(grouped(payable), 13));
      });
  out += "(yen; # the telephone total, " + grouped(most) + " yen the longest bar)\n";
  return out + netTables();
}

// The nets' fees: a column per net, as many as fit in 80 columns beside the period, the
// others in further tables of the same rows.
std::string TextHistory::netTables() const {
  const std::vector<HistoryRow>& rows = rows_.rows;
  const std::size_t nets = nets_.titles.size();
  if (nets == 0) return {};
  constexpr int kTitleColumns = 14;
  std::vector<int> widths(nets);
  for (std::size_t n = 0; n < nets; ++n) {
    std::int64_t total = 0;
    int widest = displayWidth(cutToWidth(nets_.titles[n], kTitleColumns));
    for (const HistoryRow& r : rows) {
      const std::int64_t fee = n < r.fees.size() ? r.fees[n] : 0;
      total += fee;
      widest = std::max(widest, displayWidth(grouped(fee)));
    }
    // The grand total is measured as well, since it can have more digits than any single fee. The
    // 2 added are the blanks that part a column from the one before it.
    widths[n] = std::max(widest, displayWidth(grouped(total))) + 2;
  }
  std::string out;
  std::size_t first = 0;
  while (first < nets) {
    std::size_t last = first;
    int used = kPeriodWidth;
    // The first net of a table is taken whatever its width; otherwise a column too wide for the
    // line would leave last at first and the outer loop would never end. With widths of 14, four
    // nets fit (24 + 56 = 80) and a fifth opens the next table.
    while (last < nets && (last == first || used + widths[last] <= kMaxWidth))
      used += widths[last++];
    out += "\n";
    std::string head = padRight("Net fees (yen)", kPeriodWidth);
    for (std::size_t n = first; n < last; ++n) {
      head += padLeft(cutToWidth(nets_.titles[n], widths[n] - 2), widths[n]);
    }
    out += line(head);
    // Serves rows and subtotals alike: a row is a range of one. A row with fewer fees than there
    // are titles counts as 0 for the rest.
    const auto fees = [&](const std::string& label, std::size_t from, std::size_t to) {
      std::string text = padRight(label, kPeriodWidth);
      for (std::size_t n = first; n < last; ++n) {
        std::int64_t sum = 0;
        for (std::size_t i = from; i < to; ++i)
          sum += n < rows[i].fees.size() ? rows[i].fees[n] : 0;
        text += padLeft(grouped(sum), widths[n]);
      }
      return line(text);
    };
    // groups hands over a row without its index, so this counter follows along; it relies on one
    // call per row in order and starts again at 0 for each table.
    std::size_t index = 0;
    out += groups(
        [&](const HistoryRow& r) {
          const std::size_t i = index++;
          return fees(span(r.period), i, i + 1);
        },
        fees);
    first = last;
  }
  return out;
}

}  // namespace

// Decides where a run over all periods begins. Net fees are not looked at, so a period with
// nothing but those counts as empty; a destination counts even when its charge is 0.
bool holdsCall(const PeriodReport& report) {
  if (report.telephone.total != 0 || report.telephone.connectionSeconds != 0 ||
      !report.destinations.empty()) {
    return true;
  }
  return std::any_of(report.programs.begin(), report.programs.end(),
                     [](const ProgramReport& p) { return p.charge != 0 || p.seconds != 0; });
}

HistoryRow historyRow(const PeriodReport& report) {
  HistoryRow row;
  row.period = report.period;
  row.telephone = report.telephone.total;
  // Fees keep the order of the report's nets, the same order in which historyNets takes the
  // titles, so index n means the same net in both.
  for (const NetReport& n : report.nets) row.fees.push_back(n.fee);
  row.payable = report.totalPayable;
  return row;
}

HistoryNets historyNets(const PeriodReport& report) {
  HistoryNets nets;
  for (const NetReport& n : report.nets) nets.titles.push_back(n.title);
  return nets;
}

std::string HistoryRows::period(const PeriodReport& report) {
  // Has to be tested before the row is added, as the titles are taken from the first report only.
  if (rows.empty()) nets = historyNets(report);
  rows.push_back(historyRow(report));
  return {};
}

std::unique_ptr<HistoryWriter> makeJsonHistory() {
  return std::make_unique<JsonHistory>();
}
std::unique_ptr<HistoryWriter> makeCsvHistory() {
  return std::make_unique<CsvHistory>();
}
std::unique_ptr<HistoryWriter> makeTextHistory() {
  return std::make_unique<TextHistory>();
}

// Steps the calendar back to the oldest period, loads forward from there and passes each report to
// the callback, so nothing but warnings and counts is kept for the whole run. The context is
// changed on the way and does not return to the period shown before.
HistoryRun gatherHistory(Context& ctx, const HistoryRange& range,
                         const std::function<void(const PeriodReport&)>& each) {
  HistoryRun run;
  const std::vector<LogWarning> unopened = unopenedLogs(ctx);
  const auto note = [&](const GatheredReport& g) {
    // Read errors add up over the loadings, so a log that fails in three periods counts three
    // times, while its warning is listed once.
    run.readErrors += g.readErrors;
    for (const LogWarning& w : g.report.warnings) {
      if (std::find(run.warnings.begin(), run.warnings.end(), w) == run.warnings.end()) {
        run.warnings.push_back(w);
      }
    }
  };
  int from = std::clamp(range.from, kFurthestBack, 0);
  // An end before the start is raised to the start: from -3 to -5 becomes the single period -3.
  int to = std::clamp(range.to, from, 0);
  // For all periods, the current one is loaded first: its loading indexes every log, and
  // the index tells where the earliest call lies. It is handed on last.
  std::optional<GatheredReport> current;
  if (range.all) {
    readToday(ctx);
    current = gatherShownPeriod(ctx, 0, unopened);
    note(*current);
    // Taken right after the current period's loading, while the calendar is still on today's
    // period and the log indexes are filled.
    from = firstOffset(ctx);
    to = 0;
  }
  // The steps below count from today's period, so the calendar is set there again first; a start
  // of -3 then takes three steps.
  readToday(ctx);
  for (int step = 0; step > from; --step) stepShownPeriod(ctx, -1);
  bool started = !range.all;
  const auto handOn = [&](int offset, const GatheredReport& loaded) {
    // Of all periods, those before the first call are left out.
    if (started || offset == to || holdsCall(loaded.report)) {
      started = true;
      each(loaded.report);
      ++run.periods;
    }
  };
  // The current period of all is loaded already.
  const int last = current ? to - 1 : to;
  // When the earliest offset is 0 and the current period is loaded already, last is -1 and there
  // is nothing more to load.
  if (from <= last) {
    loadPeriods(ctx, from, last, [&](int offset, const PeriodLoad& load) {
      // The figures are gathered inside the callback because they are read from the context's
      // totals, which the next period's loading replaces.
      const GatheredReport loaded = gatherLoadedPeriod(ctx, offset, unopened, load);
      note(loaded);
      handOn(offset, loaded);
    });
  }
  // Handed on last to keep the order oldest first. Its warnings and read errors were noted when it
  // was loaded; noting them here again would count the errors twice.
  if (current) handOn(to, *current);
  return run;
}

}  // namespace mibo
