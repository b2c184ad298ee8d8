// The run as a whole: start-up order, the missing configuration, the search for the
// configuration files, the BIOS calls of start-up and shutdown, the end-of-run screen.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>

#include "app/app.h"
#include "platform/sjis.h"
#include "support/memory_files.h"
#include "support/test_support.h"

namespace mibo {
namespace {

// Sets PATH for the scope and puts the old value back.
class ScopedPath {
 public:
  explicit ScopedPath(const std::string& value) {
    // Copied before setenv, because the pointer getenv returns may no longer be valid once the
    // variable changes.
    if (const char* old = std::getenv("PATH")) old_ = old;
    ::setenv("PATH", value.c_str(), 1);
  }
  ~ScopedPath() {
    // A PATH that was not set is removed again instead of being set to an empty string, which is a
    // different state.
    if (old_) {
      ::setenv("PATH", old_->c_str(), 1);
    } else {
      ::unsetenv("PATH");
    }
  }

 private:
  // Holds nothing when PATH was not set at construction.
  std::optional<std::string> old_;
};

// A configuration small enough to read at a glance.
constexpr const char* kConfig =
    "#C_DAY\n20\n#TELBASE\n1800\n#GRAPHMAX\n3000\n#GRAPHMX2\n600\n#GRAPHTYPE\n1\n"
    "#WORDCOLOR\n7\n#SPECIALPARAMETER\n6\n#TITLECOLOR\n5\n#WINDOWTITLECOLOR\n3\n";

// A working directory, an empty PATH directory, and a context driven by a key script
// and a fixed clock.
struct ProgramRun {
  // Members are destroyed in reverse order, so PATH and the working directory are put back before
  // the directory they point into is given up. Keep dir first.
  test::TempDir dir;
  // This and path are optional because the directories they name exist only once the constructor
  // has made them.
  std::optional<test::ScopedCwd> cwd;
  std::optional<ScopedPath> path;
  std::unique_ptr<Context> ctx = test::freshContext();
  test::FakeClock clock{CivilDate{2024, 3, 15}, 10 * 3600};
  std::optional<ScriptKeySource> keys;

