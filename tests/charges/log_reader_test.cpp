// Log reader tests: lines against layouts (dates, separators, charges, end times, names),
// and whole logs: blank lines, lines in pieces, missing files and read errors.
#include <gtest/gtest.h>

#include <cstring>
#include <random>

#include "charges/charges_internal.h"
#include "config/config.h"
#include "support/charges_fixture.h"
#include "support/memory_files.h"

namespace mibo::test {
namespace {

// Numeric and EndTime differ in one flag, the one that makes the logged time the call's end.
// NumericTrim drops the last word of the name and accepts only the slash between date parts.
// MonthName reads a different line, with the month as a word.
enum Layout { Numeric, EndTime, MonthName, NumericTrim };

// The layouts of the cases, in the configuration's 1-based columns.
SoftwareEntry layoutOf(Layout which) {
  // The columns follow from the line builders below. In a numeric line the eight-character date
  // fills columns 1 to 8, so the time starts at 10, the duration at 19, the charge at 28 and the
  // name at 35. In a month-name line the year stands at 8 and each later field one column further
  // right than in a numeric line. A change to a builder has to be matched here.
  switch (which) {
    case Numeric:
      return layout(1, 10, 19, 28, 35, 0, 0, 20, 0, "/-");
    case EndTime:
      return layout(1, 10, 19, 28, 35, 0, 1, 20, 0, "/-");
    case MonthName:
      return layout(8, 11, 20, 29, 36, 1, 0, 20, 1);
    case NumericTrim:
      return layout(1, 10, 19, 28, 35, 1, 0, 20, 0, "/");
  }
  return {};
}

// A line of the numeric layouts: date, time, duration, six-character charge and name.
std::string numericLine(const std::string& date, const std::string& time,
                        const std::string& duration, const std::string& charge,
                        const std::string& name) {
  return date + " " + time + " " + duration + " " + charge + " " + name + "\n";
}

// A line of the month-name layout: "Mar 15 94 23:10:05 00:12:30  1,234 name...".
std::string monthLine(const std::string& monthDayYear, const std::string& charge,
                      const std::string& name) {
  return monthDayYear + " 23:10:05 00:12:30 " + charge + " " + name + "\n";
}

// One row of the table: a line, the layout to read it with and the record expected. The start and
// the duration are in seconds. Rows with accepted false carry zeros and an empty name only as
// fillers, since nothing is compared after a rejection.
struct LineCase {
  const char* what;
  Layout layout;
  std::string line;
  bool accepted;
  int year, month, day;
  std::int32_t start, duration, charge;
  std::string name;
};

// Parses one line with a layout as the current program.
bool parseWith(Context& ctx, Layout which, const std::string& text, CallRecord& out) {
  // The whole entry is replaced on each call, so no setting of one case's layout survives into the
  // next.
  ctx.config.softwareTable[0] = layoutOf(which);
  ctx.config.softwareCount = 1;
  ctx.line.assign(text);
  return parseLogLine(ctx.config.softwareTable[0], ctx.line, out);
}

TEST(ParseLogLine, LinesAndLayouts) {
  // The three lengths straddle a limit: 34 characters and the line end make 35, and the name is
  // kept. With 35 or 40 characters the line end falls further out and the expected name is empty,
  // not a shortened one.
  const std::string name34(34, 'N');
  const std::string name35(35, 'N');
  const std::string name40(40, 'N');
  // Worked values: 23:10:05 is 82800 + 600 + 5 = 83405 seconds and 00:12:30 is 750. With EndTime
  // the start is the logged time less the duration: 00:05:00 less 00:10:00 is 300 - 600 = -300, so
  // the date goes back a day and the start becomes 86400 - 300 = 86100. The date goes back one day
  // at most: 01:00:00 less 30:00:00 is still negative after adding a day, and the start is then
  // held at 0.
  const LineCase cases[] = {
      {"numeric date, start time, name to the line end", Numeric,
       numericLine("94/03/15", "23:10:05", "00:12:30", "   180", "MYNET"), true, 94, 3, 15, 83405,
       750, 180, "MYNET"},
      {"the second separator", Numeric,
       numericLine("94-03-15", "23:10:05", "00:12:30", "   180", "MYNET"), true, 94, 3, 15, 83405,
       750, 180, "MYNET"},
      {"two different separators", Numeric,
       numericLine("94-03/15", "23:10:05", "00:12:30", "   180", "MYNET"), false, 0, 0, 0, 0, 0, 0,
       ""},
      {"a separator that is not configured", Numeric,
       numericLine("94.03.15", "23:10:05", "00:12:30", "   180", "MYNET"), false, 0, 0, 0, 0, 0, 0,
       ""},
      {"a time without colons", Numeric,
       numericLine("94/03/15", "23.10.05", "00:12:30", "   180", "MYNET"), false, 0, 0, 0, 0, 0, 0,
       ""},
      {"numbers with leading blanks", Numeric,
       numericLine(" 4/ 3/ 5", "23:10:05", "00:12:30", "   180", "MYNET"), true, 4, 3, 5, 83405,
       750, 180, "MYNET"},
      {"any character between the duration's pairs", Numeric,
       numericLine("94/03/15", "23:10:05", "01.02.03", "   180", "MYNET"), true, 94, 3, 15, 83405,
       3723, 180, "MYNET"},
      {"a charge with a comma", Numeric,
       numericLine("94/03/15", "23:10:05", "00:12:30", "12,345", "MYNET"), true, 94, 3, 15, 83405,
       750, 12345, "MYNET"},
      {"a blank, 1, a comma, 2, 3, 4", Numeric,
       numericLine("94/03/15", "23:10:05", "00:12:30", " 1,234", "MYNET"), true, 94, 3, 15, 83405,
       750, 1234, "MYNET"},
      {"a charge of blanks and a hyphen", Numeric,
       numericLine("94/03/15", "23:10:05", "00:12:30", "     -", "MYNET"), true, 94, 3, 15, 83405,
       750, 0, "MYNET"},
      {"trailing blanks stay in the name", Numeric,
       numericLine("94/03/15", "23:10:05", "00:12:30", "   180", "MYNET  "), true, 94, 3, 15, 83405,
       750, 180, "MYNET  "},
      {"a 34-character name", Numeric,
       numericLine("94/03/15", "23:10:05", "00:12:30", "   180", name34), true, 94, 3, 15, 83405,
       750, 180, name34},
      {"a 35-character name is empty", Numeric,
       numericLine("94/03/15", "23:10:05", "00:12:30", "   180", name35), true, 94, 3, 15, 83405,
       750, 180, ""},
      {"a 40-character name is empty", Numeric,
       numericLine("94/03/15", "23:10:05", "00:12:30", "   180", name40), true, 94, 3, 15, 83405,
       750, 180, ""},
      {"no name", Numeric, numericLine("94/03/15", "23:10:05", "00:12:30", "   180", ""), true, 94,
       3, 15, 83405, 750, 180, ""},
      {"a blank line", Numeric, "\n", false, 0, 0, 0, 0, 0, 0, ""},
      {"a line that ends inside the time", Numeric, "94/03/15 23:10\n", false, 0, 0, 0, 0, 0, 0,
       ""},
      {"end time after midnight, back to 29 February", EndTime,
       numericLine("96/03/01", "00:05:00", "00:10:00", "    40", "MYNET"), true, 96, 2, 29, 86100,
       600, 40, "MYNET"},
      {"back to 28 February of a common year", EndTime,
       numericLine("94/03/01", "00:05:00", "00:10:00", "    40", "MYNET"), true, 94, 2, 28, 86100,
       600, 40, "MYNET"},
      {"back across the year", EndTime,
       numericLine("95/01/01", "00:05:00", "00:10:00", "    40", "MYNET"), true, 94, 12, 31, 86100,
       600, 40, "MYNET"},
      {"back across the century", EndTime,
       numericLine("00/01/01", "00:05:00", "00:10:00", "    40", "MYNET"), true, 99, 12, 31, 86100,
       600, 40, "MYNET"},
      {"back into a 30-day month", EndTime,
       numericLine("94/05/01", "00:05:00", "00:10:00", "    40", "MYNET"), true, 94, 4, 30, 86100,
       600, 40, "MYNET"},
      {"back within the month", EndTime,
       numericLine("94/03/15", "00:05:00", "00:10:00", "    40", "MYNET"), true, 94, 3, 14, 86100,
       600, 40, "MYNET"},
      {"an end time on the start's day", EndTime,
       numericLine("94/03/15", "01:00:00", "00:30:00", "    40", "MYNET"), true, 94, 3, 15, 1800,
       1800, 40, "MYNET"},
      {"longer than a day: the day before, from midnight", EndTime,
       numericLine("94/03/15", "01:00:00", "30:00:00", "    40", "MYNET"), true, 94, 3, 14, 0,
       108000, 40, "MYNET"},
      {"month name, doubled brackets, last word dropped", MonthName,
       monthLine("Mar 15 94", " 1,234", "[[TEST]] NET   123"), true, 94, 3, 15, 83405, 750, 1234,
       "[TEST] NET"},
      {"charge 9999: the name from the window's first character", MonthName,
       monthLine("Mar 15 94", " 9,999", "XNAME REST"), true, 94, 3, 15, 83405, 750, 9999, "XNAME"},
      {"charge 10000: the name from the second character", MonthName,
       monthLine("Mar 15 94", "10,000", "XNAME REST"), true, 94, 3, 15, 83405, 750, 10000, "NAME"},
      {"three opening brackets give two", MonthName, monthLine("Dec 24 94", "   100", "[[[A]]] B"),
       true, 94, 12, 24, 83405, 750, 100, "[[A]]"},
      {"a window without a blank gives no name", MonthName,
       monthLine("Mar 15 94", "   100", "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789"), true, 94, 3, 15,
       83405, 750, 100, ""},
      {"an unknown month name gives month 13", MonthName,
       monthLine("Xyz 15 94", "   100", "MYNET X"), true, 94, 13, 15, 83405, 750, 100, "MYNET"},
      {"month names are case-sensitive", MonthName, monthLine("mar 15 94", "   100", "MYNET X"),
       true, 94, 13, 15, 83405, 750, 100, "MYNET"},
      {"trimmed name, several words", NumericTrim,
       numericLine("94/03/15", "23:10:05", "00:12:30", "   180", "MY NET  123"), true, 94, 3, 15,
       83405, 750, 180, "MY NET"},
      {"trimmed name without a following word is empty", NumericTrim,
       numericLine("94/03/15", "23:10:05", "00:12:30", "   180", "MYNET"), true, 94, 3, 15, 83405,
       750, 180, ""},
      {"only the separators of the layout", NumericTrim,
       numericLine("94-03-15", "23:10:05", "00:12:30", "   180", "MY NET  123"), false, 0, 0, 0, 0,
       0, 0, ""},
  };
  // One context serves every row, so the line buffer still has the previous row's use behind it
  // when a shorter line is assigned. A row must give its result whatever came before it.
  ChargesContext ctx({1994, 3, 20});
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    CallRecord r;
    const bool accepted = parseWith(*ctx, c.layout, c.line, r);
    // This has to be an ASSERT: after a wrong rejection the record holds no result worth
    // comparing. It also ends the whole test, so the rows after a failing one do not run.
    ASSERT_EQ(accepted, c.accepted);
    if (!accepted) continue;
    EXPECT_EQ(r.year, c.year);
    EXPECT_EQ(r.month, c.month);
    EXPECT_EQ(r.day, c.day);
    EXPECT_EQ(r.startSeconds, c.start);
    EXPECT_EQ(r.durationSeconds, c.duration);
    EXPECT_EQ(r.charge, c.charge);
    EXPECT_EQ(r.destinationName, c.name);
    // The day number is worked out from the expected date. In the EndTime rows it must therefore
    // belong to the day the call started, not to the day written in the line, and month 13 of an
    // unknown month name goes through it too.
    EXPECT_EQ(r.dayNumber, computeDayNumber(c.year, c.month, c.day));
  }
}

TEST(ParseLogLine, LayoutsPointingOutsideTheLineRejectIt) {
  ChargesContext ctx({1994, 3, 20});
  const std::string line = numericLine("94/03/15", "23:10:05", "00:12:30", "   180", "MYNET");
  // Columns count from 1, so -1 and 0 lie before the line and 300 and 32767 beyond it. 32767 is
  // the largest value a 16-bit column can hold, so the cast below changes none of the four.
  for (int timeColumn : {-1, 0, 300, 32767}) {
    SCOPED_TRACE(timeColumn);
    SoftwareEntry sw = layoutOf(Numeric);
    sw.timeColumn = static_cast<std::int16_t>(timeColumn);
    ctx->config.softwareTable[0] = sw;
    ctx->line.assign(line);
    CallRecord r;
    EXPECT_FALSE(parseLogLine(ctx->config.softwareTable[0], ctx->line, r));
  }
  // A destination column past the line's end leaves an empty name, not a crash.
  SoftwareEntry sw = layoutOf(Numeric);
  sw.destinationColumn = 32000;
  ctx->config.softwareTable[0] = sw;
  ctx->line.assign(line);
  CallRecord r;
  // The line must be accepted before the name is looked at, since a rejected line could leave the
  // name empty as well and the next check would prove nothing.
  ASSERT_TRUE(parseLogLine(ctx->config.softwareTable[0], ctx->line, r));
  EXPECT_EQ(r.destinationName, "");
}

// A context with today 20 March 1994, periods from the 21st, and one program whose log
// is in memory; loaded as the program loads it.
struct LogFixture {
  LogFixture() : ctx({1994, 3, 20}) {
    ctx->config.softwareTable[0] = layoutOf(Numeric);
    // The path is set after the layout because assigning the layout replaces the whole entry, path
    // included.
    ctx->config.softwareTable[0].logPath = "term.log";
    ctx->config.softwareCount = 1;
    files.install(*ctx);
    // Today's date is read before the periods are computed from it. Both are done once here, so
    // each later load works on the same periods.
    readToday(*ctx);
    computeNetPeriods(*ctx, 0);
  }
  // Puts a log in place under the configured path and loads the period. With errorAtEnd the file
  // gives its contents and then fails. A test that calls loadPeriod without this finds no log at
  // all.
  PeriodLoad load(const std::string& log, bool errorAtEnd = false) {
    files.files["term.log"] = {log, errorAtEnd};
    return loadPeriod(*ctx);
  }
  ChargesContext ctx;
  MemoryFiles files;
};

TEST(LoadingALog, BlankLinesAndCallsOutsideThePeriods) {
  LogFixture f;
  // The lone line end is the blank line. A and B fall in the period from 21 February to 20 March
  // 1994, C is a year too early, and the last line fits no layout.
  f.load(numericLine("94/03/15", "10:00:00", "00:05:00", "   100", "A") + "\r\n" +
         numericLine("94/03/16", "10:00:00", "00:05:00", "    20", "B") +
         numericLine("93/03/16", "10:00:00", "00:05:00", "     3", "C") + "garbage\n");
  const Totals& t = f.ctx->totals;
  // The grand total takes in every parsed call, 100 + 20 + 3, while the program's own sum leaves
  // out C and is 120. The seconds are two calls of 300, and C's name does not reach the
  // destination table either.
  EXPECT_EQ(t.logGrandTotal, 123);
  EXPECT_EQ(t.softwareCharge[0][0], 120);
  EXPECT_EQ(t.softwareSeconds[0][0], 600);
  EXPECT_EQ(callNameCount(t.callNames), 2U);
  EXPECT_EQ(f.ctx->console.transcript(), "");
}

TEST(LoadingALog, ALongLineIsReadInPiecesAndEachPieceParsed) {
  LogFixture f;
  // 255 bytes: a whole call padded with blanks, then a second call in the same line.
  std::string first = numericLine("94/03/15", "10:00:00", "00:05:00", "   100", "A");
  // The line end has to go before the padding is added. Left in, it would end the line after the
  // first call and nothing would be read in pieces.
  first.pop_back();
  first.resize(255, ' ');
  const std::string second = numericLine("94/03/16", "10:00:00", "00:05:00", "    20", "B");
  f.load(first + second);
  const Totals& t = f.ctx->totals;
  EXPECT_EQ(t.logGrandTotal, 120);
  EXPECT_EQ(t.softwareCharge[0][0], 120);
  // The first piece has no line end in its name window, so its name is empty.
  using Entries = std::vector<std::pair<std::string, std::int32_t>>;
  // The second piece ends in a real line end, so its name B is found. The charge of the nameless
  // first piece is still kept, under the empty name.
  EXPECT_EQ(tableEntries(t.callNames), (Entries{{"", 100}, {"B", 20}}));
}

TEST(LoadingALog, AMissingLogAddsNothingSilently) {
  LogFixture f;
  // The fixture's load is passed over on purpose, so no file was ever put under the log's path.
  const PeriodLoad load = loadPeriod(*f.ctx);
  EXPECT_EQ(load.logReadErrors, 0);
  EXPECT_TRUE(f.ctx->totals == *std::make_unique<Totals>());
  // The log is tried once and not again, and its absence is neither counted as a read error nor
  // written to the console.
  EXPECT_EQ(std::count(f.files.attempts.begin(), f.files.attempts.end(), "term.log"), 1);
  EXPECT_EQ(f.ctx->console.transcript(), "");
}

TEST(LoadingALog, AReadErrorIsReportedAndEarlierLinesCount) {
  LogFixture f;
  const PeriodLoad load = f.load(numericLine("94/03/15", "10:00:00", "00:05:00", "   100", "A") +
                                     numericLine("94/03/16", "10:00:00", "00:05:00", "    20", "B"),
                                 true);
  EXPECT_EQ(load.logReadErrors, 1);
  // The flag is indexed by program, so the caller can tell which log failed. The error travels
  // only in the returned value: the console stays empty.
  EXPECT_TRUE(load.logReadError[0]);
  EXPECT_EQ(f.ctx->totals.logGrandTotal, 120);
  EXPECT_EQ(f.ctx->totals.softwareCharge[0][0], 120);
  EXPECT_EQ(f.ctx->console.transcript(), "");
}

// The loading skips the name and day work for calls outside every period and reads the
// fixed fields of long enough lines straight from the reader's buffer; over every layout,
// with damaged and cut lines among the calls, in parts of every size, the totals must be
// exactly those of parsing and accumulating every line.
TEST(LoadingALog, TheCheapPathGivesTheTotalsOfTheFullOne) {
  for (Layout which : {Numeric, EndTime, MonthName, NumericTrim}) {
    SCOPED_TRACE(static_cast<int>(which));
    LogFixture f;
    Context& ctx = *f.ctx;
    // This replaces the entry the fixture made, so the path must be given again.
    ctx.config.softwareTable[0] = layoutOf(which);
    ctx.config.softwareTable[0].logPath = "term.log";
    // A key length of 0 makes every named call belong to every net.
    ctx.config.softwareTable[0].keyLength = which == NumericTrim ? 0 : 3;
    ctx.config.netCount = 3;
    ctx.config.netTable[0] = net("A", "AB");
    ctx.config.netTable[0].periodStartDay = 6;
    ctx.config.netTable[1] = net("B", "B", 7, 2);
    ctx.config.netTable[2] = net("C", "C");
    ctx.config.netTable[2].periodStartDay = 0;
    // The nets' periods a year before the main ones, so both must pass the reader's filter.
    computeNetPeriods(ctx, -13);

    // The seed is fixed and the standard defines the engine's sequence, so a failure comes back on
    // the next run with the same log.
    std::mt19937 engine(7);
    auto rng = [&engine] { return static_cast<unsigned>(engine()); };
    const char* names[] = {"AB X", "ABC Y", "B Z", "BX", "C  1", "", "Q Q"};
    // The thirteenth name is no month and is read as month 13. The numeric branch reaches the same
    // value with rng() % 13 + 1.
    const char* months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul",
                            "Aug", "Sep", "Oct", "Nov", "Dec", "Xyz"};
    const char damage[] = "0123456789:/- ,x";
    std::string log;
    for (int i = 0; i < 4000; ++i) {
      char buffer[128];
      // Years 93 to 95 and days 0 to 31 give calls inside both main periods, calls outside every
      // period, and dates that do not exist.
      const int year = static_cast<int>(rng() % 3) + 93;
      const int day = static_cast<int>(rng() % 32);
      const unsigned h = rng() % 24, m = rng() % 60, sec = rng() % 60;
      const unsigned dh = rng() % 3, dm = rng() % 60, ds = rng() % 60, charge = rng() % 2000;
      const char* name = names[rng() % 7];
      if (which == MonthName) {
        std::snprintf(buffer, sizeof buffer, "%s %02d %02d %02u:%02u:%02u %02u:%02u:%02u %6u %s",
                      months[rng() % 13], day, year, h, m, sec, dh, dm, ds, charge, name);
      } else {
        std::snprintf(buffer, sizeof buffer, "%02d/%02d/%02d %02u:%02u:%02u %02u:%02u:%02u %6u %s",
                      year, static_cast<int>(rng() % 13) + 1, day, h, m, sec, dh, dm, ds, charge,
                      name);
      }
      std::string line = buffer;
      // Positions 2 and 5 hold the separators of a numeric date and get the same character. A
      // hyphen here turns 94/03/15 into 94-03-15, which some layouts accept and NumericTrim
      // rejects, while most other characters spoil the date.
      if (rng() % 8 == 0) line[2] = line[5] = damage[rng() % (sizeof damage - 1)];
      if (rng() % 8 == 0) line[rng() % line.size()] = damage[rng() % (sizeof damage - 1)];
      // The cut comes last because the two steps above need the full line: it may leave no
      // characters, and then position 5 would not exist and the remainder by the size would divide
      // by zero.
      if (rng() % 8 == 0) line.resize(rng() % line.size());
      // Either line end; the reader hands both over alike.
      log += line + (rng() % 2 == 0 ? "\r\n" : "\n");
    }
    f.files.files["term.log"] = {log};
    const auto plain = std::make_unique<Totals>();
    {
      ChargesContext full({1994, 3, 20});
      // This context never reads today's date or computes periods itself. All it knows of them
      // comes from the two copies, so both ways of loading work with identical periods.
      full->config = ctx.config;
      full->calendar = ctx.calendar;
      f.files.install(*full);
      loadPlainly(*full);
      *plain = full->totals;
    }
    // Equal totals would prove nothing if no call had counted. These checks make sure that both
    // main periods and the nets' own periods received charges.
    EXPECT_GT(plain->softwareCharge[0][0], 0);
    EXPECT_GT(plain->softwareCharge[1][0], 0);
    EXPECT_GT(plain->netFee[0][0], 0);
    EXPECT_GT(plain->netFee[1][2], 0);
    // A part size of 1 is far below the length of a line, so the bounds asked for fall inside
    // lines. No call may be lost or counted twice there.
    for (const std::uint64_t partBytes : {0U, 1U, 700U, 5000U}) {
      SCOPED_TRACE(partBytes);
      ctx.logPartBytes = partBytes;
      // Without this the first loading of a new part size could take over what the previous size
      // had read, and the new size would go untested.
      ctx.logMemos = {};
      loadPeriod(ctx);
      EXPECT_TRUE(ctx.totals == *plain);
      // Read again by the index the first reading made.
      loadPeriod(ctx);
      // Equality after a second loading also shows that loadPeriod starts its totals afresh. If it
      // added to the old ones, every sum would be doubled.
      EXPECT_TRUE(ctx.totals == *plain);
    }
  }
}

