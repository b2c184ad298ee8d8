// The setup check: which files were found where, what each reader passed over and why,
// what each log gave, each net's fee rules in words, and what the adjustments apply to.
#include "report/check.h"

#include <algorithm>
#include <cstdio>
#include <vector>

#include "charges/charges.h"
#include "config/config.h"
#include "report/file_scan.h"
#include "report/text.h"

namespace mibo {

namespace {

// Rejected log lines quoted per program; further ones are still counted, so a log that doesn't fit
// its layout at all can't fill the report.
constexpr int kShownRejects = 3;
// Width of the quoted text alone: quotedText adds the quotation marks and the three dots on top of
// it.
constexpr int kQuoteColumns = 60;

// The lines of the report with their counts of errors and warnings.
class Findings {
 public:
  void say(int indent, const std::string& text) { add(indent, text); }
  // Counts and marks the line in one step, so the totals of the result line agree with the marked
  // lines. A finding written through say() stays out of the totals.
  void warn(int indent, const std::string& text) {
    ++warnings_;
    add(indent, "warning: " + text);
  }
  void fail(int indent, const std::string& text) {
    ++errors_;
    add(indent, "error: " + text);
  }
  void blank() { text_ += '\n'; }
  // Closes the report. The result line goes into the returned copy, while the blank line before it
  // stays in text_, so this is meant to be called once. The status and configurationFound keep
  // their defaults here; checkSetup fills them in.
  CheckReport finish() {
    CheckReport report;
    blank();
    report.text =
        text_ + "Result: " + count(errors_, "error") + ", " + count(warnings_, "warning") + ".\n";
    report.errors = errors_;
    report.warnings = warnings_;
    return report;
  }
  // The plural is made by adding "s": count(1, "line") gives "1 line", count(0, "line") gives "0
  // lines". Words with another plural don't fit.
  static std::string count(int n, const char* word) {
    return std::to_string(n) + " " + word + (n == 1 ? "" : "s");
  }