  // withKeys false leaves the key source unset, as main() does.
  explicit ProgramRun(bool withKeys = true) {
    std::filesystem::create_directories(dir.path() / "cwd");
    // As the whole PATH, an empty directory keeps the search from finding a configuration
    // installed on the machine that runs the tests.
    std::filesystem::create_directories(dir.path() / "empty");
    cwd.emplace(dir.path() / "cwd");
    path.emplace((dir.path() / "empty").string());
    // The context holds plain pointers to the clock and the keys in this object, so a ProgramRun
    // has to stay where it was built.
    ctx->clock = &clock;
    if (withKeys) {
      // With a script of no keys the program shows its start view and ends with status 0, which is
      // all most of the tests here need.
      keys.emplace(std::vector<KeyCode>{});
      ctx->keys = &*keys;
    }
  }
  // Runs the program in-process with these arguments; returns its exit status.
  int operator()(std::vector<std::string> args = {"mibo"}) { return runProgram(*ctx, args); }
};

// The INT 18h calls as (AX, BX) pairs.
std::vector<std::pair<int, int>> calls(const Context& ctx) {
  std::vector<std::pair<int, int>> out;
  for (const auto& c : ctx.bios.calls()) out.emplace_back(c.ax, c.bx);
  return out;
}

TEST(Startup, AMissingConfigurationPrintsTheMessageAndFails) {
  ProgramRun run(false);  // no key source: the terminal must not be looked for
  run.ctx->bios.extensionAnswer = 0x88;
  // Bits 0x10 and 0x40 are both set, so the mode is changed: 0x53 with these two bits cleared is
  // 0x03, which gives the call 0x0A03 below.
  run.ctx->bios.textModeByte = 0x53;
  EXPECT_EQ(run(), 1);
  EXPECT_EQ(run.ctx->console.transcript(), sjis(".CFGファイルがありません\n"));
  // Still null, so the run ended before it chose a key source of its own.
  EXPECT_EQ(run.ctx->keys, nullptr);
  // Nothing drawn.
  EXPECT_FALSE(run.ctx->screen.graphics.visible);
  for (int row = 1; row <= kTextRows; ++row) {
    EXPECT_EQ(run.ctx->screen.text.bytes(row), std::string(80, ' ')) << row;
  }
  // The start-up changes of the BIOS are undone before the program ends.
  const std::vector<std::pair<int, int>> expected = {
      {0x0300, 0}, {0x1810, 0x5454}, {0x1804, 0},      {0x0B00, 0xC0A3},
      {0xFF01, 0}, {0x0A03, 0},      {0x1805, 0x5454}, {0xFF02, 0}};
  // The last two calls undo 0x1804 and 0xFF01. Ending early must not skip them, or the machine
  // would keep the changed state.
  EXPECT_EQ(calls(*run.ctx), expected);
}

TEST(Startup, TheBiosSeesTheStartUpCallsAndTheirUndoingInOrder) {
  struct Case {
    std::uint8_t extensionAnswer, textModeByte;
    std::vector<std::pair<int, int>> expected;
  };
  // 0x1804 is paired with 0x1805 and needs both extension bits, 0x80 and 0x08. 0xFF01 is paired
  // with 0xFF02 and needs both mode bits, 0x10 and 0x40; the 0x0A call between them carries the
  // mode byte with those bits cleared, so 0xFF gives 0xAF and 0x50 gives 0x00. The undoing calls
  // come in the order of the changes, not in reverse.
  const Case cases[] = {
      {0x00, 0x00, {{0x0300, 0}, {0x1810, 0x5454}, {0x0B00, 0xC0A3}}},
      {0x88,
       0x40,  // one mode bit alone changes nothing
       {{0x0300, 0}, {0x1810, 0x5454}, {0x1804, 0}, {0x0B00, 0xC0A3}, {0x1805, 0x5454}}},
      {0x80,
       0x50,  // one extension bit alone is no extension
       {{0x0300, 0}, {0x1810, 0x5454}, {0x0B00, 0xC0A3}, {0xFF01, 0}, {0x0A00, 0}, {0xFF02, 0}}},
      {0xFF,
       0xFF,
       {{0x0300, 0},
        {0x1810, 0x5454},
        {0x1804, 0},
        {0x0B00, 0xC0A3},
        {0xFF01, 0},
        {0x0AAF, 0},
        {0x1805, 0x5454},
        {0xFF02, 0}}},
  };
  for (const auto& c : cases) {
    ProgramRun run;
    // With a configuration present the run reaches its normal end, the other way out besides the
    // failure tested above.
    run.dir.writeSjis("cwd/mibo.cfg", kConfig);
    run.ctx->bios.extensionAnswer = c.extensionAnswer;
    run.ctx->bios.textModeByte = c.textModeByte;
    EXPECT_EQ(run(), 0);
    // The whole list is compared, so an additional call or a changed order fails too. The bytes
    // are widened to int for the message, as they would otherwise print as characters.
    EXPECT_EQ(calls(*run.ctx), c.expected)
        << std::hex << int{c.extensionAnswer} << " " << int{c.textModeByte};
  }
}

TEST(Startup, ShutdownLeavesTheGraphicScreenAndKeepsTheScreenAsItWas) {
  ProgramRun run;
  run.dir.writeSjis("cwd/mibo.cfg", kConfig);
  EXPECT_EQ(run(), 0);
  // The screen before shutdown: graphics on, today's date on row 1.
  EXPECT_TRUE(run.ctx->screenAtEnd.graphics.visible);
  // screenAtEnd is the copy taken before shutdown; ctx->screen has already been cleared by now.
  // The date is the fixed clock's, with the month padded to two places, hence 17 columns.
  EXPECT_EQ(test::textAt(run.ctx->screenAtEnd, 32, 1, 17), "Today : '24/ 3/15");
  // After shutdown: plain text use, cursor shown, the function-key line shown again.
  EXPECT_FALSE(run.ctx->screen.graphics.visible);
  EXPECT_TRUE(run.ctx->screen.text.cursorVisible);
  EXPECT_EQ(test::rowText(run.ctx->screen, 1), std::string(80, ' '));
  EXPECT_TRUE(run.ctx->console.functionKeyLineShown());
  // A run without messages writes just this sequence to the console. Tests that expect messages
  // put them in front of it.
  EXPECT_EQ(run.ctx->console.transcript(), "\x1b[>1l");
  // The key source handed in is still the caller's.
  EXPECT_EQ(run.ctx->keys, &*run.keys);
}

TEST(Startup, TodayFromTheCommandLine) {
  ProgramRun run;
  // Without a clock in the context, the date on the screen can come only from --today.
  run.ctx->clock = nullptr;
  run.dir.writeSjis("cwd/mibo.cfg", kConfig);
  EXPECT_EQ(run({"mibo", "--today=1999-12-31"}), 0);
  EXPECT_EQ(test::textAt(run.ctx->screenAtEnd, 32, 1, 17), "Today : '99/12/31");
  // Whatever clock served the run must not stay behind in the context.
  EXPECT_EQ(run.ctx->clock, nullptr);
}

TEST(Startup, OptionsNameTheFilesThatAreRead) {
  ProgramRun run;
  // A decoy under the default name: a telBase of 1 would mean that /cother.cfg had been ignored.
  run.dir.writeSjis("cwd/mibo.cfg", "#TELBASE\n1\n");
  run.dir.writeSjis("cwd/other.cfg", "#TELBASE\n2\n");
  run.dir.writeSjis("cwd/nets.bil", "#START\nTITLE:N\n#END\n");
  // /M3 asks for a net that does not exist, as nets.bil defines one; the run still ends with 0.
  EXPECT_EQ(run({"mibo", "/cother.cfg", "-Bnets.bil", "/M3", "-F1", "-I"}), 0);
  EXPECT_EQ(run.ctx->config.settings.telBase, 2);
  // There is no mibo.bil here, so a net can only have come from the file named with -B.
  EXPECT_EQ(run.ctx->config.netCount, 1);
  EXPECT_EQ(run.ctx->options.netListWithTax, 1);
  EXPECT_EQ(run.ctx->options.startWithTelDetail, 1);
}

TEST(Startup, TheConfigurationIsFoundInTheProgramsDirectoryAndOnThePath) {
  {
    ProgramRun run;
    run.dir.writeSjis("prog/mibo.cfg", "#TELBASE\n1800\n");
    // The program's directory is taken from the first argument. Only the path matters: no file
    // prog/mibo exists in this test.
    EXPECT_EQ(run({(run.dir.path() / "prog" / "mibo").string()}), 0);
    EXPECT_EQ(run.ctx->config.settings.telBase, 1800);
    // Directories are kept with their trailing slash.
    EXPECT_EQ(run.ctx->search.dirs[0], (run.dir.path() / "prog").string() + "/");
  }
  {
    ProgramRun run;
    run.dir.writeSjis("bin/mibo.cfg", "#TELBASE\n900\n");
    run.dir.writeSjis("bin/mibo.bil", "#START\nTITLE:N\n#END\n");
    // With a bare "mibo" as first argument, the PATH entries have to supply the files. The first
    // entry holds none, so the search must go on to the second. This object ends before run does,
    // so PATH is put back in two steps.
    ScopedPath path((run.dir.path() / "empty").string() + ":" + (run.dir.path() / "bin").string());
    EXPECT_EQ(run(), 0);
    EXPECT_EQ(run.ctx->config.settings.telBase, 900);
    EXPECT_EQ(run.ctx->config.netCount, 1);
  }
}

TEST(Startup, ADirectoryNamedLikeTheConfigurationIsPassedOver) {
  ProgramRun run;
  // The working directory is searched first. On Linux, opening a directory for reading can
  // succeed, so a search that only tried to open the name would stop here instead of going on to
  // prog.
  std::filesystem::create_directories(run.dir.path() / "cwd" / "mibo.cfg");
  run.dir.writeSjis("prog/mibo.cfg", "#TELBASE\n1800\n");
  EXPECT_EQ(run({(run.dir.path() / "prog" / "mibo").string()}), 0);
  EXPECT_EQ(run.ctx->config.settings.telBase, 1800);
  EXPECT_EQ(run.ctx->console.transcript().find(sjis(".CFG")), std::string::npos);
}

TEST(Startup, AReadErrorInAConfigurationFileIsReportedAndTheValuesReadStand) {
  ProgramRun run;
  test::MemoryFiles files;
  // The true lets reading fail after the given text. #C_DAY is reached but its value is not, so
  // periodStartDay must keep its 0.
  files.files["mibo.cfg"] = {test::crlf("#TELBASE\n1800\n#C_DAY\n"), true};
  // Net A is closed by #END before the failure and counts. Net B is still open when the reading
  // breaks off and is dropped.
  files.files["mibo.bil"] = {test::crlf("#START\nTITLE:A\n#END\n#START\nTITLE:B\n"), true};
  files.install(*run.ctx);
  EXPECT_EQ(run(), 0);
  EXPECT_EQ(run.ctx->console.transcript(), "Read Error\nRead Error\n\x1b[>1l");
  EXPECT_EQ(run.ctx->config.settings.telBase, 1800);
  EXPECT_EQ(run.ctx->config.settings.periodStartDay, 0);
  // An ASSERT, as the next line reads the first entry of the table.
  ASSERT_EQ(run.ctx->config.netCount, 1);
  EXPECT_EQ(run.ctx->config.netTable[0].title, "A");
  // files was declared after run and is destroyed before it, so the hook is taken out of the
  // context first.
  run.ctx->openFile = nullptr;
}

TEST(Startup, ReadErrorsOfTheLogsAndTheAdjustmentFileAreReportedAtEveryLoading) {
  ProgramRun run;
  std::vector<KeyCode> keys;
  std::string error;
  // ROLLDOWN moves to the period before, which loads the logs and the adjustment file a second
  // time.
  ASSERT_TRUE(parseKeyScript("ROLLDOWN", keys, error)) << error;
  // emplace rebuilds the source inside the same optional, so the pointer the context got in the
  // constructor still leads to it.
  run.keys.emplace(keys);
  test::MemoryFiles files;
  // Three logs are configured: a.log fails after one line, c.log fails at once without any text,
  // and b.log is not provided, which adds no message.
  files.files["mibo.cfg"] = {
      test::crlf("#C_DAY\n20\n@A(1,10,19,28,35,0,0,9,/)\na.log\n@B(1,10,19,28,35,0,0,9,/)\n"
                 "b.log\n@C(1,10,19,28,35,0,0,9,/)\nc.log\n")};
  files.files["a.log"] = {test::crlf("24/03/10 10:00:00 00:01:00    100 X\n"), true};
  files.files["c.log"] = {"", true};
  files.files["mibo.dat"] = {test::crlf("24/02    TM      50 NOON\n"), true};
  files.install(*run.ctx);
  EXPECT_EQ(run(), 0);
  // Two logs and the adjustment file at start-up, and again for the period before.
  std::string expected;
  // Three failing files (a.log, c.log, mibo.dat) times two loadings make six lines.
  for (int i = 0; i < 6; ++i) expected += "Read Error\n";
  EXPECT_EQ(run.ctx->console.transcript(), expected + "\x1b[>1l");
}

TEST(Startup, HelpAndBadOptionsEndBeforeAnythingElseHappens) {
  {
    ProgramRun run;
    EXPECT_EQ(run({"mibo", "-M3", "--help"}), 0);
    EXPECT_NE(run.ctx->console.transcript().find("Usage: mibo"), std::string::npos);
    // An empty call list shows that help is answered before the BIOS is touched, so there is
    // nothing to undo.
    EXPECT_TRUE(run.ctx->bios.calls().empty());
  }
  {
    ProgramRun run;
    EXPECT_EQ(run({"mibo", "--version"}), 0);
    EXPECT_EQ(run.ctx->console.transcript().rfind(std::string("mibo ") + MIBO_VERSION, 0), 0u);
    EXPECT_TRUE(run.ctx->bios.calls().empty());
  }
  // An unknown option, a key script that names no key, and a day that even a leap year's February
  // lacks.
  for (const char* bad : {"--frobnicate", "--keys=\x01", "--today=2024-02-30"}) {
    ProgramRun run;
    run.dir.writeSjis("cwd/mibo.cfg", kConfig);
    EXPECT_EQ(run({"mibo", bad}), 2) << bad;
    EXPECT_TRUE(run.ctx->bios.calls().empty()) << bad;
    // The console stays empty even though a valid configuration is there; the process tests find
    // the complaint on standard error.
    EXPECT_EQ(run.ctx->console.transcript(), "") << bad;
  }
}

// Runs the built program in dir with a shell redirection; returns its exit status.
int runBinary(const std::filesystem::path& dir, const std::string& env, const std::string& args,
              const std::string& redirect) {
  // env goes in unquoted so that it can hold several assignments, an option such as -u, or a
  // wrapper command like the timeout used further down. A value with special characters has to
  // bring its own quotes.
  const std::string command =
      "cd '" + dir.string() + "' && env " + env + " '" MIBO_BINARY "' " + args + " " + redirect;
  const int status = std::system(command.c_str());
  // -1 stands for a shell that did not exit normally and matches no status the tests expect.
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(StartupProcess, AMissingConfigurationPrintsTheMessageWithoutTakingTheTerminal) {
  test::TempDir dir;
  std::filesystem::create_directories(dir.path() / "empty");
  // The locale fixes the output as UTF-8, where the in-process transcript above holds Shift-JIS.
  const std::string env =
      "LANG=C.UTF-8 LC_ALL=C.UTF-8 PATH='" + (dir.path() / "empty").string() + "'";
  // Without a terminal.
  EXPECT_EQ(runBinary(dir.path(), env, "-M3", "</dev/null >out.txt 2>err.txt"), 1);
  EXPECT_EQ(dir.read("out.txt"), ".CFGファイルがありません\n");
  // The directories appear in the order they were searched: current, the program's own, then PATH.
  // -M3 adds no line of its own, although no nets are defined.
  EXPECT_EQ(dir.read("err.txt"),
            "mibo: main configuration file mibo.cfg not found; searched the current directory, " +
                std::filesystem::path(MIBO_BINARY).parent_path().string() + "/, " +
                (dir.path() / "empty").string() + "/\n");
  // With one (a pseudo-terminal from script): still only the message, no screen control.
  const std::string inner = "env " + env + " '" MIBO_BINARY "'";
  // script runs the command on a pseudo-terminal, and -e passes on its exit status. The inner
  // command uses single quotes only, so it can stand inside double quotes.
  const std::string command = "cd '" + dir.path().string() + "' && script -qec \"" + inner +
                              "\" /dev/null </dev/null >tty.txt 2>&1";
  const int status = std::system(command.c_str());
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 1);
  const std::string tty = dir.read("tty.txt");
  EXPECT_NE(tty.find(".CFGファイルがありません"), std::string::npos) << tty;
  // One escape character would mean that the program had begun to control the screen before it
  // noticed the missing file.
  EXPECT_EQ(tty.find('\x1b'), std::string::npos) << tty;
}

TEST(StartupProcess, WithoutATerminalOrKeysItSaysSoAndFails) {
  test::TempDir dir;
  dir.writeSjis("mibo.cfg", kConfig);
  // The configuration is valid, so the missing terminal is the only thing left to fail on.
  const int status = runBinary(dir.path(), "LANG=C.UTF-8", "", "</dev/null >out.txt 2>err.txt");
  EXPECT_NE(status, 0);
  EXPECT_NE(dir.read("err.txt").find("terminal"), std::string::npos) << dir.read("err.txt");
  EXPECT_EQ(dir.read("out.txt"), "");
}

TEST(StartupProcess, HeadlessRunWritesTheScreenAndThePicture) {
  test::TempDir dir;
  dir.writeSjis("mibo.cfg", kConfig);
  const int status =
      runBinary(dir.path(), "LANG=C.UTF-8", "--keys=Q --today=2024-03-15 --screen=- --png=s.png",
                "</dev/null >out.txt 2>err.txt");
  EXPECT_EQ(status, 0) << dir.read("err.txt");
  const std::string out = dir.read("out.txt");
  std::size_t lines = 0;
  for (char c : out) lines += c == '\n' ? 1 : 0;
  // One line for each row of the text screen, the last one ended by a newline too.
  EXPECT_EQ(lines, 25u);
  EXPECT_NE(out.find("Today : '24/ 3/15"), std::string::npos) << out;
  // The eight bytes of the PNG signature.
  EXPECT_EQ(dir.read("s.png").substr(0, 8), "\x89PNG\r\n\x1a\n");
}

struct UserDirRun {
  // '@' stands for the test directory, whose path is known only inside the loop.
  std::string env;        // the variables the run gets besides PATH
  std::string configDir;  // where the files are kept, under the test directory
  bool existing;          // an adjustment file is there already
};

TEST(StartupProcess, StartedThroughPathItUsesTheUserConfigurationDirectoryAndAppendsThere) {
  const UserDirRun cases[] = {
      {"XDG_CONFIG_HOME=@/xdg HOME=@/home", "xdg/mibo", true},
      {"-u XDG_CONFIG_HOME HOME=@/home", "home/.config/mibo", true},
      // Found nowhere, the file is created beside the configuration, where the next run
      // from any directory finds it.
      {"XDG_CONFIG_HOME=@/xdg HOME=@/home", "xdg/mibo", false},
      {"-u XDG_CONFIG_HOME HOME=@/home", "home/.config/mibo", false},
  };
  for (const auto& c : cases) {
    test::TempDir dir;
    std::filesystem::create_directories(dir.path() / "bin");
    std::filesystem::create_directories(dir.path() / "cwd");
    std::filesystem::create_directories(dir.path() / "elsewhere");
    // Started through this link, the program is found by name on PATH with no configuration beside
    // the link, which leaves the user's directory to supply it.
    std::filesystem::create_symlink(MIBO_BINARY, dir.path() / "bin" / "mibo");
    dir.writeSjis(c.configDir + "/mibo.cfg", kConfig);
    if (c.existing) dir.writeSjis(c.configDir + "/mibo.dat", "24/02    TM     100 NOON\n");
    std::string env = c.env;
    // Every '@' is replaced, as a row may set both XDG_CONFIG_HOME and HOME.
    for (auto at = env.find('@'); at != std::string::npos; at = env.find('@')) {
      env.replace(at, 1, dir.path().string());
    }
    // A night-band correction of 500 yen in the period 24/02/21-24/03/20.
    const std::string command = "cd '" + (dir.path() / "cwd").string() + "' && env " + env +
                                " LANG=C.UTF-8 PATH='" + (dir.path() / "bin").string() +
                                "' mibo --today=2024-03-15 '--keys=E 1 2 500 RET Y Q'"
                                " --screen=- </dev/null >out.txt 2>err.txt";
    const int status = std::system(command.c_str());
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << c.env << dir.read("cwd/err.txt");
    // The configuration was read there (no message), and the line went to the file there.
    EXPECT_EQ(dir.read("cwd/out.txt").find(".CFG"), std::string::npos) << c.env;
    // The period is written by its starting month, so 24/02/21-24/03/20 becomes 24/02. An existing
    // line must still be there, with the new one after it, and each line ends in CR LF.
    EXPECT_EQ(dir.read(c.configDir + "/mibo.dat"),
              std::string(c.existing ? "24/02    TM     100 NOON\r\n" : "") +
                  "24/02    TM     500 NIGHT\r\n")
        << c.env;
    // The run was started in cwd, the place a new file would land if it did not follow the
    // configuration.
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "cwd" / "mibo.dat")) << c.env;
    // Started from another directory, mibo applies the correction: the night band's 500
    // yen, with the 100 of the line before when there was one.
    const std::string again = "cd '" + (dir.path() / "elsewhere").string() + "' && env " + env +
                              " LANG=C.UTF-8 PATH='" + (dir.path() / "bin").string() +
                              "' mibo --today=2024-03-15 --report=json"
                              " </dev/null >out.json 2>err.txt";
    EXPECT_EQ(std::system(again.c_str()), 0) << dir.read("elsewhere/err.txt");
    const std::string json = dir.read("elsewhere/out.json");
    // The search for the total starts from here, because other parts of the report may have a
    // total as well.
    const auto telephone = json.find("\"telephone\"");
    ASSERT_NE(telephone, std::string::npos) << json;
    const auto total = json.find("\"total\": ", telephone);
    ASSERT_NE(total, std::string::npos) << json;
    // 100 for NOON and 500 for NIGHT make 600; without the earlier line it is 500. The 13
    // characters take in the comma, so that 6000 would not pass for 600.
    EXPECT_EQ(json.substr(total, 13), c.existing ? "\"total\": 600," : "\"total\": 500,") << json;
  }
}