// The quick two-character number reader gives readNumberAt's value for every pair of bytes.
TEST(TwoCharNumber, AgreesWithTheColumnNumberReader) {
  LineBuffer line;
  for (int x = 0; x < 256; ++x) {
    for (int y = 0; y < 256; ++y) {
      // The bytes may include zero and have no terminator, hence the explicit length of 3 on the
      // next line.
      const char bytes[] = {static_cast<char>(x), static_cast<char>(y), '\n'};
      line.assign(std::string_view(bytes, 3));
      // The cast to unsigned matters for bytes from 128 up, which are negative where char is
      // signed. The position given to the column reader is 0 for the first byte, unlike the
      // layouts' columns, which start at 1.
      ASSERT_EQ(detail::twoCharNumber(reinterpret_cast<const unsigned char*>(line.text)),
                readNumberAt(line, 0, 2))
          << x << " " << y;
    }
  }
}

}  // namespace
}  // namespace mibo::test

namespace mibo::test {
namespace {

// Arbitrary bytes under arbitrary layouts: every line is either rejected or gives a
// record within the field limits, and accumulating it stays within the tables.
TEST(ParseLogLine, ArbitraryBytesAndLayoutsStayInBounds) {
  std::mt19937 engine(99);
  // Both ends are included: pick(0, 3) gives 0, 1, 2 or 3. The high end must not be below the low
  // one, since pick(0, -1) would take a remainder by zero.
  auto pick = [&engine](int low, int high) {
    return low + static_cast<int>(engine() % static_cast<unsigned>(high - low + 1));
  };
  ChargesContext ctx({1994, 3, 20});
  ctx->config.netCount = 1;
  ctx->config.netTable[0] = net("N", "1", 7, pick(0, 3));
  // accumulateCall is called directly further down, without loadPeriod, so the test prepares the
  // periods itself: today first, then the nets' periods, then the ends of both main periods.
  readToday(*ctx);
  computeNetPeriods(*ctx, 0);
  completeMainPeriodEnd(*ctx, 0);
  completeMainPeriodEnd(*ctx, 1);
  const char alphabet[] = "0123456789:/- ,[]\n\tJanMar+";
  int accepted = 0;
  for (int i = 0; i < 20000; ++i) {
    // Half the layouts are anywhere; half are the usual one, over a damaged usual line.
    const bool usual = i % 2 == 0;
    // C++ leaves open in which order the arguments are evaluated, so the seed alone does not
    // settle which column receives which draw.
    SoftwareEntry sw =
        usual ? layout(1, 10, 19, 28, 35, pick(0, 1), pick(0, 1), pick(-3, 30),
                       pick(0, 3) == 0 ? pick(1, 12) : 0, "/-")
              : layout(pick(-2, 40), pick(-2, 40), pick(-2, 40), pick(-2, 40), pick(-2, 40),
                       pick(0, 1), pick(0, 1), pick(-3, 30), pick(0, 1) * pick(0, 40), "/-:");
    ctx->config.softwareTable[0] = sw;
    std::string line = "94/03/15 23:10:05 00:12:30  1,234 MYNET [[X]] Y 12\n";
    // The line is 51 bytes long with its line end. A smaller size cuts it, a larger one adds
    // blanks after the line end, and 0 leaves nothing.
    if (!usual) line.resize(static_cast<std::size_t>(pick(0, 80)), ' ');
    for (int k = pick(0, 8); k > 0; --k) {
      const auto at = static_cast<std::size_t>(pick(0, static_cast<int>(line.size())));
      // The draw may equal the size, one past the last character. Drawing up to the size keeps the
      // range valid for an empty line, where 0 is the only result and is skipped here.
      if (at >= line.size()) continue;
      // About one change in four is an arbitrary byte, zero included. The others come from
      // characters that mean something in a log line, which are likelier to get past the first
      // checks.
      line[at] = pick(0, 3) == 0 ? static_cast<char>(engine() & 0xFF)
                                 : alphabet[engine() % (sizeof alphabet - 1)];
    }
    ctx->line.assign(line);
    CallRecord r;
    if (!parseLogLine(ctx->config.softwareTable[0], ctx->line, r)) continue;
    ++accepted;
    EXPECT_GE(r.charge, 0);
    // The charge field is six characters wide, so six nines are the most it can give.
    EXPECT_LE(r.charge, 999999);
    EXPECT_LE(r.destinationName.size(), 35U);
    // The totals are not cleared between rounds, so the tables fill up over the whole run, and the
    // bound on the fixed table after the loop is checked against all accepted calls.
    accumulateCall(*ctx, 0, r);
  }
  // Guards against a parser that rejects everything, with which the checks inside the loop would
  // never run.
  EXPECT_GT(accepted, 100);
  EXPECT_LE(ctx->totals.callNames.fixed.size(), kBestTen);
}

}  // namespace
}  // namespace mibo::test

