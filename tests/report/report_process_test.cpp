// mibo --report as a cron job runs it: no terminal, the C locale, a document on standard
// output whatever happens, read errors on standard error, nothing written.
#include <gtest/gtest.h>
#include <sys/wait.h>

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
  EXPECT_EQ(csv.rfind("date,telephone_charge,connection_seconds,ニフティ\r\n"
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
  EXPECT_EQ(f.err(), "Read Error\n");
  const auto j = nlohmann::json::parse(f.out());
  EXPECT_EQ(j["telephone"]["total"], 0);
}

TEST(ReportProcess, AMissingConfigurationEndsAsTheScreenDoes) {
  Files f;
  fs::remove(f.dir.path() / "mibo.cfg");
  const int screen = mibo(f.dir.path(), "--keys=Q");
  const std::string screenOut = f.out();
  EXPECT_EQ(mibo(f.dir.path(), "--report=json"), screen);
  EXPECT_NE(screen, 0);
  EXPECT_EQ(f.out(), screenOut);
  EXPECT_NE(f.err().find("mibo.cfg not found"), std::string::npos) << f.err();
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