// The empty directory that stands for PATH in the process tests.
std::string emptyPathEnv(const test::TempDir& dir) {
  // Does nothing when the directory is already there, so a test can call this again for the same
  // dir.
  std::filesystem::create_directories(dir.path() / "empty");
  return "LANG=C.UTF-8 LC_ALL=C.UTF-8 PATH='" + (dir.path() / "empty").string() + "'";
}

TEST(StartupProcess, IgnoredArgumentsAreNamedOnStandardErrorAndTheRunGoesOn) {
  struct Case {
    std::string args;
    const char* nets;  // the net file, nullptr for none
    std::string err;
  };
  const std::string two = "#START\nTITLE:A\n#END\n#START\nTITLE:B\n#END\n";
  // Lines come in the order of the arguments, even for -M7, which can be judged only once the net
  // file is read. In "-M9 -M2 -Mx" the -M9 gets no line: -M2 replaces it, so whether net 9 exists
  // no longer matters. A tab in an argument is shown as '?', keeping control characters out of the
  // message.
  const Case cases[] = {
      {"plain -Z9 -M7 -F0 /c", two.c_str(),
       "mibo: ignored argument 'plain': not an option (options start with - or /)\n"
       "mibo: ignored argument '-Z9': no such option letter\n"
       "mibo: ignored argument '-M7': there is no net 7 (2 nets are defined)\n"
       "mibo: ignored argument '-F0': only -F1 has an effect\n"
       "mibo: ignored argument '/c': no file name after the letter\n"},
      {"-M0", "#START\nTITLE:A\n#END\n",
       "mibo: ignored argument '-M0': there is no net 10 (1 net is defined)\n"},
      {"-M2", nullptr, "mibo: ignored argument '-M2': no nets are defined\n"},
      {"-M3", "#START\nTITLE:A\n#END\n#START\nTITLE:B\n#END\n#START\nTITLE:A\n#END\n",
       "mibo: ignored argument '-M3': net 3 is merged into a net of the same title\n"},
      {"-M1 -I", two.c_str(),
       "mibo: ignored argument '-M1': -I shows the telephone-charge detail instead\n"},
      {"-M9 -M2 -Mx", two.c_str(),
       "mibo: ignored argument '-Mx': no net number (a digit 0-9) after the letter\n"},
      {"-M2 'a\tb'", two.c_str(),
       "mibo: ignored argument 'a?b': not an option (options start with - or /)\n"},
  };
  for (const Case& c : cases) {
    test::TempDir dir;
    dir.writeSjis("mibo.cfg", kConfig);
    // Without this file no nets exist, which has its own wording instead of a count of 0.
    if (c.nets != nullptr) dir.writeSjis("mibo.bil", c.nets);
    EXPECT_EQ(runBinary(dir.path(), emptyPathEnv(dir), "--keys=Q --screen=- " + c.args,
                        "</dev/null >out.txt 2>err.txt"),
              0)
        << c.args;
    EXPECT_EQ(dir.read("err.txt"), c.err) << c.args;
    EXPECT_NE(dir.read("out.txt").find("Today"), std::string::npos) << c.args;
  }
}

