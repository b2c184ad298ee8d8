// mibo --report as a cron job runs it: no terminal, the C locale, a document on standard
// output whatever happens, read errors on standard error, nothing written.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <nlohmann/json.hpp>

#include "platform/sjis.h"
#include "support/memory_files.h"
#include "support/test_support.h"

namespace mibo {
namespace {

namespace fs = std::filesystem;

constexpr const char* kConfig =
    "#C_DAY\n20\n#GRAPHMAX\n3000\n#GRAPHMX2\n600\n#GRAPHTYPE\n1\n"
    "@TERM(1,10,19,28,35,0,0,20,/-)\nterm.log\n";
constexpr const char* kNets = "#START\nTITLE:ニフティ\nNAME1:NIFTY\nC_DAY:\nFEE0:10/1\n#END\n";
constexpr const char* kLog = "94/03/01 21:00:00 00:10:00    120 NIFTY\n";
constexpr const char* kAdjustments = "94/02    FM     100 ニフティ\n";

// Runs mibo in dir without a terminal under the C locale; the exit status.
int mibo(const fs::path& dir, const std::string& args) {
  const std::string command = "cd " + test::shellQuoted(dir.string()) + " && env LANG=C LC_ALL=C " +
                              test::shellQuoted(MIBO_BINARY) + " --today=1994-03-10 " + args +
                              " </dev/null >out.txt 2>err.txt";
  const int status = std::system(command.c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

struct Files {
  test::TempDir dir;
  Files() {
    dir.writeSjis("mibo.cfg", kConfig);
    dir.writeSjis("mibo.bil", kNets);
    dir.writeSjis("term.log", kLog);
    dir.writeSjis("mibo.dat", kAdjustments);
  }
  std::string out() const { return dir.read("out.txt"); }
  std::string err() const { return dir.read("err.txt"); }
};

TEST(ReportProcess, EachFormatOnStandardOutputInUtf8) {
  Files f;
  ASSERT_EQ(mibo(f.dir.path(), "--report"), 0);
  EXPECT_EQ(f.out().rfind("mibo: the period 1994-02-21 to 1994-03-20 (28 days, 18 elapsed)\n", 0),
            0u)
      << f.out();
  EXPECT_NE(f.out().find("\n  ニフティ  1994-02-21 to 1994-03-20\n"), std::string::npos) << f.out();
  EXPECT_EQ(f.err(), "");

  ASSERT_EQ(mibo(f.dir.path(), "--report=csv"), 0);
  const std::string csv = f.out();
  EXPECT_EQ(csv.rfind("date,charge,connection_seconds,nets.ニフティ.fee\r\n"
                      "1994-02-21,0,0,0\r\n",
                      0),
            0u)
      << csv;
  // 21 February to 10 March hold figures, the days after today none.
  EXPECT_NE(csv.find("\r\n1994-03-01,120,600,110\r\n"), std::string::npos) << csv;
  EXPECT_NE(csv.find("\r\n1994-03-11,,,\r\n"), std::string::npos) << csv;

  ASSERT_EQ(mibo(f.dir.path(), "--report=json --period=-1"), 0);
  const auto j = nlohmann::json::parse(f.out());
  EXPECT_EQ(j["period"]["start"], "1994-01-21");
  EXPECT_EQ(j["nets"][0]["title"], "ニフティ");
  EXPECT_EQ(j["nets"][0]["fee"], 0);
  // Nothing was written: the adjustments are as they were, and no file is new.
  EXPECT_EQ(f.dir.read("mibo.dat"), mibo::sjis(test::crlf(kAdjustments)));
  int files = 0;
  for ([[maybe_unused]] const auto& entry : fs::directory_iterator(f.dir.path())) ++files;
  EXPECT_EQ(files, 6);  // the four files and out.txt, err.txt
}

TEST(ReportProcess, ReadErrorsGoToStandardErrorAndTheDocumentStaysWhole) {
  Files f;
  // Reading a process's own memory from its start fails with an I/O error.
  f.dir.writeSjis("mibo.cfg", "#C_DAY\n20\n@TERM(1,10,19,28,35,0,0,20,/-)\n/proc/self/mem\n");
  EXPECT_EQ(mibo(f.dir.path(), "--report=json"), 1);
  EXPECT_EQ(f.err(),
            "Read Error\nmibo: warning: the log of TERM, /proc/self/mem, could not be read in "
            "full: only its lines before the read error count\n");
  const auto j = nlohmann::json::parse(f.out());
  EXPECT_EQ(j["telephone"]["total"], 0);
  EXPECT_EQ(j["warnings"][0]["problem"], "read_error");
}

TEST(ReportProcess, AMissingConfigurationEndsAsTheScreenDoesWithItsMessageBesideTheDocument) {
  Files f;
  fs::remove(f.dir.path() / "mibo.cfg");
  const int screen = mibo(f.dir.path(), "--keys=Q");
  EXPECT_EQ(f.out(), ".CFGファイルがありません\n");
  EXPECT_EQ(mibo(f.dir.path(), "--report=json"), screen);
  EXPECT_NE(screen, 0);
  EXPECT_EQ(f.out(), "");
  EXPECT_EQ(f.err().rfind(
                ".CFGファイルがありません\nmibo: main configuration file mibo.cfg not found", 0),
            0u)
      << f.err();
}

// Every document as a script sees it: standard output holds the document alone, what
// went wrong is said on standard error, and the status says whether the document and
// the figures are whole. Run on the binary under the C locale, as cron runs it.
TEST(ReportProcess, EveryDocumentThatCannotBeWrittenOrTakenWholeSaysSoAndFails) {
  enum class Setup { None, NoLog, UnreadableLog, NoConfig };
  struct Case {
    std::string args;
    std::string redirect;  // of standard output
    Setup setup;
    int status;
    std::string err;  // what standard error begins with ("" for nothing at all)
    std::string out;  // what standard output begins with, when it is a file
  };
  const std::string noSpace = "mibo: cannot write to standard output: No space left on device\n";
  const std::string closed = "mibo: cannot write to standard output: Bad file descriptor\n";
  const std::string missing =
      "mibo: warning: the log of TERM, @DIR@/term.log, is missing: nothing of it counts\n";
  const std::string unreadable =
      "mibo: warning: the log of TERM, @DIR@/term.log, cannot be opened (Permission denied): "
      "nothing of it counts\n";
  const std::vector<Case> cases = {
      {"--report", ">/dev/full", Setup::None, 1, noSpace, ""},
      {"--report=json", ">/dev/full", Setup::None, 1, noSpace, ""},
      {"--report=csv", ">/dev/full", Setup::None, 1, noSpace, ""},
      {"--check", ">/dev/full", Setup::None, 1, noSpace, ""},
      {"--help", ">/dev/full", Setup::None, 1, noSpace, ""},
      {"--version", ">/dev/full", Setup::None, 1, noSpace, ""},
      {"--keys=Q --screen=-", ">/dev/full", Setup::None, 1,
       "mibo: --screen: cannot write to standard output: No space left on device\n", ""},
      {"--report=json", ">&-", Setup::None, 1, closed, ""},
      {"--check", ">&-", Setup::None, 1, closed, ""},
      {"--help", ">&-", Setup::None, 1, closed, ""},
      {"--keys=Q --screen=-", ">&-", Setup::None, 1,
       "mibo: --screen: cannot write to standard output: Bad file descriptor\n", ""},
      // A file system with room for 4 KiB of the document: the rest is refused.
      {"--report=json", ">out.txt", Setup::None, 1,
       "mibo: cannot write to standard output: File too large\n", "{\n"},
      {"--report=json", ">out.txt", Setup::NoLog, 0, missing, "{\n"},
      {"--report", ">out.txt", Setup::NoLog, 0, missing,
       "mibo: the period 1994-02-21 to 1994-03-20 (28 days, 18 elapsed)\nwarning: the log of "
       "TERM,"},
      {"--report=csv", ">out.txt", Setup::NoLog, 0, missing, "date,charge,"},
      // Periods side by side: one warning for the run, at the top of the text.
      {"--report --period=-1..0", ">out.txt", Setup::NoLog, 0, missing,
       "mibo: 2 periods, 1994-01-21 to 1994-03-20\nwarning: the log of TERM,"},
      {"--report=csv --period=-1..0", ">out.txt", Setup::UnreadableLog, 1, unreadable,
       "period.offset,"},
      {"--report=json", ">out.txt", Setup::UnreadableLog, 1, unreadable, "{\n"},
      {"--report", ">out.txt", Setup::UnreadableLog, 1, unreadable, "mibo: the period"},
      {"--check", ">out.txt", Setup::UnreadableLog, 1, "", "mibo --check, today 1994-03-10\n"},
      {"--report=json", ">out.txt", Setup::NoConfig, 1,
       ".CFGファイルがありません\nmibo: main configuration file mibo.cfg not found", ""},
      {"--check", ">out.txt", Setup::NoConfig, 1,
       "mibo: main configuration file mibo.cfg not found", "mibo --check, today 1994-03-10\n"},
  };
  for (const Case& c : cases) {
    Files f;
    const std::string dir = f.dir.path().string();
    std::string prefix = "env LANG=C LC_ALL=C";
    std::string binary = MIBO_BINARY;
    if (c.setup == Setup::NoLog) fs::remove(f.dir.path() / "term.log");
    if (c.setup == Setup::NoConfig) fs::remove(f.dir.path() / "mibo.cfg");
    if (c.setup == Setup::UnreadableLog) {
      fs::permissions(f.dir.path(), fs::perms::owner_all | fs::perms::group_read |
                                        fs::perms::group_exec | fs::perms::others_read |
                                        fs::perms::others_exec);
      fs::permissions(f.dir.path() / "term.log", fs::perms::none);
      // Root reads everything: the run drops to a user without rights, with a copy of the
      // binary that user may run wherever the build tree lies (under /root, say).
      if (::geteuid() == 0) {
        prefix = "setpriv --reuid=65534 --regid=65534 --clear-groups " + prefix;
        binary = (f.dir.path() / "mibo").string();
        fs::copy_file(MIBO_BINARY, binary);
      }
    }
    const std::string limit =
        c.out == "{\n" && c.setup == Setup::None ? "trap '' XFSZ; ulimit -f 4; " : "";
    const std::string command = "cd " + test::shellQuoted(dir) + " && " + limit + prefix + " " +
                                test::shellQuoted(binary) + " --today=1994-03-10 " + c.args +
                                " </dev/null " + c.redirect + " 2>err.txt";
    const int status = std::system(("bash -c " + test::shellQuoted(command)).c_str());
    const std::string label =
        c.args + " " + c.redirect + " setup " + std::to_string(static_cast<int>(c.setup));
    EXPECT_EQ(WIFEXITED(status) ? WEXITSTATUS(status) : -1, c.status) << label;
    std::string err = c.err;
    for (auto at = err.find("@DIR@"); at != std::string::npos; at = err.find("@DIR@")) {
      err.replace(at, 5, dir);
    }
    if (err.empty()) {
      EXPECT_EQ(f.err(), "") << label;
    } else if (c.setup == Setup::NoLog || c.setup == Setup::UnreadableLog) {
      EXPECT_EQ(f.err(), err) << label;  // the one line, once
    } else {
      EXPECT_EQ(f.err().substr(0, err.size()), err) << label;
    }
    if (c.redirect == ">out.txt") {
      EXPECT_EQ(f.out().substr(0, c.out.size()), c.out) << label;
      if (c.args == "--report=json" && c.status == 0) {
        const auto j = nlohmann::json::parse(f.out());
        ASSERT_EQ(j["warnings"].size(), 1u) << label;
        EXPECT_EQ(j["warnings"][0]["problem"], "missing");
        EXPECT_EQ(j["warnings"][0]["program"], "TERM");
        EXPECT_EQ(j["warnings"][0]["log"], dir + "/term.log");
      }
      if (c.status == 1 && c.out == "{\n" && c.setup == Setup::None) {
        EXPECT_EQ(f.out().size(), 4096u) << label;
      }
    }
  }
}

TEST(ReportProcess, ItCannotGoWithAScreenNorTakeABadPeriod) {
  Files f;
  EXPECT_EQ(mibo(f.dir.path(), "--report --screen=-"), 2);
  EXPECT_NE(f.err().find("--report shows no screen, so it cannot go with --screen"),
            std::string::npos);
  EXPECT_EQ(mibo(f.dir.path(), "--report --period=2"), 2);
  EXPECT_NE(f.err().find("--period: 2 is no period"), std::string::npos);
  EXPECT_EQ(f.out(), "");
}

}  // namespace
}  // namespace mibo