namespace mibo::test {
namespace {

// Logs read side by side must add up exactly as logs read one after another: the
// destination table's order, tier bills that depend on the calls before, and the read
// error message all follow the programs' order.
TEST(LoadPeriod, LogsReadSideBySideGiveTheTotalsOfOneAtATime) {
  TempDir dir;
  // Each of the three contexts gets exactly these settings, so only the way of loading differs
  // between them. Seven programs share four layouts: the fifth starts again with Numeric.
  const auto configure = [&dir](Context& ctx) {
    const Layout layouts[] = {Numeric, EndTime, MonthName, NumericTrim};
    ctx.config.softwareCount = 7;
    for (int sw = 0; sw < 7; ++sw) {
      SoftwareEntry& entry = ctx.config.softwareTable[static_cast<std::size_t>(sw)];
      entry = layoutOf(layouts[sw % 4]);
      entry.keyLength = 3;
      entry.logPath = (dir.path() / ("log" + std::to_string(sw))).string();
    }
    ctx.config.netCount = 2;
    ctx.config.netTable[0] = net("A", "AB");
    ctx.config.netTable[1] = net("B", "B");
    ctx.config.netTable[1].ruleKind = RuleKind::MinuteTiers;
    // Filling starts at index 1. Rule 0 stays as net() left it and is included in the count of 3.
    // The tiers meet at 30 minutes, so a call's fee depends on the minutes used before it, and a
    // wrong order of logs would show in the fees.
    ctx.config.netTable[1].rules[1] = rule(10, 1, 0, 30);
    ctx.config.netTable[1].rules[2] = rule(5, 1, 30, 60);
    ctx.config.netTable[1].ruleCount = 3;
    // The last log breaks off with a read error.
    ctx.openLog = [](const std::string& path) -> std::unique_ptr<RandomAccessFile> {
      if (path.back() == '6') {
        const std::string line = "94/03/25 12:00:00 00:10:00     40 AB 1\n";
        return std::make_unique<MemoryRandomAccessFile>(path, line, static_cast<long>(line.size()));
      }
      return openRandomAccessFile(path);
    };
    readToday(ctx);
    computeNetPeriods(ctx, 0);
  };

  std::mt19937 engine(11);
  auto rng = [&engine] { return static_cast<unsigned>(engine()); };
  const char* names[] = {"AB X", "ABC Y", "B Z", "BX", "Q", "ZZ TOP", "AB [[1]]"};
  const char* months[] = {"Feb", "Mar", "Apr"};
  // Only six logs are written. The seventh program's file exists solely through openLog above.
  for (int sw = 0; sw < 6; ++sw) {
    std::string log;
    for (int i = 0; i < 3000; ++i) {
      char buffer[128];
      const int day = static_cast<int>(rng() % 31) + 1;
      const unsigned h = rng() % 24, m = rng() % 60, dm = rng() % 60, charge = rng() % 900;
      const char* name = names[rng() % 7];
      // Of the logs written here only number 2 has the month-name layout. The line format must
      // follow the same remainder by 4 as the layouts in configure, or the calls would be
      // rejected.
      if (sw % 4 == 2) {
        std::snprintf(buffer, sizeof buffer, "%s %02d 94 %02u:%02u:00 00:%02u:00 %6u %s",
                      months[rng() % 3], day, h, m, dm, charge, name);
      } else {
        std::snprintf(buffer, sizeof buffer, "94/%02d/%02d %02u:%02u:00 00:%02u:00 %6u %s",
                      static_cast<int>(rng() % 3) + 2, day, h, m, dm, charge, name);
      }
      log += std::string(buffer) + "\r\n";
    }
    dir.write("log" + std::to_string(sw), log);
  }

  ChargesContext alone({1994, 3, 20});
  configure(*alone);
  alone->logReaders = 1;
  const PeriodLoad aloneLoad = loadPeriod(*alone);
  ChargesContext beside({1994, 3, 20});
  configure(*beside);
  // Four readers for seven logs: some logs are read at the same time while others wait, and they
  // may finish in an order other than the programs'.
  beside->logReaders = 4;
  const PeriodLoad besideLoad = loadPeriod(*beside);

  ChargesContext plain({1994, 3, 20});
  configure(*plain);
  const PeriodLoad plainLoad = loadPlainly(*plain);

  // Without charges, tier fees and several destinations in the reference, the comparisons below
  // would hold for empty totals too.
  EXPECT_GT(plain->totals.periodTelCharge[0], 0);
  EXPECT_GT(plain->totals.netFee[0][1], 0);
  EXPECT_GT(callNameCount(plain->totals.callNames), 1U);
  EXPECT_TRUE(alone->totals == plain->totals);
  EXPECT_TRUE(beside->totals == plain->totals);
  // The broken log must count once in each way of loading, neither lost nor repeated when several
  // readers are at work.
  EXPECT_EQ(plainLoad.logReadErrors, 1);
  EXPECT_EQ(aloneLoad.logReadErrors, 1);
  EXPECT_EQ(besideLoad.logReadErrors, 1);
}

}  // namespace
}  // namespace mibo::test