TEST(StartupProcess, HelpLettersPrintTheUsageAndNothingElse) {
  for (const char* help : {"-h", "-H", "/h", "-help"}) {
    test::TempDir dir;
    dir.writeSjis("mibo.cfg", kConfig);
    // Inside a pseudo-terminal: no control sequence may reach it.
    const std::string inner = "env " + emptyPathEnv(dir) + " '" MIBO_BINARY "' -M3 " + help;
    const std::string command = "cd '" + dir.path().string() + "' && script -qec \"" + inner +
                                "\" /dev/null </dev/null >tty.txt 2>&1";
    const int status = std::system(command.c_str());
    ASSERT_TRUE(WIFEXITED(status)) << help;
    EXPECT_EQ(WEXITSTATUS(status), 0) << help;
    const std::string tty = dir.read("tty.txt");
    EXPECT_NE(tty.find("Usage: mibo"), std::string::npos) << help << tty;
    EXPECT_EQ(tty.find('\x1b'), std::string::npos) << help << tty;
  }
}

// The help speaks the language the locale names for messages, in the locale's codeset.
TEST(StartupProcess, TheHelpIsJapaneseUnderAJapaneseLocaleAndEnglishOtherwise) {
  struct Case {
    std::string env;
    std::string begins;  // bytes
  };
  // LC_ALL goes before LC_MESSAGES, and that before LANG. "japanese" begins with ja but is not
  // that language, so the help stays English.
  const Case cases[] = {
      {"LANG=C", "Usage: mibo [option...]\n"},
      {"LANG=en_GB.UTF-8", "Usage: mibo"},
      {"LANG=ja_JP.UTF-8", "使い方: mibo [オプション...]\n"},
      {"LANG=ja_JP.eucJP", "\xbb\xc8\xa4\xa4\xca\xfd: mibo"},  // 使い方 in EUC-JP
      {"LANG=C LC_MESSAGES=ja_JP.UTF-8", "使い方: mibo"},
      {"LANG=ja_JP.UTF-8 LC_ALL=C", "Usage: mibo"},
      {"LANG=japanese", "Usage: mibo"},
  };
  for (const Case& c : cases) {
    test::TempDir dir;
    // env -i drops the caller's own locale variables, as an LC_ALL among them would override the
    // row. PATH is dropped with them and has to be given again.
    const std::string command = "cd '" + dir.path().string() + "' && env -i PATH=/usr/bin:/bin " +
                                c.env + " '" MIBO_BINARY "' --help </dev/null >out.txt 2>err.txt";
    const int status = std::system(command.c_str());
    EXPECT_EQ(WIFEXITED(status) ? WEXITSTATUS(status) : -1, 0) << c.env;
    EXPECT_EQ(dir.read("out.txt").rfind(c.begins, 0), 0u) << c.env << "\n" << dir.read("out.txt");
    EXPECT_EQ(dir.read("err.txt"), "") << c.env;
  }
}

