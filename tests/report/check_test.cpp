// `mibo --check` on broken setups: each case breaks one thing in a small working setup
// and names the lines the check must print for it.
#include "report/check.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <functional>
#include <map>
#include <optional>

#include "config/config.h"
#include "platform/sjis.h"
#include "support/memory_files.h"
#include "support/test_support.h"

namespace mibo {
namespace {

namespace fs = std::filesystem;

// A working setup: one program with a three-line log, one net, no adjustments. The log
// layout: date at column 1, time 10, duration 19, charge 28 (six places), name 35.
const std::map<std::string, std::string> kWorking = {
    {"mibo.cfg",
     "#C_DAY\n20\n#GRAPHMAX\n3000\n#GRAPHMX2\n600\n#GRAPHTYPE\n1\n"
     "@TERM(1,10,19,28,35,0,0,20,/-)\nlogs/term.log\n"},
    {"mibo.bil",
     "#START\nTITLE:ニフティ\nNAME1:NIFTY\nFEE0:10/3\nFEE1:8/1(23:00-08:00)\nBASEFEE:1000\n"
     "FEEMAX:3000\n#END\n"},
    {"logs/term.log",
     "26/12/01 21:00:00 00:10:00    120 NIFTY\n"
     "26/12/05 23:10:00 00:20:00    200 NIFTY\n"
     "26/12/07 08:00:00 00:01:00     10 OTHER\n"},
};

// One row of the table: changes laid over kWorking, and what the check must answer to them. The
// rows are filled by position, so a new field belongs at the end with a default; put in the
// middle, it would shift the values of the existing rows. A row stops where the defaults suit it,
// which is why many give neither status nor prepare.
struct Case {
  // Goes into the failure trace only. The test of number fields puts the name of the changed file
  // here.
  const char* name;
  // Files changed (an empty text removes the file), as UTF-8 text that is written in
  // Shift-JIS with CR LF line ends unless `raw` keeps the bytes.
  std::map<std::string, std::string> files;
  // Concerns just the files listed in this case; those taken over from kWorking are converted all
  // the same. It is set where the exact bytes are the subject: UTF-8 text, CR without LF, or a
  // Ctrl-Z at a chosen place.
  bool raw = false;
  // Pieces of the report, each searched for on its own, so their order here is not checked. A
  // piece may span several lines, which then must follow one another exactly. <cwd> and <bin>
  // stand for the directories of the running test. A "Result:" piece also fixes the number of
  // findings, so an extra warning would fail the case.
  std::vector<std::string> mustShow;
  // Warnings leave this at kCheckOk; the rows that expect kCheckFailed are those whose report has
  // an error line.
  int status = kCheckOk;
  // For what a map of texts cannot express, such as a directory where a file is looked for. It
  // gets the root of the temporary tree, above cwd/ and bin/.
  std::function<void(const test::TempDir& dir)> prepare = nullptr;
};

// The working setup with a case's changes, in cwd/ of a fresh directory.
struct CheckedSetup {
  // Declared first because cwd is initialized from it. Members are destroyed in reverse order, so
  // inCwd goes before the directory it refers to.
  test::TempDir dir;
  fs::path cwd = dir.path() / "cwd";
  // Empty at first: the directory to enter does not exist while the members are being initialized,
  // only once the constructor body has made it.
  std::optional<test::ScopedCwd> inCwd;
  // The last day of a main period: with closing day 20 the period is 26/11/21 to 26/12/20, the one
  // the "working" case expects, and the three calls of the working log (1, 5 and 7 December) lie
  // in it. One day later the expected period would change. It stands before ctx, which keeps a
  // pointer to it, and so outlives it.
  test::FakeClock clock{CivilDate{2026, 12, 20}};
  std::unique_ptr<Context> ctx = test::freshContext();