 private:
  // The indent must not be negative: the cast would turn it into a huge length.
  void add(int indent, const std::string& text) {
    text_ += std::string(static_cast<std::size_t>(indent), ' ') + text + '\n';
  }
  std::string text_;
  int errors_ = 0;
  int warnings_ = 0;
};

// A file's text quoted for a report line.
std::string quotedText(std::string_view sjisText) {
  const std::string text = shownText(sjisText);
  // Converted first, cut second, so that the width is measured on the text as shown, not on its
  // Shift-JIS bytes.
  const std::string cut = cutToWidth(text, kQuoteColumns);
  // A result shorter than the whole text is the sign that something was cut; text that fits gets
  // no dots.
  return "\"" + cut + (cut.size() < text.size() ? "...\"" : "\"");
}

// Where a configuration file was found: the paths tried in order, the one used, and
// those that exist but were passed over.
struct Located {
  // In search order and without repeats, including the path in `used`.
  std::vector<std::string> tried;
  std::string used;                                             // empty when none opened
  std::vector<std::pair<std::string, std::string>> passedOver;  // path, why
};

// The first path that opens ends the search, so passedOver holds just candidates that stood before
// it. A file that is simply missing gets an empty reason from whyNotOpened and appears in `tried`
// alone.
Located locate(Context& ctx, const std::string& name) {
  Located found;
  for (const std::string& path : searchCandidates(ctx.search, name)) {
    // An empty search entry repeats a path already tried.
    if (std::find(found.tried.begin(), found.tried.end(), path) != found.tried.end()) continue;
    found.tried.push_back(path);
    // Opened as a test; the content is read later by the readers themselves. Using the program's
    // own opening routine keeps the verdict the same as theirs.
    if (openTextFile(ctx, path)) {
      found.used = path;
      return found;
    }
    const std::string why = whyNotOpened(path);
    if (!why.empty()) found.passedOver.emplace_back(path, why);
  }
  return found;
}

// An empty list gives an empty text. Full paths are shown, since a relative one would depend on
// the directory the program was started in.
std::string searchedList(const Located& found) {
  std::string list;
  for (const std::string& path : found.tried) list += (list.empty() ? "" : ", ") + fullPath(path);
  return list;
}

// What the byte-level look at a file found that the program's reading passes over.
void fileWarnings(Findings& out, int indent, const std::string& path) {
  // The scan refuses everything but regular files, so a device or pipe gets no byte-level
  // warnings.
  const FileBytes bytes = scanFileBytes(path);
  if (!bytes.opened) return;
  // A judgement from the bytes, not a certainty: they must be valid UTF-8, hold something beyond
  // ASCII and fit Shift-JIS badly. A pure ASCII file never triggers it.
  if (bytes.looksUtf8()) {
    out.warn(indent,
             "the file is UTF-8, not Shift-JIS: its Japanese text will be garbled "
             "(convert it, for example with iconv -f UTF-8 -t CP932)");
  }
  if (bytes.loneCr > 0) {
    out.warn(indent, "it ends lines with CR alone (" + std::to_string(bytes.loneCr) +
                         " times, first on line " + std::to_string(bytes.firstLoneCrLine) +
                         "): the program takes such a CR as part of the line, not as its end");
  }
  // The limit is on the content without its line end: 254 bytes and the line feed just fill one
  // read of 255. A line of 600 bytes plus line feed comes as pieces of 255, 255 and 91 bytes.
  if (bytes.longLines > 0) {
    out.warn(indent, Findings::count(bytes.longLines, "line") + " longer than 254 bytes (first " +
                         "line " + std::to_string(bytes.firstLongLine) + ", the longest " +
                         std::to_string(bytes.longestLine) +
                         " bytes): each is read in pieces of 255 bytes, every piece as a line "
                         "of its own");
  }
  // A Ctrl-Z followed by nothing but line ends or more Ctrl-Zs loses no text and gets no warning.
  if (bytes.textAfterCtrlZ) {
    out.warn(indent, "a Ctrl-Z on line " + std::to_string(bytes.ctrlZLine) +
                         " ends the file for the program: the text after it (" +
                         Findings::count(bytes.linesAfterCtrlZ, "line") + ") is never read");
  }
}

// The files of the search that exist but could not be used.
void reportPassedOver(Findings& out, const Located& found) {
  for (const auto& [path, why] : found.passedOver) {
    out.warn(2, fullPath(path) + " is " + why + ": passed over");
  }
}

// The note of a line a configuration reader passed over.
std::string passedLineText(const PassedLine& note) {
  const std::string at = "line " + std::to_string(note.lineNumber) + ": ";
  const std::string text = quotedText(note.text);
  // There is no default label, so compilers can point out an enumerator without a case. The return
  // after the switch covers a value that matches none.
  switch (note.why) {
    case PassedOver::UnknownKey:
      return at + text + " matches no key: ignored";
    case PassedOver::NoSuchSlot:
      return at + text + " names a number the key has no place for: ignored";
    case PassedOver::NoValueLine:
      return at + text + " is the last line: its value line is missing, so it is ignored";
    case PassedOver::NoLayout:
      return at + "the program line " + text +
             " has no layout in parentheses: none of its log lines can be read";
    case PassedOver::ShortLayout:
      // For this reason note.detail holds the number of layout values the line does give.
      return at + "the program line " + text + " gives " + std::to_string(note.detail) +
             " of the 9 layout values: the missing ones are 0";
    case PassedOver::NoLogPath:
      return at + "the program line " + text + " is the last line: its log path is missing, " +
             "so the program is ignored";
    case PassedOver::ExtraProgram:
      return at + "the program line " + text + " is one more than the 10 the table holds: ignored";
    case PassedOver::NoColon:
      return at + text + " has no ':' before its value: ignored";
    case PassedOver::OutsideBlock:
      return at + text + " stands outside #START ... #END: ignored";
    case PassedOver::SecondStart:
      return at + "a second #START before #END: ignored (the block goes on)";
    case PassedOver::ExtraNet:
      return at + "the net " + text + " is one more than the 10 the table holds: ignored";
    case PassedOver::UnclosedBlock:
      return at + "the net " + text + " has no #END: the file ends inside its block (it counts)";
    case PassedOver::NotAKeyLine:
      return at + text +
             " is no key (#), program (@) or comment (;), nor the value of a key: ignored";
  }
  return at + text;
}

// The lines passed over, then the numbers kept otherwise than written, each naming the
// file, the line, the value written and the value mibo goes on with.
void reportNotes(Findings& out, const ReadNotes& notes, const std::string& file) {
  for (const PassedLine& note : notes.lines) out.warn(2, passedLineText(note));
  for (const NumberNote& note : notes.numbers) {
    out.warn(2, file + " line " + std::to_string(note.lineNumber) + ": " + note.field + " " +
                    quotedText(note.written) + " " + note.why + ": mibo uses " + note.used);
  }
}

// The closing day of a period start day, in words.
std::string closingDay(int periodStartDay) {
  // Start days 0 and 1 both mean calendar months. Otherwise the closing day is the day before the
  // start: 21 gives "closing day 20: periods run from day 21 to day 20 of the next month".
  if (periodStartDay <= 1) return "no closing day: periods are calendar months";
  return "closing day " + std::to_string(periodStartDay - 1) + ": periods run from day " +
         std::to_string(periodStartDay) + " to day " + std::to_string(periodStartDay - 1) +
         " of the next month";
}

// "yy/mm/dd" with two-digit years, as the program reads them.
std::string shortDate(int year, int month, int day) {
  // Year 26, month 3, day 5 gives '26/03/05. The format pads but doesn't shorten, so the year must
  // already have two digits.
  char text[32];
  std::snprintf(text, sizeof text, "'%02d/%02d/%02d", year, month, day);
  return text;
}

// "23:00" for a minute of the day.
std::string clockTime(int minuteOfDay) {
  // A bound that is not set is -1. describeRules skips a rule with both bounds unset, but one with
  // a single unset bound gets here and shows the bare number. 1380 gives 23:00.
  if (minuteOfDay < 0) return std::to_string(minuteOfDay);
  char text[16];
  std::snprintf(text, sizeof text, "%02d:%02d", minuteOfDay / 60, minuteOfDay % 60);
  return text;
}

// "10 yen per 3 minutes".
std::string rate(const FeeRule& rule) {
  // An amount without minutes can't be put as a rate, so the amount itself is left out of the
  // text.
  if (rule.unitMinutes == 0) return "nothing (no minutes for its amount)";
  const std::string per =
      rule.unitMinutes == 1 ? "minute" : std::to_string(rule.unitMinutes) + " minutes";
  return grouped(rule.amount) + " yen per " + per;
}

// The net's fee rules as the billing applies them.
void describeRules(Findings& out, const NetEntry& net) {
  // The count is used to index net.rules, so it is held to the range 0 to 6 before the first
  // access.
  const int rules = std::clamp<int>(net.ruleCount, 0, 6);
  // Returns a copy of the rule; the const references bound to it below keep that copy alive to the
  // end of their loop pass.
  const auto rule = [&](int r) { return net.rules[static_cast<std::size_t>(r)]; };
  if (rules == 0) {
    out.warn(5, "no FEE line: every call bills 0 yen");
  } else if (net.ruleKind == RuleKind::TimeWindows) {
    // FEE0 is the fallback for calls that no other rule takes, so the loop starts at 1 and FEE0 is
    // described last.
    for (int r = 1; r < rules; ++r) {
      const FeeRule& f = rule(r);
      // Both bounds at -1 mean the rule was given no window. The tiers below use the same mark.
      if (f.low == -1 && f.high == -1) {
        out.warn(5, "FEE" + std::to_string(r) + " has no time window: it never applies");
        continue;
      }
      out.say(5, "FEE" + std::to_string(r) + ": " + rate(f) + ", " + clockTime(f.low) + "–" +
                     clockTime(f.high) + " (a call wholly inside the window)");
    }
    out.say(5, "FEE0: " + rate(rule(0)) + " for every other call");
  } else if (net.ruleKind == RuleKind::MinuteTiers) {
    for (int r = 1; r < rules; ++r) {
      const FeeRule& f = rule(r);
      if (f.low == -1 && f.high == -1) {
        out.warn(5, "FEE" + std::to_string(r) + " has no minute tier: it never applies");
        continue;
      }
      // An upper bound of 32767 is worded as an open end: a low of 61 gives "minutes from 61 of
      // the period", while 1 and 60 give "minutes 1–60 of the period".
      const std::string span = f.high == 32767
                                   ? "from " + std::to_string(f.low)
                                   : std::to_string(f.low) + "–" + std::to_string(f.high);
      out.say(5, "FEE" + std::to_string(r) + ": minutes " + span + " of the period at " + rate(f));
    }
    out.say(5, "FEE0: " + rate(rule(0)) + " for a call no tier takes");
  } else {
    out.say(5, "FEE0: " + rate(rule(0)));
    // Further rules are reported as unused here because the kind of the net gives them no
    // condition to apply by. With four rules the text names FEE1–FEE3.
    if (rules > 1) {
      out.warn(5, "FEE1–FEE" + std::to_string(rules - 1) +
                      " are not used: the last FEE line has neither a time window nor a "
                      "minute tier, so every call is billed by FEE0");
    }
  }
  // Both values come off the seconds before the division. With a sum of 5, a call of 122 seconds
  // bills 117 / 60 + 1 = 2 minutes; without it, 122 / 60 + 1 = 3. The clause is left out when the
  // sum is 0.
  const int unbilled = net.changeSec + net.fix;
  out.say(5, "a call bills whole minutes: its seconds" +
                 (unbilled != 0 ? " less " + std::to_string(unbilled) : std::string()) +
                 " divided by 60, plus 1");
  // Zero means not set for the base fee, the maximum and the minimum alike, so each is mentioned
  // just when it has a value.
  if (net.baseFee != 0) out.say(5, "base fee " + grouped(net.baseFee) + " yen");
  if (net.feeMax != 0) out.say(5, "at most " + grouped(net.feeMax) + " yen in the shown period");
  if (net.feeMin != 0) {
    out.say(5, "minimum fee " + grouped(net.feeMin) + " yen (the screens mark a fee below it)");
  }
}

void checkNets(Findings& out, Context& ctx) {
  // The count indexes netTable and netMerged below, so it is held to the size of the tables.
  const int nets = std::clamp(ctx.config.netCount, 0, kMaxNets);
  out.blank();
  out.say(0, "Nets: " + std::to_string(nets));
  // The period loading folds nets with equal titles; the same code tells which here.
  mergeNetsWithEqualTitle(ctx);
  for (int n = 0; n < nets; ++n) {
    const NetEntry& net = ctx.config.netTable[static_cast<std::size_t>(n)];
    out.say(2, std::to_string(n + 1) + ". " + quotedText(net.title));
    // This flag is set by mergeNetsWithEqualTitle, which must therefore have run before the loop.
    if (ctx.totals.netMerged[static_cast<std::size_t>(n)] != 0) {
      int into = 0;
      // Finds the earliest net with this title; the bound n ends the search at the net itself. If
      // nets 1 and 3 share a title, net 3 is reported as folded into net 1.
      while (into < n && ctx.config.netTable[static_cast<std::size_t>(into)].title != net.title) {
        ++into;
      }
      out.say(5, "folded into net " + std::to_string(into + 1) +
                     " (same title): its calls and fees count there, and it is not shown");
    }
    // A start day of 0 marks a net without a C_DAY line. It is worth a remark just when the main
    // periods begin later than day 1; otherwise both calendars are the same and closingDay says
    // enough.
    if (net.periodStartDay == 0 && ctx.config.settings.periodStartDay > 1) {
      out.say(5,
              "no C_DAY line: periods are calendar months, not those of the main "
              "configuration (an empty C_DAY: takes its closing day)");
    } else {
      out.say(5, closingDay(net.periodStartDay));
    }
    std::string names;
    // Empty name slots are skipped, so gaps between names do no harm; a net whose slots are all
    // empty gets the warning.
    for (const std::string& name : net.names) {
      if (!name.empty()) names += (names.empty() ? "" : ", ") + quotedText(name);
    }
    if (names.empty()) {
      out.warn(5, "no NAME: no call is billed to this net");
    } else {
      out.say(5, "calls to " + names);
    }
    describeRules(out, net);
  }
}

// The number of the physical line the reader handed over last.
struct LineNumbers {
  int number = 0;
  // True when the next piece begins a new physical line. A long line that comes in three pieces
  // raises the number at the first; the other two keep it, since the piece before them had no line
  // feed.
  bool lineStart = true;
  // Must be called once for each successful next(), before a blank or rejected line is skipped, or
  // every later line number is wrong.
  void took(const LineBuffer& line) {
    if (lineStart) ++number;
    lineStart = line.length > 0 && line.text[line.length - 1] == '\n';
  }
};

// A buffer of length 0 counts as blank. Only space, tab and line feed are passed; a CR or a
// two-byte Shift-JIS space makes the line count as text.
bool blankLine(const LineBuffer& line) {
  for (std::size_t i = 0; i < line.length; ++i) {
    const char c = line.text[i];
    if (c != ' ' && c != '\t' && c != '\n') return false;
  }
  return true;
}

// Copies by length, so the result outlives the next read into the shared buffer. The bytes stay
// Shift-JIS; quotedText converts them.
std::string lineText(const LineBuffer& line) {
  std::size_t end = line.length;
  if (end > 0 && line.text[end - 1] == '\n') --end;
  return std::string(line.text, end);
}

// Why the log line was rejected, from the parser's own verdict.
std::string rejection(const SoftwareEntry& sw, LogLineFault fault) {
  // Layout columns count from 0 and are shown counting from 1: a timeColumn of 11 is reported as
  // column 12. Any other fault is worded as a date that didn't match.
  if (fault == LogLineFault::NoTime) {
    return "no time hh:mm:ss at column " + std::to_string(sw.timeColumn + 1);
  }
  std::string separators;
  // Zero entries are unused separator places; a layout with none but these gets a wording of its
  // own.
  for (const char c : sw.dateSeparators) {
    if (c != 0) separators.push_back(c);
  }
  if (separators.empty()) {
    return "no date at column " + std::to_string(sw.dateColumn + 1) +
           " (the layout gives no date separators)";
  }
  return "no date at column " + std::to_string(sw.dateColumn + 1) + " separated by one of " +
         quotedText(separators);
}

// One program: its log, what its lines gave, and what stands out.
void checkProgram(Findings& out, Context& ctx, int sw, CheckReport& status) {
  const SoftwareEntry& entry = ctx.config.softwareTable[static_cast<std::size_t>(sw)];
  out.say(2, std::to_string(sw + 1) + ". " + quotedText(entry.name));
  const std::string path = entry.logPath;
  auto reader = openTextFile(ctx, path);
  if (!reader) {
    // An empty path is not looked up at all. For a file that doesn't exist whyNotOpened returns an
    // empty text, which becomes "missing" on the next line.
    std::string why = path.empty() ? "" : whyNotOpened(path);
    if (why.empty()) why = "missing";
    out.fail(5, "log " + (path.empty() ? std::string("(no path)") : fullPath(path)) + ": " + why);
    // fail() just counts the error; the exit status travels separately and has to be set beside
    // it.
    status.status = kCheckFailed;
    return;
  }
  out.say(5, "log " + fullPath(path));
  fileWarnings(out, 5, path);
  LineNumbers numbers;
  // Counts what the reader hands over, not physical lines, so a long line adds one for each of its
  // pieces. Every piece ends up as blank, rejected or taken, and the three counts add up to this
  // one.
  int pieces = 0;
  int taken = 0;
  int blank = 0;
  int unknownMonth = 0;
  std::vector<std::string> rejects;
  int rejected = 0;
  CallRecord first;
  CallRecord last;
  while (reader->next(ctx.line)) {
    numbers.took(ctx.line);
    ++pieces;
    if (blankLine(ctx.line)) {
      ++blank;
      continue;
    }
    // A new record for each line, so that no field of an earlier call can carry over.
    CallRecord call;
    LogLineFault fault = LogLineFault::None;
    if (!parseLogLine(entry, ctx.line, call, &fault)) {
      // The count rises for every rejected line, but the text is built and kept for the first
      // three alone.
      if (rejected++ < kShownRejects) {
        rejects.push_back("line " + std::to_string(numbers.number) + ": " +
                          rejection(entry, fault) + ": " + quotedText(lineText(ctx.line)));
      }
      continue;
    }
    // First and last go by position in the log, not by date: in a log out of order the first call
    // shown may be the later one.
    if (taken++ == 0) first = call;
    last = call;
    // The parser accepts a line with an unknown month name and marks it with month 13. Such calls
    // are therefore also part of the taken count.
    if (call.month == 13) ++unknownMonth;
  }
  // Asked after the loop, because next() ends it in the same way at the end of the file and at an
  // error. What was read before the error is still reported below.
  if (reader->readError()) {
    out.fail(5, numbers.number == 0
                    ? std::string("log unreadable: a read error before its first line")
                    : "log unreadable: a read error after line " + std::to_string(numbers.number));
    status.status = kCheckFailed;
  }
  out.say(5, std::to_string(pieces) + " lines read: " + std::to_string(taken) +
                 " taken as calls, " + std::to_string(rejected) + " rejected, " +
                 std::to_string(blank) + " blank");
  for (const std::string& reject : rejects) out.say(7, reject);
  // Without a taken line both records are still empty, so there are no dates to show.
  if (taken > 0) {
    out.say(5, "first call " + shortDate(first.year, first.month, first.day) + ", last call " +
                   shortDate(last.year, last.month, last.day));
  } else {
    out.warn(5, "no line of the log is taken as a call: every figure of this program stays 0");
  }
  if (unknownMonth > 0) {
    out.warn(5, Findings::count(unknownMonth, "call") +
                    " with a month name other than Jan-Dec: they count in no period");
  }
}

// For a line whose year and month older versions read as two periods of a calendar
// (first day `first`): what they did with it and which period mibo takes it for.
std::string readTwoWays(const AdjustmentLine& a, int first, const std::string& calendar) {
  // `taken` is the period mibo chooses for the line's month, `before` the one of the preceding
  // month. January steps back to December with the year wrapping in two digits: 26/01 gives 25/12,
  // and 00/01 gives (0 + 99) % 100 = 99, so 99/12.
  const AggregationPeriod taken = periodFromMonth(a.year, a.month, first);
  const AggregationPeriod before = a.month == 1 ? periodFromMonth((a.year + 99) % 100, 12, first)
                                                : periodFromMonth(a.year, a.month - 1, first);
  // The month to write for the earlier period is asked from adjustmentMonth, not worked out here,
  // so the advice follows the same naming as the rest of the program.
  const YearMonth beforeNamed = adjustmentMonth(before, first);
  char named[16];
  std::snprintf(named, sizeof named, "%02d/%02d", beforeNamed.year, beforeNamed.month);
  char month[16];
  std::snprintf(month, sizeof month, "%02d/%02d", a.year, a.month);
  return "could be read two ways: older versions applied it to both " + calendar +
         " that started in " + month + " (from " + shortDate(a.year, a.month, 1) + " and from " +
         shortDate(taken.startYear, taken.startMonth, taken.startDay) +
         "); mibo takes it for the one from " +
         shortDate(taken.startYear, taken.startMonth, taken.startDay) + " to " +
         shortDate(taken.endYear, taken.endMonth, taken.endDay) + ", and writes " + named +
         " for the one before it (from " +
         shortDate(before.startYear, before.startMonth, before.startDay) + ")";
}

// The adjustment lines per kind, those that apply to nothing, and those older versions
// applied to two periods.
void checkAdjustments(Findings& out, Context& ctx, const std::string& path) {
  auto reader = openTextFile(ctx, path);
  if (!reader) return;
  LineNumbers numbers;
  // Indexed by the value of the kind: 0 unknown, 1 TM, 2 FM, 3 FP, 4 FG, as the summary at the end
  // reads it. A new kind needs a larger array and a place in that summary.
  int counts[5] = {};
  while (reader->next(ctx.line)) {
    numbers.took(ctx.line);
    if (blankLine(ctx.line)) continue;
    const AdjustmentLine a = parseAdjustmentLine(ctx.line);
    ++counts[static_cast<int>(a.kind)];
    const std::string at =
        "line " + std::to_string(numbers.number) + ": " + quotedText(lineText(ctx.line)) + " ";
    switch (a.kind) {
      case AdjustmentKind::Unknown:
        out.warn(4, at + "is of none of the kinds TM, FM, FP, FG: it applies to nothing");
        break;
      case AdjustmentKind::TM: {
        if (!adjustmentNamesBand(a.text)) {
          out.warn(4, at + "names no band (NOON, NIGHT, NIGHTJAWS, MIDNIGHT): it changes the "
                           "total only");
        }
        // TM lines follow the main calendar; the fee lines below use the start day of each net
        // they are for.
        const int first = ctx.config.settings.periodStartDay;
        if (olderVersionsSharedMonth(a.month, first)) {
          out.warn(4, at + readTwoWays(a, first, "main periods"));
        }
        break;
      }
      case AdjustmentKind::FM:
      case AdjustmentKind::FP:
      case AdjustmentKind::FG: {
        // Bit n stands for the net at index n: a value of 5 (bits 0 and 2) means the first and
        // third net of the list. Zero leaves the loop below without work, so the warning needs no
        // break.
        const std::uint32_t nets = adjustmentNets(ctx.config, a.text);
        if (nets == 0) {
          out.warn(4, at + "names no net's title: it applies to nothing");
        }
        // Once for each closing day among the nets it is for.
        std::vector<int> firstDays;
        for (int n = 0; n < kMaxNets; ++n) {
          if (((nets >> n) & 1U) == 0) continue;
          const NetEntry& net = ctx.config.netTable[static_cast<std::size_t>(n)];
          const int first = net.periodStartDay;
          if (!olderVersionsSharedMonth(a.month, first)) continue;
          // The two readings depend on the start day alone, so nets sharing one would repeat the
          // same advice. Nets starting on days 21, 21 and 11 give two warnings, the first naming
          // the first net.
          if (std::find(firstDays.begin(), firstDays.end(), first) != firstDays.end()) continue;
          firstDays.push_back(first);
          out.warn(4, at + readTwoWays(a, first, "periods of the net " + quotedText(net.title)));
        }
        break;
      }
    }
  }
  // A warning, not an error: the exit status stays as it is, unlike after a read error in a log.
  if (reader->readError()) {
    out.warn(2, "a read error after line " + std::to_string(numbers.number) +
                    ": the lines after it are not applied");
  }
  out.say(2, "lines per kind: TM " + std::to_string(counts[1]) + ", FM " +
                 std::to_string(counts[2]) + ", FP " + std::to_string(counts[3]) + ", FG " +
                 std::to_string(counts[4]) + ", other " + std::to_string(counts[0]));
}

}  // namespace

CheckReport checkSetup(Context& ctx) {
  Findings out;
  // Collects the exit status alone; text and counts gather in `out`, and the two are joined at the
  // end.
  CheckReport status;

  // Without a clock the date shown is that of a default CivilDate, and the current period is left
  // out further down.
  const CivilDate today = ctx.clock != nullptr ? ctx.clock->today() : CivilDate{};
  char date[32];
  std::snprintf(date, sizeof date, "%04d-%02d-%02d", today.year, today.month, today.day);
  out.say(0, std::string("mibo --check, today ") + date);
  out.blank();

  // The main configuration.
  const std::string cfgName = ctx.options.configFileName;
  const Located cfg = locate(ctx, cfgName);
  ReadNotes cfgNotes;
  // Decides whether the programs are checked; the nets are listed either way.
  bool haveConfig = false;
  if (cfg.used.empty()) {
    out.fail(0, "Main configuration " + cfgName + ": not found. Searched: " + searchedList(cfg));
    reportPassedOver(out, cfg);
    status.status = kCheckFailed;
  } else {
    out.say(0, "Main configuration: " + fullPath(cfg.used));
    reportPassedOver(out, cfg);
    fileWarnings(out, 2, cfg.used);
    // Fills ctx.config, which the closing day, the programs, the nets and the adjustments below
    // all rely on, so it has to come first.
    const FileRead read = readMainConfig(ctx, &cfgNotes);
    haveConfig = read.found;
    if (read.readError) {
      out.fail(2, "unreadable: a read error part-way; the values before it stand");
      status.status = kCheckFailed;
    }
    reportNotes(out, cfgNotes, cfgName);
    out.say(2, closingDay(ctx.config.settings.periodStartDay));
    if (haveConfig && ctx.clock != nullptr) {
      // The day must be known before the period can be completed, and the period completed before
      // its entry in the table is read.
      readToday(ctx);
      completeMainPeriodEnd(ctx, 0);
      const AggregationPeriod& p = ctx.calendar.periodTable[0][0];
      char period[64];
      // Pads with blanks, where shortDate pads with zeros: '26/ 3/ 5.
      std::snprintf(period, sizeof period, "'%2d/%2d/%2d to '%2d/%2d/%2d", p.startYear,
                    p.startMonth, p.startDay, p.endYear, p.endMonth, p.endDay);
      out.say(2, std::string("the current period, as the screen writes it: ") + period);
    }
  }

  // The net definitions.
  const std::string netName = ctx.options.netFileName;
  const Located nets = locate(ctx, netName);
  if (nets.used.empty()) {
    // Plain text, neither warning nor error: a setup without nets is allowed and leaves the exit
    // status alone.
    out.say(0, "Net definitions " + netName +
                   ": not found, so there are no nets. Searched: " + searchedList(nets));
    reportPassedOver(out, nets);
  } else {
    out.say(0, "Net definitions: " + fullPath(nets.used));
    reportPassedOver(out, nets);
    fileWarnings(out, 2, nets.used);
    ReadNotes netNotes;
    if (readNetDefinitions(ctx, &netNotes).readError)
      out.warn(2, "a read error part-way: the nets before it stand");
    reportNotes(out, netNotes, netName);
  }

  // Where the adjustments are.
  const std::string adjName = ctx.options.adjustFileName;
  // Located here, but its lines are checked at the end, because they are matched against the nets.
  const Located adj = locate(ctx, adjName);
  if (adj.used.empty()) {
    // Created where the main configuration was found, as the dialog does.
    const std::string created = adjustmentPath(ctx);
    out.say(0, "Adjustments " + adjName +
                   ": not found, so there are no corrections yet (normal; the first "
                   "correction creates " +
                   fullPath(created) + "). Searched: " + searchedList(adj));
    reportPassedOver(out, adj);
    // Empty in the normal case, where the file doesn't exist yet. A reason means that something
    // unusable, such as a directory, already stands at that path.
    const std::string why = whyNotOpened(created);
    if (!why.empty()) {
      out.warn(2, "a correction would be appended to " + fullPath(created) + ", which is " + why +
                      ": it could not be saved");
    }
  } else {
    out.say(0, "Adjustments: " + fullPath(adj.used));
    reportPassedOver(out, adj);
    fileWarnings(out, 2, adj.used);
  }

  if (haveConfig) {
    // The count indexes softwareTable, so it is held to the size of the table.
    const int programs = std::clamp(ctx.config.softwareCount, 0, kMaxPrograms);
    out.blank();
    out.say(0, "Communication programs: " + std::to_string(programs));
    // One bad log sets the failed status for the whole check, yet the remaining programs are still
    // looked at.
    for (int sw = 0; sw < programs; ++sw) checkProgram(out, ctx, sw, status);
  }

  checkNets(out, ctx);

  if (!adj.used.empty()) {
    out.blank();
    out.say(0, "Adjustment lines:");
    checkAdjustments(out, ctx, adj.used);
  }

  CheckReport report = out.finish();
  // finish() returns a fresh report whose status is kCheckOk; without this copy a failed check
  // would end as a good one.
  report.status = status.status;
  report.configurationFound = haveConfig;
  return report;
}

}  // namespace mibo