// "--" ends the options; what follows is named as no option, and -M12's passed-over digit
// is named while the option still selects net 1.
TEST(StartupProcess, DoubleDashEndsTheOptionsAndPassedOverCharactersAreNamed) {
  struct Case {
    std::string args;
    int status;
    std::string err;
  };
  const std::string two = "#START\nTITLE:A\n#END\n#START\nTITLE:B\n#END\n";
  // 9999-11-30 is the last day accepted, and the "--" behind it has nothing to name, so that run
  // is silent. One day later is refused with status 2.
  const Case cases[] = {
      {"-M12", 0,
       "mibo: in argument '-M12': '2' is passed over: only the first digit names the net\n"},
      {"-F1x -Ifoo", 0,
       "mibo: in argument '-F1x': 'x' is passed over: only the 1 after the letter is read\n"
       "mibo: in argument '-Ifoo': 'foo' is passed over: -I takes no value\n"},
      {"-- --frobnicate -M2", 0,
       "mibo: ignored argument '--frobnicate': not an option: it follows --, and mibo takes no "
       "other arguments\n"
       "mibo: ignored argument '-M2': not an option: it follows --, and mibo takes no other "
       "arguments\n"},
      {"--today=9999-11-30 --", 0, ""},
      {"--today=9999-12-01", 2,
       "mibo: --today: 9999-12-01 is too late: its period could end after 9999-12-31; the last "
       "day mibo takes is 9999-11-30\n"},
  };
  for (const Case& c : cases) {
    test::TempDir dir;
    dir.writeSjis("mibo.cfg", kConfig);
    dir.writeSjis("mibo.bil", two);
    EXPECT_EQ(runBinary(dir.path(), emptyPathEnv(dir), "--keys=Q --screen=- " + c.args,
                        "</dev/null >out.txt 2>err.txt"),
              c.status)
        << c.args;
    const std::string err = dir.read("err.txt");
    // Only the beginning is compared here, as a refused run may print more after its message. Runs
    // that succeed are held to the exact text below.
    EXPECT_EQ(err.substr(0, c.err.size()), c.err) << c.args;
    if (c.status == 0) {
      EXPECT_EQ(err, c.err) << c.args;
      // -M12 still shows net 1's detail, as -M1 does.
      if (c.args == "-M12") {
        // Kept in a variable because the second run in the same directory overwrites out.txt.
        const std::string shown = dir.read("out.txt");
        EXPECT_EQ(runBinary(dir.path(), emptyPathEnv(dir), "--keys=Q --screen=- -M1",
                            "</dev/null >out.txt 2>err.txt"),
                  0);
        EXPECT_EQ(shown, dir.read("out.txt"));
      }
    }
  }
}

