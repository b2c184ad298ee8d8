// The command line: the one-letter options and the two-dash options.
#include "app/options.h"

#include <gtest/gtest.h>

#include <optional>

#include "support/test_support.h"

namespace mibo {
namespace {

// A row states only what its arguments change. The fields after args are filled in order, and the
// ones left out keep the defaults here, which are the values an untouched Options must show. So
// {{"-C"}} demands that nothing changed, while a row that sets startNet has to spell out the three
// file names before it.
struct LetterCase {
  std::vector<std::string> args;  // after the program name
  std::string configFileName = "mibo.cfg";
  std::string netFileName = "mibo.bil";
  std::string adjustFileName = "mibo.dat";
  std::int16_t startNet = 0;
  std::int16_t startWithTelDetail = 0;
  std::int16_t netListWithTax = 0;
};

TEST(LetterOptions, EdgeCases) {
  // 5 + 40 + 4 = 49 characters with a '/' among them, so a name cut at a short fixed length or at
  // the directory would show.
  const std::string longName = "nets/" + std::string(40, 'n') + ".bil";
  // The -M rows pin how the digit is read: 0 stands for net 10, only the first digit counts (-m12
  // gives 1), and an -M without a digit leaves an earlier value alone (-M4 -Mx stays 4). A single
  // '/' inside a value is accepted after '-', but after a leading '/' it turns the argument into a
  // path.
  const LetterCase cases[] = {
      {{"-Cmy.cfg"}, "my.cfg"},
      {{"/cmy.cfg"}, "my.cfg"},  // '/' for '-', lower case for upper
      {{"/c"}},                  // no value: unchanged
      {{"-C"}},
      {{"-Ca.cfg", "-Cb.cfg"}, "b.cfg"},  // the later one wins
      {{"-Bx.bil", "-Dy.dat"}, "mibo.cfg", "x.bil", "y.dat"},
      {{"-B" + longName}, "mibo.cfg", longName},  // held whole
      {{"-Ddata/adj.dat"}, "mibo.cfg", "mibo.bil", "data/adj.dat"},
      {{"/data/x"}},   // an absolute path is no option
      {{"/Ddata/x"}},  // nor is any argument with a second '/'
      {{"/M3"}, "mibo.cfg", "mibo.bil", "mibo.dat", 3},
      {{"-M0"}, "mibo.cfg", "mibo.bil", "mibo.dat", 10},
      {{"-M3"}, "mibo.cfg", "mibo.bil", "mibo.dat", 3},
      {{"-m12"}, "mibo.cfg", "mibo.bil", "mibo.dat", 1},
      {{"-Mx"}},
      {{"-M"}},
      {{"-M4", "-Mx"}, "mibo.cfg", "mibo.bil", "mibo.dat", 4},
      {{"-F1"}, "mibo.cfg", "mibo.bil", "mibo.dat", 0, 0, 1},
      {{"-f1x"}, "mibo.cfg", "mibo.bil", "mibo.dat", 0, 0, 1},
      {{"-F0"}},
      {{"-F"}},
      {{"-Ifoo"}, "mibo.cfg", "mibo.bil", "mibo.dat", 0, 1},
      {{"-i"}, "mibo.cfg", "mibo.bil", "mibo.dat", 0, 1},
      {{"-I", "-M5"}, "mibo.cfg", "mibo.bil", "mibo.dat", 5, 1},
      {{"plain", "-Z9", "-", "/", "x-C"}},  // not options, unknown letters
      {{"--keys=Q", "--screen=-"}},         // two-dash options are not letters
  };
  for (const auto& c : cases) {
    // applyLetterOptions skips element 0, so the row's arguments have to start at index 1.
    std::vector<std::string> args{"mibo"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    // Built anew for each row, because options left from the row before would hide an argument
    // that had no effect.
    Options o;
    applyLetterOptions(o, args);
    std::string shown;
    for (const auto& a : c.args) shown += a + " ";
    EXPECT_EQ(o.configFileName, c.configFileName) << shown;
    EXPECT_EQ(o.netFileName, c.netFileName) << shown;
    EXPECT_EQ(o.adjustFileName, c.adjustFileName) << shown;
    EXPECT_EQ(o.startNet, c.startNet) << shown;
    EXPECT_EQ(o.startWithTelDetail, c.startWithTelDetail) << shown;
    EXPECT_EQ(o.netListWithTax, c.netListWithTax) << shown;
  }
}

// EdgeCases looks at the values; here the returned list is checked. All arguments go in with one
// call, and the list must name the ineffective ones in the order given, each with its index in
// args.
TEST(LetterOptions, EveryArgumentThatChangesNothingIsNamedWithItsReason) {
  struct Case {
    std::string arg;
    std::string reason;  // "" for one that has an effect
  };
  // "--keys=Q" has no reason because two-dash options belong to parseRunOptions and must not be
  // reported here. The empty argument is covered too: it has no first character to test, yet gets
  // the same reason as a plain word.
  const Case cases[] = {
      {"plain", "not an option (options start with - or /)"},
      {"x-C", "not an option (options start with - or /)"},
      {"", "not an option (options start with - or /)"},
      {"-", "not an option (no letter follows)"},
      {"/", "not an option (no letter follows)"},
      {"/data/x", "not an option (a '/' later in it makes it a path)"},
      {"-Z9", "no such option letter"},
      {"/q", "no such option letter"},
      {"-C", "no file name after the letter"},
      {"/b", "no file name after the letter"},
      {"-D", "no file name after the letter"},
      {"-F0", "only -F1 has an effect"},
      {"-F", "only -F1 has an effect"},
      {"-Mx", "no net number (a digit 0-9) after the letter"},
      {"-M", "no net number (a digit 0-9) after the letter"},
      {"-Cx.cfg", ""},
      {"-f1", ""},
      {"-I", ""},
      {"-M7", ""},  // whether net 7 exists is known only after the net file
      {"--keys=Q", ""},
  };
  std::vector<std::string> args{"mibo"};
  // Row i lands at index i + 1, behind the program name.
  for (const Case& c : cases) args.push_back(c.arg);
  Options o;
  const std::vector<IgnoredArgument> ignored = applyLetterOptions(o, args);
  // Two positions run side by side: i over the rows, next over the reported entries.
  std::size_t next = 0;
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    const Case& c = cases[i];
    // Rows with an effect do not advance next. Were one reported all the same, its entry would be
    // compared with the following row that has a reason and fail there, or be left over for the
    // count after the loop.
    if (c.reason.empty()) continue;
    // An ASSERT, since the lines below index the list and would read past its end if it were too
    // short.
    ASSERT_LT(next, ignored.size()) << c.arg;
    // For example, "-Z9" is row 6, so its index must be 7.
    EXPECT_EQ(ignored[next].index, i + 1) << c.arg;
    EXPECT_EQ(ignored[next].argument, c.arg);
    EXPECT_EQ(ignored[next].reason, c.reason) << c.arg;
    ++next;
  }
  // Catches entries beyond the last expected one, which the loop never looks at.
  EXPECT_EQ(next, ignored.size());
}

// The result is an index into the arguments, and 0 can mean "none" because the program name sits
// there. In the first call "/m5x" at index 3 wins: it comes after -M3, and the -M behind it has no
// digit. In the second nothing qualifies: no digit, two dashes, a path. In the third the only -M3
// stands in the program name's place.
TEST(LetterOptions, TheStartNetComesFromTheLastMWithADigit) {
  EXPECT_EQ(startNetArgument({"mibo", "-M3", "-Mx", "/m5x", "-M"}), 3u);
  EXPECT_EQ(startNetArgument({"mibo", "-Mx", "--M4", "/data/M4"}), 0u);
  EXPECT_EQ(startNetArgument({"-M3"}), 0u);
}

TEST(LetterOptions, TheProgramNameIsNeverAnOption) {
  Options o;
  applyLetterOptions(o, {"-Cx.cfg"});
  EXPECT_EQ(o.configFileName, "mibo.cfg");
}

TEST(RunOptions, TheTwoDashOptions) {
  test::TempDir dir;
  // The script file puts each key on its own line; the '@' in --keys=@ makes the rest of the value
  // a file name.
  const std::string script = dir.write("keys.txt", "RET\nq\n");
  RunOptions run;
  std::string error;
  // -M3 is there on purpose: parseRunOptions has to let letter options through without an error,
  // as both parsers get the same command line.
  ASSERT_TRUE(parseRunOptions({"mibo", "-M3", "--window", "--screen=-", "--png=out.png",
                               "--today=2024-03-15", "--keys=@" + script},
                              run, error))
      << error;
  EXPECT_TRUE(run.window);
  EXPECT_FALSE(run.help);
  EXPECT_FALSE(run.version);
  EXPECT_EQ(run.screenFile, "-");
  EXPECT_EQ(run.pngFile, "out.png");
  ASSERT_TRUE(run.today.has_value());
  EXPECT_EQ(run.today->year, 2024);
  EXPECT_EQ(run.today->month, 3);
  EXPECT_EQ(run.today->day, 15);
  ASSERT_TRUE(run.keys.has_value());
  // A key is a scan code together with a character, and a lower-case q in the script keeps its
  // case: the scan code of Q with 'q', not 'Q'.
  EXPECT_EQ(*run.keys, (std::vector<KeyCode>{makeKey(scan::Return, 0x0D), makeKey(scan::Q, 'q')}));

  // Only the first letter after '-' or '/' counts, in either case, which is why "-help" with one
  // dash asks for help as well.
  for (const char* help : {"-h", "-H", "/h", "/H", "-help"}) {
    RunOptions asked;
    ASSERT_TRUE(parseRunOptions({"mibo", "-M3", help}, asked, error)) << help;
    EXPECT_TRUE(asked.help) << help;
  }
  // Near misses: another letter, a path ending in h, an h without a prefix, a lone dash, and an h
  // that is not the first letter.
  for (const char* other : {"-I", "/data/h", "h", "-", "-Zh"}) {
    RunOptions notAsked;
    ASSERT_TRUE(parseRunOptions({"mibo", other}, notAsked, error)) << other;
    EXPECT_FALSE(notAsked.help) << other;
  }

  // An empty script is a script without keys; without '=' the value is missing.
  RunOptions empty;
  ASSERT_TRUE(parseRunOptions({"mibo", "--keys="}, empty, error)) << error;
  // A set but empty value differs from no --keys at all. The start-up tests rely on it: with
  // --keys= the program shows its start view and ends, while without keys or a terminal it fails.
  ASSERT_TRUE(empty.keys.has_value());
  EXPECT_TRUE(empty.keys->empty());

  RunOptions inline_;
  // Neither --help nor --version stops the parsing, so both flags are set along with the keys.
  ASSERT_TRUE(parseRunOptions({"mibo", "--keys=ESC", "--help", "--version"}, inline_, error));
  EXPECT_EQ(*inline_.keys, std::vector<KeyCode>{makeKey(scan::Esc, 0x1B)});
  EXPECT_TRUE(inline_.help);
  EXPECT_TRUE(inline_.version);
}

TEST(RunOptions, MalformedOnesAreRefusedWithAMessage) {
  // Besides unknown names, the rows cover a date that exists but is too late (9999-12-01), a month
  // 13, a script file that cannot be read, a value missing with and without the '=', and a value
  // given to options that take none.
  const std::vector<std::string> bad[] = {
      {"mibo", "--frobnicate"},       {"mibo", "---"},
      {"mibo", "--today=9999-12-01"}, {"mibo", "--keys"},
      {"mibo", "--keys=\x01"},        {"mibo", "--keys=@/no/such/file"},
      {"mibo", "--screen"},           {"mibo", "--png="},
      {"mibo", "--today=2024-13-01"}, {"mibo", "--today=yesterday"},
      {"mibo", "--help=1"},           {"mibo", "--window=yes"},
  };
  for (const auto& args : bad) {
    RunOptions run;
    std::string error;
    EXPECT_FALSE(parseRunOptions(args, run, error)) << args[1];
    EXPECT_FALSE(error.empty()) << args[1];
  }
}

TEST(RunOptions, ReportPeriodAndCheck) {
  struct Case {
    std::vector<std::string> args;
    // nullopt means that --report was not given, which keeps the --check rows apart from a text
    // report, the format a bare --report stands for.
    std::optional<ReportFormat> report;
    std::int16_t period;
    bool check;
  };
  // Order is free, as --period may come before --report. -32767 is the lowest period accepted;
  // -32768 is among the refusals further down. "+0" is read as 0.
  const Case cases[] = {
      {{"--report"}, ReportFormat::Text, 0, false},
      {{"--report=text"}, ReportFormat::Text, 0, false},
      {{"--report=json", "--period=-1"}, ReportFormat::Json, -1, false},
      {{"--period=-32767", "--report=csv"}, ReportFormat::Csv, -32767, false},
      {{"--report=csv", "--period=0", "--today=2024-03-15", "-Cx.cfg"},
       ReportFormat::Csv,
       0,
       false},
      {{"--report=json", "--period=+0"}, ReportFormat::Json, 0, false},
      {{"--check"}, std::nullopt, 0, true},
      {{"--check", "-Bnets.bil", "--today=2024-03-15"}, std::nullopt, 0, true},
  };
  for (const auto& c : cases) {
    std::vector<std::string> args{"mibo"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    RunOptions run;
    std::string error;
    ASSERT_TRUE(parseRunOptions(args, run, error)) << c.args[0] << ": " << error;
    EXPECT_EQ(run.report, c.report) << c.args[0];
    EXPECT_EQ(run.period, c.period) << c.args[0];
    EXPECT_EQ(run.check, c.check) << c.args[0];
  }
}

TEST(RunOptions, PeriodsSideBySideTablesAndOutput) {
  // A range keeps its newer end in run.period, the field a single period uses as well, so "to" is
  // compared for every row.
  struct Case {
    std::vector<std::string> args;
    bool range;
    bool all;
    int from;
    int to;
  };
  // "-3..-3" remains a range although it holds one period. In the last row the later --period=-2
  // replaces "all" and must clear both flags.
  const Case cases[] = {
      {{"--report=csv", "--period=-119..0"}, true, false, -119, 0},
      {{"--report", "--period=-3..-3"}, true, false, -3, -3},
      {{"--report=json", "--period=all"}, true, true, 0, 0},
      {{"--report=png", "--period=-32767..-32767"}, true, false, -32767, -32767},
      {{"--report=png"}, false, false, 0, 0},
      {{"--report", "--period=all", "--period=-2"}, false, false, 0, -2},
  };
  for (const Case& c : cases) {
    std::vector<std::string> args{"mibo"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    RunOptions run;
    std::string error;
    ASSERT_TRUE(parseRunOptions(args, run, error)) << c.args[1] << ": " << error;
    EXPECT_EQ(run.periodRange, c.range) << c.args[1];
    EXPECT_EQ(run.periodAll, c.all) << c.args[1];
    // The lower end is compared only for A..B, since the rows for "all" and for a single period
    // make no claim about it.
    if (c.range && !c.all) {
      EXPECT_EQ(run.periodFrom, c.from) << c.args[1];
    }
    EXPECT_EQ(run.period, c.to) << c.args[1];
  }
  RunOptions run;
  std::string error;
  // No --period is given, so the report covers one period, as --table requires: the next test sees
  // it refused together with --period=all.
  ASSERT_TRUE(parseRunOptions({"mibo", "--report=csv", "--table=destinations", "--output=a.csv"},
                              run, error));
  EXPECT_EQ(run.table, ReportTable::Destinations);
  EXPECT_EQ(run.outputFile, "a.csv");
}

TEST(RunOptions, ReportAndCheckRefuseAScreenAndBadValuesWithTheReason) {
  struct Case {
    std::vector<std::string> args;
    std::string reason;
  };
  // Periods count back from 0, the current one, so a range must not end above 0 (-1..1) or run
  // from newer to older (0..-1). The large numbers test overflow: -40000 does not fit 16 bits,
  // 99999999999 does not fit 32. Format names are case-sensitive, so JSON is refused.
  const Case cases[] = {
      {{"--report", "--keys=Q"}, "--report shows no screen, so it cannot go with --keys"},
      {{"--window", "--report=json"}, "--report shows no screen, so it cannot go with --window"},
      {{"--report=csv", "--screen=-"}, "--report shows no screen, so it cannot go with --screen"},
      {{"--report", "--png=x.png"}, "--report shows no screen, so it cannot go with --png"},
      {{"--check", "--keys=Q"}, "--check shows no screen, so it cannot go with --keys"},
      {{"--check", "--report"}, "--report and --check cannot be given together"},
      {{"--report=xml"}, "--report: no format xml (text, json, csv or png)"},
      {{"--report", "--period=0..-1"}, "--period: 0..-1 runs backwards"},
      {{"--report", "--period=-1..1"}, "--period: -1..1 is no period"},
      {{"--report", "--period=..0"}, "--period: ..0 is no period"},
      {{"--report", "--period=-40000..0"}, "--period: -40000..0 is no period"},
      {{"--report", "--period=every"}, "--period: every is no period"},
      {{"--report", "--table=days"}, "--table goes with --report=csv"},
      {{"--report=csv", "--table=weeks"}, "--table: no table weeks"},
      {{"--report=csv", "--table=nets", "--period=all"}, "--table is a table of one period"},
      {{"--check", "--output=x"}, "--output goes with --report"},
      {{"--report", "--output="}, "--output needs a value"},
      {{"--report="}, "--report needs a value"},
      {{"--report=JSON"}, "--report: no format JSON"},
      {{"--report", "--period=1"}, "--period: 1 is no period"},
      {{"--report", "--period=-32768"}, "--period: -32768 is no period"},
      {{"--report", "--period=-1x"}, "--period: -1x is no period"},
      {{"--report", "--period=-"}, "--period: - is no period"},
      {{"--report", "--period=99999999999"}, "--period: 99999999999 is no period"},
      {{"--report", "--period"}, "--period needs a value"},
      {{"--period=-1"}, "--period goes with --report"},
      {{"--check=yes"}, "--check takes no value"},
  };
  for (const auto& c : cases) {
    std::vector<std::string> args{"mibo"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    RunOptions run;
    std::string error;
    EXPECT_FALSE(parseRunOptions(args, run, error)) << c.args[0];
    // rfind with position 0 matches only at the start, so a reason may be just the beginning of
    // the message: the row for JSON leaves out the list of formats that the row for xml spells
    // out.
    EXPECT_EQ(error.rfind(c.reason, 0), 0u) << c.args[0] << ": " << error;
  }
}

TEST(RunOptions, UsageListsEveryOptionInBothLanguages) {
  for (const bool japanese : {false, true}) {
    const std::string usage = usageText(japanese);
    // The spellings are the same in both languages; only the text around them differs. "--" is
    // searched with two spaces on either side, as otherwise every long option would contain it.
    for (const char* option : {"-C",
                               "-B",
                               "-D",
                               "-F1",
                               "-I",
                               "-M",
                               "--keys=",
                               "--screen=",
                               "--png=",
                               "--window",
                               "--today=",
                               "--check",
                               "--report[=text|json|csv|png]",
                               "--period=",
                               "--period=A..B",
                               "--period=all",
                               "--table=days|programs|destinations|nets",
                               "--output=",
                               "--help",
                               "-h",
                               "--version",
                               "  --  "}) {
      EXPECT_NE(usage.find(option), std::string::npos) << option << japanese;
    }
  }
  // The first value that is neither null nor empty decides, and the later ones are not consulted:
  // with ("", "C", "ja_JP.UTF-8") the "C" wins and the answer is false. "jam" shows that the
  // language must be exactly ja, not merely begin with it.
  EXPECT_TRUE(japaneseMessages(nullptr, nullptr, "ja_JP.UTF-8"));
  EXPECT_TRUE(japaneseMessages("ja", nullptr, "C"));
  EXPECT_FALSE(japaneseMessages("", "C", "ja_JP.UTF-8"));
  EXPECT_FALSE(japaneseMessages(nullptr, nullptr, "jam"));
  EXPECT_FALSE(japaneseMessages(nullptr, nullptr, nullptr));
  const std::string version = versionText();
  // The newline is part of the match, so the first line must end right after the version number.
  EXPECT_EQ(version.rfind(std::string("mibo ") + MIBO_VERSION + "\n", 0), 0u);
  EXPECT_NE(version.find("GNU Unifont (unifont_jp), GPL-2.0-or-later with the GNU font "
                         "embedding exception / SIL OFL 1.1"),
            std::string::npos);
}

}  // namespace
}  // namespace mibo