  // Works in a fixed order: merge the texts, write them, make the directories, let the case add
  // its own, enter cwd, and only then set up the context. The case is used during construction
  // only; no reference to it is kept.
  explicit CheckedSetup(const Case& c) {
    std::map<std::string, std::string> files = kWorking;
    // Replaces a working file of the same name or adds a new one, as with mibo.dat, which kWorking
    // does not have. An empty text overwrites the working one here and is skipped when writing,
    // and that is how a case takes a file away.
    for (const auto& [name, text] : c.files) files[name] = text;
    for (const auto& [name, text] : files) {
      if (text.empty()) continue;
      // Both conditions are needed. In the case of net definitions saved as UTF-8, mibo.bil keeps
      // its bytes while the untouched mibo.cfg and log are still converted; with raw alone, the
      // whole setup would be written unconverted.
      const bool keep = c.raw && c.files.count(name) != 0;
      if (keep) {
        dir.write("cwd/" + name, text);
      } else {
        dir.writeSjis("cwd/" + name, text);
      }
    }
    // Does nothing if writing the files has already made the directory. Both must exist whatever
    // files a case leaves, because cwd is entered below and bin is the second place searched. bin
    // stays empty unless prepare puts something there.
    fs::create_directories(cwd);
    fs::create_directories(dir.path() / "bin");
    // Runs after the files are written, so a case that wants a directory in place of a working
    // file has to remove that file with an empty text first: a directory cannot be created over a
    // regular file.
    if (c.prepare) c.prepare(dir);
    // From here on relative paths lead into the setup. The configuration names its log as
    // logs/term.log, which is found only from this directory.
    inCwd.emplace(cwd);
    ctx->clock = &clock;
    // The program's path need not exist as a file; it places <bin> in the search. The expected
    // "Searched:" lines show the order: the current directory first, then the program's.
    buildSearchDirs(*ctx, (dir.path() / "bin" / "mibo").c_str(), "");
  }
  // Checks the context as it stands at the call, so a test can alter ctx between construction and
  // this, as the read error test does with openFile.
  CheckReport run() { return checkSetup(*ctx); }
};

TEST(Check, BrokenSetupsAreNamed) {
  // Some expected figures come from arithmetic. The long log line is 39 bytes plus 300 spaces, 339
  // in all: its first 255 bytes are taken as a call and the remaining 84 are spaces, a blank line,
  // so with the second call 3 lines are read, 2 are calls and 1 is blank. With closing day 30,
  // February 1994 ends on its 28th, so one main period starts on 1 March and the next on 31 March:
  // that makes 94/03 ambiguous, while 94/02 and 94/04 bring no warning.
  const Case cases[] = {
      {"working",
       {},
       false,
       {"Main configuration: <cwd>/mibo.cfg\n",
        "  closing day 20: periods run from day 21 to day 20 of the next month\n",
        "  the current period, as the screen writes it: '26/11/21 to '26/12/20\n",
        "Net definitions: <cwd>/mibo.bil\n",
        "Adjustments mibo.dat: not found, so there are no corrections yet (normal; the first "
        "correction creates <cwd>/mibo.dat). Searched: <cwd>/mibo.dat, "
        "<bin>/mibo.dat\n",
        "  1. \"TERM\"\n     log <cwd>/logs/term.log\n"
        "     3 lines read: 3 taken as calls, 0 rejected, 0 blank\n"
        "     first call '26/12/01, last call '26/12/07\n",
        "  1. \"ニフティ\"\n"
        "     no C_DAY line: periods are calendar months, not those of the main configuration "
        "(an empty C_DAY: takes its closing day)\n"
        "     calls to \"NIFTY\"\n"
        "     FEE1: 8 yen per minute, 23:00–08:00 (a call wholly inside the window)\n"
        "     FEE0: 10 yen per 3 minutes for every other call\n"
        "     a call bills whole minutes: its seconds divided by 60, plus 1\n"
        "     base fee 1,000 yen\n     at most 3,000 yen in the shown period\n",
        "Result: 0 errors, 0 warnings.\n"}},
      {"no main configuration",
       {{"mibo.cfg", ""}},
       false,
       {"error: Main configuration mibo.cfg: not found. Searched: <cwd>/mibo.cfg, "
        "<bin>/mibo.cfg\n",
        "Result: 1 error, 0 warnings.\n"},
       kCheckFailed},
      {"no net definitions",
       {{"mibo.bil", ""}},
       false,
       {"Net definitions mibo.bil: not found, so there are no nets. Searched: <cwd>/mibo.bil, "
        "<bin>/mibo.bil\n",
        "Nets: 0\n", "Result: 0 errors, 0 warnings.\n"}},
      {"net definitions saved as UTF-8",
       {{"mibo.bil", "#START\nTITLE:ニフティ\nNAME1:NIFTY\nFEE0:10/1\n#END\n"}},
       true,
       {"Net definitions: <cwd>/mibo.bil\n  warning: the file is UTF-8, not Shift-JIS: its "
        "Japanese text will be garbled"}},
      {"configuration with CR-only line ends",
       {{"mibo.cfg", "#C_DAY\r20\r@TERM(1,10,19,28,35,0,0,20,/-)\rlogs/term.log\r"}},
       true,
       {"  warning: it ends lines with CR alone (4 times, first on line 1): the program takes "
        "such a CR as part of the line, not as its end\n",
        "  warning: line 1: \"#C_DAY?20?@TERM(1,10,19,28,35,0,0,20,/-)?logs/term.log?\" is the "
        "last line: its value line is missing, so it is ignored\n",
        "  no closing day: periods are calendar months\n", "Communication programs: 0\n"}},
      {"a log line longer than one read",
       {{"logs/term.log", "26/12/01 21:00:00 00:10:00    120 NIFTY" + std::string(300, ' ') + "\n" +
                              "26/12/05 23:10:00 00:20:00    200 NIFTY\n"}},
       false,
       {"     warning: 1 line longer than 254 bytes (first line 1, the longest 339 bytes): each "
        "is read in pieces of 255 bytes, every piece as a line of its own\n",
        "     3 lines read: 2 taken as calls, 0 rejected, 1 blank\n"}},
      {"a Ctrl-Z before the end of a log",
       {{"logs/term.log",
         "26/12/01 21:00:00 00:10:00    120 NIFTY\r\n\x1a"
         "26/12/05 23:10:00 00:20:00    200 NIFTY\r\n26/12/06 23:10:00 00:20:00    200 NIFTY\r\n"}},
       true,
       {"     warning: a Ctrl-Z on line 2 ends the file for the program: the text after it (2 "
        "lines) is never read\n",
        "     1 lines read: 1 taken as calls, 0 rejected, 0 blank\n"}},
      {"a Ctrl-Z at the very end is no finding",
       {{"logs/term.log", "26/12/01 21:00:00 00:10:00    120 NIFTY\r\n\x1a"}},
       true,
       {"     1 lines read: 1 taken as calls, 0 rejected, 0 blank\n",
        "Result: 0 errors, 0 warnings.\n"}},
      {"configuration lines that match no key",
       {{"mibo.cfg",
         "#C-DAY\n20\n#GRAPHCOLOR3\n1,2,3\n; #C_DAY is a comment\n#C_DAY\n15\n"
         "@TERM(1,10,19,28,35,0,0,20,/-)\nlogs/term.log\n#TELBASE\n"}},
       false,
       {"  warning: line 1: \"#C-DAY\" matches no key: ignored\n",
        "  warning: line 2: \"20\" is no key (#), program (@) or comment (;), nor the value of a "
        "key: ignored\n",
        "  warning: line 3: \"#GRAPHCOLOR3\" names a number the key has no place for: ignored\n",
        "  warning: line 4: \"1,2,3\" is no key (#), program (@) or comment (;), nor the value "
        "of a key: ignored\n",
        "  warning: line 10: \"#TELBASE\" is the last line: its value line is missing, so it is "
        "ignored\n",
        "  closing day 15: periods run from day 16 to day 15 of the next month\n",
        "Result: 0 errors, 5 warnings.\n"}},
      {"a program line without its layout",
       {{"mibo.cfg", "#C_DAY\n20\n@TERM\nlogs/term.log\n@WTERM(1,10,19)\nlogs/term.log\n"}},
       false,
       {"  warning: line 3: the program line \"@TERM\" has no layout in parentheses: none of its "
        "log lines can be read\n",
        "  warning: line 5: the program line \"@WTERM(1,10,19)\" gives 3 of the 9 layout values: "
        "the missing ones are 0\n",
        "     3 lines read: 0 taken as calls, 3 rejected, 0 blank\n"
        "       line 1: no time hh:mm:ss at column 0: \"26/12/01 21:00:00 00:10:00    120 "
        "NIFTY\"\n",
        "     warning: no line of the log is taken as a call: every figure of this program stays "
        "0\n"}},
      {"a log with no line taken",
       {{"mibo.cfg", "#C_DAY\n20\n@TERM(1,10,19,28,35,0,0,20,.)\nlogs/term.log\n"},
        {"logs/term.log",
         "=== log ===\n26/12/01 21:00:00 00:10:00    120 NIFTY\n\n"
         "26/12/05 23:10:00 00:20:00    200 NIFTY\n26/12/06 23:10:00 00:20:00    200 NIFTY\n"}},
       false,
       {"     5 lines read: 0 taken as calls, 4 rejected, 1 blank\n"
        "       line 1: no time hh:mm:ss at column 10: \"=== log ===\"\n"
        "       line 2: no date at column 1 separated by one of \".\": \"26/12/01 21:00:00 "
        "00:10:00    120 NIFTY\"\n"
        "       line 4: no date at column 1 separated by one of \".\": \"26/12/05 23:10:00 "
        "00:20:00    200 NIFTY\"\n"
        "     warning: no line of the log is taken as a call"}},
      {"a missing log",
       {{"logs/term.log", ""}},
       false,
       {"     error: log <cwd>/logs/term.log: missing\n", "Result: 1 error, 0 warnings.\n"},
       kCheckFailed},
      {"a directory as the log",
       {{"logs/term.log", ""}},
       false,
       {"     error: log <cwd>/logs/term.log: a directory\n"},
       kCheckFailed,
       [](const test::TempDir& dir) {
         // Makes logs/ as well: the log was the only file in it and this case removes it, so the
         // parent may not be there.
         fs::create_directories(dir.path() / "cwd" / "logs" / "term.log");
       }},
      {"a directory as the adjustment file",
       {},
       false,
       {"Adjustments mibo.dat: not found, so there are no corrections yet",
        "  warning: <cwd>/mibo.dat is a directory: passed over\n",
        "  warning: a correction would be appended to <cwd>/mibo.dat, which is a directory: it "
        "could not be saved\n"},
       kCheckOk,
       [](const test::TempDir& dir) { fs::create_directories(dir.path() / "cwd" / "mibo.dat"); }},
      {"a directory in the way of the main configuration",
       {{"mibo.cfg", ""}},
       false,
       {"Main configuration: <bin>/mibo.cfg\n  warning: <cwd>/mibo.cfg is a directory: passed "
        "over\n",
        // Created where the main configuration was found.
        "Adjustments mibo.dat: not found, so there are no corrections yet (normal; the first "
        "correction creates <bin>/mibo.dat)"},
       kCheckOk,
       [](const test::TempDir& dir) {
         // Takes the name in the first directory searched, so that the check has to pass over it
         // and go on to <bin>.
         fs::create_directories(dir.path() / "cwd" / "mibo.cfg");
         // The same text as the working file, so only its place differs. The net definitions and
         // the log stay in cwd, which shows that the place of a first correction follows the main
         // configuration and not the current directory.
         dir.writeSjis("bin/mibo.cfg", kWorking.at("mibo.cfg"));
       }},
      {"adjustment lines that apply to nothing",
       {{"mibo.dat",
         "26/11    TM    -100 NOON\n26/11    TM     100 EVENING\n26/11    FM     300 ニフティ\n"
         "26/11    FP     300 NIFTY\n26/11    XX     300 ニフティ\n\n26/11    FG      50 "
         "ニフティ\n"}},
       false,
       {"Adjustments: <cwd>/mibo.dat\n",
        "  warning: line 2: \"26/11    TM     100 EVENING\" names no band (NOON, NIGHT, NIGHTJAWS, "
        "MIDNIGHT): it changes the total only\n",
        "  warning: line 4: \"26/11    FP     300 NIFTY\" names no net's title: it applies to "
        "nothing\n",
        "  warning: line 5: \"26/11    XX     300 ニフティ\" is of none of the kinds TM, FM, FP, "
        "FG: "
        "it applies to nothing\n",
        "  lines per kind: TM 2, FM 1, FP 1, FG 1, other 1\n", "Result: 0 errors, 3 warnings.\n"}},
      {"adjustment lines that older versions applied to two periods",
       {{"mibo.cfg",
         "#C_DAY\n30\n#GRAPHMAX\n3000\n#GRAPHMX2\n600\n#GRAPHTYPE\n1\n"
         "@TERM(1,10,19,28,35,0,0,20,/-)\nlogs/term.log\n"},
        {"mibo.bil", "#START\nTITLE:ニフティ\nNAME1:NIFTY\nFEE0:10/1\nC_DAY:28\n#END\n"},
        {"mibo.dat",
         "94/03    TM    1000 NOON\n94/02    TM    1000 NOON\n94/04    TM     100 NOON\n"
         "96/03    FM     300 ニフティ\n96/04    FM     300 ニフティ\n"}},
       false,
       {"  warning: line 1: \"94/03    TM    1000 NOON\" could be read two ways: older versions "
        "applied it to both main periods that started in 94/03 (from '94/03/01 and from "
        "'94/03/31); mibo takes it for the one from '94/03/31 to '94/04/30, and writes 94/02 for "
        "the one before it (from '94/03/01)\n",
        "  warning: line 4: \"96/03    FM     300 ニフティ\" could be read two ways: older "
        "versions applied it to both periods of the net \"ニフティ\" that started in 96/03 (from "
        "'96/03/01 and from '96/03/29); mibo takes it for the one from '96/03/29 to '96/04/28, "
        "and writes 96/02 for the one before it (from '96/02/29)\n",
        "  lines per kind: TM 3, FM 2, FP 0, FG 0, other 0\n", "Result: 0 errors, 2 warnings.\n"}},
      {"nets folded, rules in words, net lines passed over",
       {{"mibo.bil",
         "TITLE:outside\n#START\nTITLE:A\nNAME1:AA\nFEE0:10/1\nFEE1:15[0-60]\nFEE2:10/3[60-]\n"
         "CHANGESEC:20\nFIX:10\nFEEMIN:500\nFEE7:1/1\nNAME0:X\nGRAPHMAX3:9\nTARGET 500\n"
         "TITEL:B\n#START\n#END\n#START\nTITLE:W\nNAME1:W\nFEE0:10/1\nFEE1:8/1(23:00-08:00)\n"
         "FEE2:5/1\n#END\n#START\nTITLE:A\nNAME1:AB\n#END\n#START\nTITLE:Z\nNAME1:Z\nC_DAY:\n"
         "FEE0:10/0\n"}},
       false,
       {"  warning: line 1: \"TITLE:outside\" stands outside #START ... #END: ignored\n",
        "  warning: line 11: \"FEE7:1/1\" names a number the key has no place for: ignored\n",
        "  warning: line 12: \"NAME0:X\" names a number the key has no place for: ignored\n",
        "  warning: line 13: \"GRAPHMAX3:9\" names a number the key has no place for: ignored\n",
        "  warning: line 14: \"TARGET 500\" has no ':' before its value: ignored\n",
        "  warning: line 15: \"TITEL:B\" matches no key: ignored\n",
        "  warning: line 16: a second #START before #END: ignored (the block goes on)\n",
        "  warning: line 29: the net \"Z\" has no #END: the file ends inside its block (it "
        "counts)\n",
        "  1. \"A\"\n     no C_DAY line: periods are calendar months, not those of the main "
        "configuration (an empty C_DAY: takes its closing day)\n     calls to \"AA\"\n"
        "     FEE1: minutes 0–60 of the period at 15 yen per minute\n"
        "     FEE2: minutes from 60 of the period at 10 yen per 3 minutes\n"
        "     FEE0: 10 yen per minute for a call no tier takes\n"
        "     a call bills whole minutes: its seconds less 30 divided by 60, plus 1\n"
        "     minimum fee 500 yen (the screens mark a fee below it)\n",
        "  2. \"W\"\n     no C_DAY line: periods are calendar months, not those of the main "
        "configuration (an empty C_DAY: takes its closing day)\n     calls to \"W\"\n"
        "     FEE0: 10 yen per minute\n"
        "     warning: FEE1–FEE2 are not used: the last FEE line has neither a time window nor "
        "a minute tier, so every call is billed by FEE0\n",
        "  3. \"A\"\n     folded into net 1 (same title): its calls and fees count there, and it "
        "is not shown\n",
        "  4. \"Z\"\n     closing day 20: periods run from day 21 to day 20 of the next month\n"
        "     calls to \"Z\"\n     FEE0: nothing (no minutes for its amount)\n"}},
      {"a log that gives a month name no program knows",
       {{"mibo.cfg", "#C_DAY\n20\n@MTERM(1,11,20,29,36,0,0,20,4)\nlogs/term.log\n"},
        {"logs/term.log",
         "26 Dec 01 21:00:00 00:10:00    120 NIFTY\n26 Dek 05 23:10:00 00:20:00    200 NIFTY\n"}},
       false,
       {"     2 lines read: 2 taken as calls, 0 rejected, 0 blank\n",
        "     warning: 1 call with a month name other than Jan-Dec: they count in no period\n"}},
  };
  // Each round builds a tree of its own and drops it at the end, so no case sees files or the
  // current directory of the one before. The checks are EXPECT, not ASSERT, so a failing case does
  // not hide those after it.
  for (const Case& c : cases) {
    // The cases share the same EXPECT lines, so without the name a failure would not tell which
    // case it belongs to.
    SCOPED_TRACE(c.name);
    CheckedSetup setup(c);
    const CheckReport report = setup.run();
    EXPECT_EQ(report.status, c.status);
    // A copy, because the marks are replaced in place and the case is const.
    for (std::string line : c.mustShow) {
      // The paths are known only at run time, since the temporary directory is new for each case;
      // the table therefore carries marks in their place.
      for (const auto& [mark, path] : {std::pair<std::string, fs::path>{"<cwd>", setup.cwd},
                                       {"<bin>", setup.dir.path() / "bin"}}) {
        // Repeats until the mark is gone, as a piece can hold it more than once: the line on a
        // missing mibo.dat has <cwd> both for the file to be created and for the places searched.
        // The search restarts at the beginning each time, and ends because the path put in does
        // not contain the mark.
        for (std::size_t at; (at = line.find(mark)) != std::string::npos;) {
          line.replace(at, mark.size(), path.string());
        }
      }
      // A search, not a comparison of the whole report, so a case needs to list only the lines it
      // is about. On failure the full report is printed beside the missing piece.
      EXPECT_NE(report.text.find(line), std::string::npos) << line << "\n--- in ---\n"
                                                           << report.text;
    }
  }
}

// Each number a reader narrows, and each that means nothing as written, becomes one
// warning naming the file, the line, the value written and the value mibo goes on with;
// the values themselves stay as the program reads them.
TEST(Check, NumbersOutsideWhatTheirFieldsKeepAreNamed) {
  struct NumberCase {
    // The file that is replaced whole; the other files stay as in kWorking.
    const char* file;
    std::string text;  // the whole file
    // Without the leading "  warning: " and the line end, which the loop adds.
    std::string warning;
  };
  const std::string cfg = "#GRAPHMAX\n3000\n#GRAPHMX2\n600\n#GRAPHTYPE\n1\n";
  const std::string program = "@TERM(1,10,19,28,35,0,0,20,/-)\nlogs/term.log\n";
  const auto net = [](const std::string& lines) {
    return "#START\nTITLE:ニフティ\nNAME1:NIFTY\n" + lines + "#END\n";
  };
  // The values mibo goes on with can be worked out. In a signed 16-bit field 99999 becomes 99999 -
  // 131072 = -31073, and 70000 becomes 70000 - 65536 = 4464. BASEFEE is cut to nine characters
  // first, 100000000, which leaves 57600 after division by 65536 and so reads as -7936. Colours
  // wrap at their limit: 40 gives 8 (modulo 32) and green 20 gives 4 (modulo 16). The key length
  // is held at its maximum instead, so 30 becomes 25. A value merely outside its sensible range is
  // kept, as 45 is for #C_DAY.
  const NumberCase cases[] = {
      {"mibo.cfg", "#C_DAY\n45\n" + cfg + program,
       "mibo.cfg line 2: #C_DAY \"45\" is outside 0–31 (a closing day is a day of the month): "
       "mibo uses 45"},
      {"mibo.cfg", "#C_DAY\n1000\n" + cfg + program,
       "mibo.cfg line 2: #C_DAY \"1000\" is cut short: only 3 characters are read there: mibo uses "
       "100"},
      {"mibo.cfg", "#TELBASE\n99999\n" + cfg + program,
       "mibo.cfg line 2: #TELBASE \"99999\" is beyond what the field keeps (at most 32767): mibo "
       "uses -31073"},
      {"mibo.cfg", "#FEETARGET\n1234567\n" + cfg + program,
       "mibo.cfg line 2: #FEETARGET \"1234567\" is cut short: only 6 characters are read there: "
       "mibo uses 123456"},
      {"mibo.cfg", "#TELEJAWSTYPE\n7\n" + cfg + program,
       "mibo.cfg line 2: #TELEJAWSTYPE \"7\" is outside 1–5 (courses 1-4, 5 for none): mibo uses "
       "7"},
      {"mibo.cfg", "#GRAPHMAX\n0\n#GRAPHMX2\n600\n#GRAPHTYPE\n1\n" + program,
       "mibo.cfg line 2: #GRAPHMAX \"0\" is outside 1–32767 (the top of a graph's scale): mibo "
       "uses 0"},
      {"mibo.cfg", "#GRAPHTYPE\n3\n" + program,
       "mibo.cfg line 2: #GRAPHTYPE \"3\" is outside 1–2 (1 yen, 2 minutes): mibo uses 3"},
      {"mibo.cfg", "#WORDCOLOR\nab\n" + cfg + program,
       "mibo.cfg line 2: #WORDCOLOR \"ab\" is no number: mibo uses 0"},
      {"mibo.cfg", "#TITLECOLOR\n40\n" + cfg + program,
       "mibo.cfg line 2: #TITLECOLOR \"40\" is beyond the most mibo takes there (31): mibo uses 8"},
      {"mibo.cfg", "#GRAPHCOLOR2\n15,20,0\n" + cfg + program,
       "mibo.cfg line 2: #GRAPHCOLOR2 green \"20\" is beyond the most mibo takes there (15): mibo "
       "uses 4"},
      {"mibo.cfg", cfg + "@TERM(1,10,19,28,35,0,0,30,/-)\nlogs/term.log\n",
       "mibo.cfg line 7: layout value 8 (key length) \"30\" is beyond the most mibo takes there "
       "(25): mibo uses 25"},
      {"mibo.cfg", cfg + "@TERM(1,10,19,300,35,0,0,20,/-)\nlogs/term.log\n",
       "mibo.cfg line 7: layout value 4 (charge column) \"300\" is outside 1–255 (the columns a "
       "line is read in): mibo uses 300"},
      {"mibo.bil", net("FEE0:10/1\nFEEMAX:99999\n"),
       "mibo.bil line 5: FEEMAX \"99999\" is beyond what the field keeps (at most 32767): mibo "
       "uses "
       "-31073"},
      {"mibo.bil", net("FEE0:10/1\nBASEFEE:1000000000\n"),
       "mibo.bil line 5: BASEFEE \"1000000000\" is cut short: only 9 characters are read there: "
       "mibo uses -7936"},
      {"mibo.bil", net("FEE0:10/1\nFEEMIN:-5\n"),
       "mibo.bil line 5: FEEMIN \"-5\" is outside 0–32767: mibo uses -5"},
      {"mibo.bil", net("FEE0:ten yen\n"),
       "mibo.bil line 4: FEE0 amount \"ten yen\" is no number: mibo uses 0"},
      {"mibo.bil", net("FEE0:10/0\n"),
       "mibo.bil line 4: FEE0 unit \"0\" is outside 1–32767 (minutes an amount pays for): mibo "
       "uses 0"},
      {"mibo.bil", net("FEE0:10/1\nFEE1:8/1(25:00-08:00)\n"),
       "mibo.bil line 5: FEE1 window start hour \"25\" is outside 0–24 (hours of a day): mibo "
       "uses 25"},
      {"mibo.bil", net("FEE0:10/1\nFEE1:8/1(23:00-08:75)\n"),
       "mibo.bil line 5: FEE1 window end minute \"75\" is outside 0–59 (minutes of an hour): mibo "
       "uses 75"},
      {"mibo.bil", net("FEE0:10/1\nFEE1:5/1[30-20]\n"),
       "mibo.bil line 5: FEE1 tier \"30-20\" has its low bound above its high bound: mibo uses "
       "30-20, which holds no minute"},
      {"mibo.bil", net("FEE0:10/1\nFEE1:5/1[40000-]\n"),
       "mibo.bil line 5: FEE1 tier low bound \"40000\" is beyond what the field keeps (at most "
       "32767): mibo uses -25536"},
      {"mibo.bil", net("FEE0:10/1\nC_DAY:40\n"),
       "mibo.bil line 5: C_DAY \"40\" is outside 0–31 (a closing day is a day of the month): mibo "
       "uses 40"},
      {"mibo.bil", net("FEE0:10/1\nGRAPHMAX2:70000\n"),
       "mibo.bil line 5: GRAPHMAX2 \"70000\" is beyond what the field keeps (at most 32767): mibo "
       "uses 4464"},
      {"mibo.bil", net("FEE0:10/1\nGRAPHTYPE:0\n"),
       "mibo.bil line 5: GRAPHTYPE \"0\" is outside 1–2 (1 minutes, 2 fee): mibo uses 0"},
      {"mibo.bil", net("FEE0:10/1\nTARGET:x\n"),
       "mibo.bil line 5: TARGET \"x\" is no number: mibo uses 0"},
  };
  for (const NumberCase& nc : cases) {
    // The file's name serves as the case's name too. No pieces are listed, since the loop makes
    // its own comparison.
    Case c{nc.file, {{nc.file, nc.text}}, false, {}};
    CheckedSetup setup(c);
    const CheckReport report = setup.run();
    // The line end is part of the search, so the value in use must match in full: "uses 45" would
    // not be satisfied by "uses 450".
    const std::string line = "  warning: " + nc.warning + "\n";
    EXPECT_NE(report.text.find(line), std::string::npos) << nc.warning << "\n" << report.text;
    // A number that means nothing is a warning and must not turn the check into a failure.
    EXPECT_EQ(report.status, kCheckOk) << nc.warning;
  }
  // What is written as meant gives no such warning; an empty value is 0 as meant.
  Case plain{"plain",
             {{"mibo.bil", net("FEE0:10/3\nFEE1:8/1(23:00-08:00)\nFEE2:5/1[0-60]\nFEEMAX:\n")}},
             false,
             {}};
  // Holds a time window, a minute tier and an empty FEEMAX. The last FEE line has a tier, so the
  // warning about unused FEE lines, seen with net "W" in the other table, does not arise either.
  CheckedSetup setup(plain);
  // Counts warnings of every kind, not only those on numbers, so the rest of the working setup has
  // to be free of them too. The second run happens only on failure, when the message is built.
  EXPECT_EQ(setup.run().warnings, 0) << setup.run().text;
}

// A disk file cannot easily be made to fail halfway, so the log comes from memory through the
// context's openFile. It must be replaced after the setup is built and before run().
TEST(Check, ALogWithAReadErrorIsUnreadable) {
  const Case working{"working", {}, false, {}};
  CheckedSetup setup(working);
  // The log fails after its bytes; everything else comes from the disk.
  setup.ctx->openFile = [](const std::string& path) -> std::unique_ptr<DosLineReader> {
    // Compared with the path exactly as mibo.cfg writes it, relative to the current directory.
    // Were the check to open the log by its full path, this would not match, the intact file on
    // the disk would be read and the test would fail.
    if (path == "logs/term.log") {
      return std::make_unique<DosLineReader>(
          std::make_unique<test::MemorySource>(kWorking.at("logs/term.log"), true));
    }
    // The configuration and the net definitions have to open normally, or the check would not get
    // as far as this log.
    return openDosTextFile(path);
  };
  const CheckReport report = setup.run();
  EXPECT_EQ(report.status, kCheckFailed);
  EXPECT_NE(report.text.find("     error: log unreadable: a read error after line 3\n"),
            std::string::npos)
      << report.text;
}

// Runs the built program in dir without a terminal; returns its exit status.
int runBinary(const fs::path& dir, const std::string& args) {
  // The redirections take effect after the cd, so out.txt and err.txt land in dir and are emptied
  // by each run: read them before the next one. The changed PATH holds for env and what it starts,
  // so MIBO_BINARY has to be a path that is still valid from dir. Single quotes protect spaces in
  // the paths, but a path with a single quote in it would break the command.
  const std::string command = "cd '" + dir.string() +
                              "' && env LANG=C LC_ALL=C PATH=/nonexistent '" + MIBO_BINARY "' " +
                              args + " </dev/null >out.txt 2>err.txt";
  // The result is a wait status, not the exit code, so it has to be decoded before comparison; -1
  // stands for an end without an exit code and equals none of the statuses expected below.
  const int status = std::system(command.c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Three runs in one directory, with statuses 1, 0 and 2. The log is missing in the first and
// written before the second, so the order of the runs matters.
TEST(CheckProcess, ExitStatusesAndNothingWritten) {
  const Case missingLog{"missing log", {{"logs/term.log", ""}}, false, {}};
  // Used here for its files only. The fake clock and the context do not reach the separate
  // process, which is why the first run is given its date with --today.
  CheckedSetup setup(missingLog);
  const fs::path cwd = setup.cwd;
  // A missing log fails the check; the report goes to standard output in UTF-8 even under
  // the C locale, and nothing is created.
  EXPECT_EQ(runBinary(cwd, "--check --today=2026-12-20"), 1);
  // Taken before the next run overwrites the file.
  const std::string out = setup.dir.read("cwd/out.txt");
  // rfind from position 0 can match only at the very start, so this demands that the report begins
  // with the heading, with nothing printed before it.
  EXPECT_EQ(out.rfind("mibo --check, today 2026-12-20\n", 0), 0u) << out;
  EXPECT_NE(out.find("  1. \"ニフティ\"\n"), std::string::npos) << out;
  EXPECT_NE(out.find("error: log " + (cwd / "logs" / "term.log").string() + ": missing\n"),
            std::string::npos)
      << out;
  // Even an error in the setup belongs to the report on standard output; standard error stays
  // empty.
  EXPECT_EQ(setup.dir.read("cwd/err.txt"), "");
  // The report names mibo.dat as the file a first correction would create, but checking must not
  // create it.
  EXPECT_FALSE(fs::exists(cwd / "mibo.dat"));

  // Warnings alone leave the status 0.
  setup.dir.writeSjis("cwd/logs/term.log", "no call here\n");
  // The log now exists but its one line is rejected, which gives the single warning that no line
  // is taken as a call. No date is passed, as that result does not depend on it.
  EXPECT_EQ(runBinary(cwd, "--check"), 0);
  EXPECT_NE(setup.dir.read("cwd/out.txt").find("Result: 0 errors, 1 warning.\n"),
            std::string::npos);

  // A command-line error is status 2, with the reason on standard error.
  EXPECT_EQ(runBinary(cwd, "--check --keys=Q"), 2);
  EXPECT_NE(setup.dir.read("cwd/err.txt")
                .find("--check shows no screen, so it cannot go with "
                      "--keys"),
            std::string::npos);
  // The shell emptied the file when this run started, so an empty text shows that the options were
  // refused before any of the report was printed.
  EXPECT_EQ(setup.dir.read("cwd/out.txt"), "");
}

}  // namespace
}  // namespace mibo