TEST(StartupProcess, AnEmptyKeyScriptShowsTheStartViewAndEnds) {
  test::TempDir dir;
  dir.writeSjis("mibo.cfg", kConfig);
  // Although the value is empty, --keys= counts as a key source, so no terminal is needed.
  EXPECT_EQ(runBinary(dir.path(), emptyPathEnv(dir), "--keys= --today=2024-03-15 --screen=-",
                      "</dev/null >out.txt 2>err.txt"),
            0);
  EXPECT_EQ(dir.read("err.txt"), "");
  const std::string out = dir.read("out.txt");
  EXPECT_NE(out.find("Today : '24/ 3/15"), std::string::npos) << out;
  // With #C_DAY 20 a period ends on the 20th and the next begins on the 21st, so 15 March falls in
  // 21 February to 20 March.
  EXPECT_NE(out.find("集計期間  :   '24/ 2/21 ～ '24/ 3/20"), std::string::npos) << out;
}

TEST(StartupProcess, AScreenFileThatCannotBeWrittenGivesThePathAndTheReason) {
  struct Case {
    std::string path;
    std::string reason;
  };
  // These fail at different points: a file in a missing directory cannot be opened, while
  // /dev/full opens normally and refuses the data only when it is written, so a check of the open
  // alone would miss it.
  const Case cases[] = {
      {"/nonexistent-dir/screen.txt", "No such file or directory"},
      {"/dev/full", "No space left on device"},
      {".", "Is a directory"},
  };
  for (const Case& c : cases) {
    test::TempDir dir;
    dir.writeSjis("mibo.cfg", kConfig);
    EXPECT_EQ(runBinary(dir.path(), emptyPathEnv(dir), "--keys=Q --screen=" + c.path,
                        "</dev/null >out.txt 2>err.txt"),
              1)
        << c.path;
    EXPECT_EQ(dir.read("err.txt"),
              "mibo: --screen: cannot write " + c.path + ": " + c.reason + "\n");
  }
}

// --png and --screen write where the user said: through a link into its target (the link
// stays), straight into a FIFO or a character device (which stay what they are), and
// never over anything else. The nodes are the test's own, in its own directory.
TEST(StartupProcess, PicturesAndScreenFilesGoThroughLinksAndIntoFifosAndDevices) {
  namespace fs = std::filesystem;
  test::TempDir dir;
  dir.writeSjis("mibo.cfg", kConfig);
  const fs::path d = dir.path();
  const auto run = [&](const std::string& args, const std::string& before = "") {
    // The status is saved before wait, which would replace it. wait lets a background reader
    // started by "before" finish, so that its output file is complete when the test reads it.
    const std::string command = "cd '" + d.string() + "' || exit 1; " + before + "env " +
                                emptyPathEnv(dir) + " '" MIBO_BINARY "' --keys=Q " + args +
                                " </dev/null >out.txt 2>err.txt; status=$?; wait; exit $status";
    const int status = std::system(("bash -c " + test::shellQuoted(command)).c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  };
  const auto isPng = [](const std::string& bytes) { return bytes.rfind("\x89PNG\r\n", 0) == 0; };
  const auto isScreen = [](const std::string& bytes) {
    // 25 rows of 80 columns make 2000 bytes, and the line ends push a full screen above that.
    return bytes.find("Today : '") != std::string::npos && bytes.size() > 25 * 80;
  };
  for (const std::string option : {"--png", "--screen"}) {
    const bool png = option == "--png";
    const auto good = [&](const std::string& bytes) {
      return png ? isPng(bytes) : isScreen(bytes);
    };
    // Both passes share one directory; the tag keeps their files apart.
    const std::string tag = png ? "png" : "txt";
    // A link to a file, and a link whose target does not exist yet.
    dir.write("target." + tag, "old");
    fs::create_symlink("target." + tag, d / ("link." + tag));
    // The target is relative to the link's directory. The directory sub is made next, but the file
    // in it is left for the program to create.
    fs::create_symlink("sub/made." + tag, d / ("dangling." + tag));
    fs::create_directories(d / "sub");
    EXPECT_EQ(run(option + "=link." + tag), 0) << option;
    EXPECT_EQ(dir.read("err.txt"), "") << option;
    EXPECT_EQ(run(option + "=dangling." + tag), 0) << option;
    // Writing a new file and renaming it over the link would leave a plain file here and the
    // target unchanged.
    EXPECT_TRUE(fs::is_symlink(d / ("link." + tag))) << option;
    EXPECT_TRUE(good(dir.read("target." + tag))) << option;
    EXPECT_TRUE(fs::is_symlink(d / ("dangling." + tag))) << option;
    EXPECT_TRUE(good(dir.read("sub/made." + tag))) << option;
    // A FIFO with a reader on its other end.
    ASSERT_EQ(::mkfifo((d / ("pipe." + tag)).c_str(), 0600), 0);
    // Opening a FIFO for writing waits until someone reads, so cat has to be running in the
    // background before the program starts.
    EXPECT_EQ(run(option + "=pipe." + tag, "cat pipe." + tag + " >from-pipe.bin & "), 0) << option;
    EXPECT_TRUE(fs::is_fifo(d / ("pipe." + tag))) << option;
    EXPECT_TRUE(good(dir.read("from-pipe.bin"))) << option;
    // A null device of the test's own.
    if (::mknod((d / ("null." + tag)).c_str(), S_IFCHR | 0666, ::makedev(1, 3)) == 0) {
      EXPECT_EQ(run(option + "=null." + tag), 0) << option << dir.read("err.txt");
      EXPECT_TRUE(fs::is_character_file(d / ("null." + tag))) << option;
    } else if (std::getenv("CI") != nullptr) {
      ADD_FAILURE() << "mknod of a null device failed: " << std::strerror(errno);
    }
    // A socket is no file to write: refused, and left as it was.
    const fs::path socketPath = d / ("socket." + tag);
    const int sock = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::snprintf(address.sun_path, sizeof address.sun_path, "%s", socketPath.c_str());
    // bind creates the socket's node in the directory, which is all the test needs; nobody listens
    // on it.
    ASSERT_EQ(::bind(sock, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    EXPECT_EQ(run(option + "=socket." + tag), 1) << option;
    EXPECT_EQ(dir.read("err.txt"), "mibo: " + option + ": cannot write socket." + tag +
                                       ": it is a socket, which is never written\n");
    EXPECT_TRUE(fs::is_socket(socketPath)) << option;
    ::close(sock);
  }
}

TEST(StartupProcess, DevicesAndOtherNonRegularFilesCountAsNotThere) {
  struct Case {
    std::string args;
    int status;
    std::string err;
  };
  // The adjustment, net and log files are optional, so a device in their place counts as missing
  // and the run goes on silently. The main configuration is required, so the same finding ends the
  // run with status 1 and names what was passed over. A name with a directory, like /dev/zero, is
  // looked for only there.
  const Case cases[] = {
      {"-D/dev/zero", 0, ""},
      {"-D/dev/full", 0, ""},
      {"-Dzero.dat", 0, ""},  // a symbolic link to /dev/zero
      {"-B/dev/zero", 0, ""},
      {"-Cdevlog.cfg", 0, ""},  // a program whose log is /dev/zero
      {"-C/dev/zero", 1,
       "mibo: main configuration file /dev/zero not found; searched /dev/; passed over /dev/zero "
       "(not a regular file)\n"},
      {"-Cfifo.cfg", 1,
       "mibo: main configuration file fifo.cfg not found; searched the current directory, " +
           std::filesystem::path(MIBO_BINARY).parent_path().string() +
           "/, @EMPTY@/; passed over "
           "fifo.cfg (not a regular file)\n"},
  };
  for (const Case& c : cases) {
    test::TempDir dir;
    dir.writeSjis("mibo.cfg", kConfig);
    dir.writeSjis("devlog.cfg", std::string(kConfig) + "@LOG(0,9,18,27,36,0,0,8,0)\n/dev/zero\n");
    std::filesystem::create_symlink("/dev/zero", dir.path() / "zero.dat");
    // No one writes to this FIFO, so a program that opened it for reading in the usual way would
    // wait forever.
    ASSERT_EQ(::mkfifo((dir.path() / "fifo.cfg").c_str(), 0600), 0);
    // A reader that takes the device never ends: the timeout (status 124) tells.
    const int status = runBinary(dir.path(), emptyPathEnv(dir) + " /usr/bin/timeout 20",
                                 "--keys=Q --today=2024-03-15 --screen=- " + c.args,
                                 "</dev/null >out.txt 2>err.txt");
    EXPECT_EQ(status, c.status) << c.args;
    std::string err = c.err;
    // The path of the empty directory is known only now; 7 is the length of the placeholder.
    if (const auto at = err.find("@EMPTY@"); at != std::string::npos) {
      err.replace(at, 7, (dir.path() / "empty").string());
    }
    EXPECT_EQ(dir.read("err.txt"), err) << c.args;
    if (c.status == 0) {
      EXPECT_NE(dir.read("out.txt").find("Today : '24/ 3/15"), std::string::npos) << c.args;
    }
  }
}

TEST(StartupProcess, UnknownOptionsAndVersion) {
  test::TempDir dir;
  // A refused option ends the run before a configuration or a terminal is needed; this directory
  // has no configuration. The message has to name the option and point to --help.
  EXPECT_EQ(runBinary(dir.path(), "LANG=C.UTF-8", "--colour", ">out.txt 2>err.txt"), 2);
  EXPECT_NE(dir.read("err.txt").find("--colour"), std::string::npos);
  EXPECT_NE(dir.read("err.txt").find("--help"), std::string::npos);
  EXPECT_EQ(runBinary(dir.path(), "LANG=C.UTF-8", "--version", ">out.txt 2>err.txt"), 0);
  EXPECT_EQ(dir.read("out.txt").rfind(std::string("mibo ") + MIBO_VERSION + "\n", 0), 0u);
}

}  // namespace
}  // namespace mibo
