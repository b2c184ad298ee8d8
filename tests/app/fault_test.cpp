// Faults around the real program in a real terminal (tmux): killed at random moments
// while it writes corrections, a file-size limit that refuses the correction line, and
// the signals that end it, after each of which the adjustment file must be whole and the
// terminal as it was.
//
// The fixture: closing day 20 and today 5 February 1994 (shown period '94/1/21-'94/2/20),
// one program whose log holds 3000 yen of calls in that period, one net, and an
// adjustment file with one line of a period that is never shown.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/types.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "support/child_runs.h"
#include "support/test_support.h"

namespace mibo {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using hostile::readBytes;
using hostile::shellQuoted;
using hostile::Tmux;
using hostile::waitUntil;
using hostile::writeBytes;

const std::string kConfig =
    "#C_DAY\r\n20\r\n#GRAPHMAX\r\n1000\r\n#GRAPHMX2\r\n120\r\n#GRAPHTYPE\r\n1\r\n"
    "#WORDCOLOR\r\n7\r\n#SPECIALPARAMETER\r\n6\r\n#TITLECOLOR\r\n3\r\n"
    "#WINDOWTITLECOLOR\r\n5\r\n@TERM(1,10,19,28,35,0,0,20,/-)\r\nterm.log\r\n";
const std::string kLog =
    "94/01/24 10:00:00 00:30:00   2000 MYNET\r\n"
    "94/02/01 20:00:00 00:30:00   1000 OTHER\r\n";
const std::string kNets = "#START\r\nTITLE:MyNet\r\nNAME1:MYNET\r\nFEE0:10/1\r\nC_DAY:\r\n#END\r\n";
const std::string kOldAdjustment = "93/01    TM     100 NOON\r\n";
const std::string kTitle = " MIBO! Ver.1.02c ";
const std::string kWritten = "データを書き込みました";
const std::string kNotSaved = "保存できませんでした";

// The fixture files in a directory.
void writeFixture(const fs::path& dir) {
  writeBytes(dir / "mibo.cfg", kConfig);
  writeBytes(dir / "term.log", kLog);
  writeBytes(dir / "mibo.bil", kNets);
  writeBytes(dir / "mibo.dat", kOldAdjustment);
}

// The shell words that start mibo on the fixture's day in a UTF-8 locale.
std::string mibo() {
  return "env LANG=C.UTF-8 LC_ALL=C.UTF-8 " + shellQuoted(MIBO_BINARY) + " --today=1994-02-05";
}

// The line a NOON correction of the shown period appends.
std::string noonLine(long amount) {
  char text[64];
  std::snprintf(text, sizeof text, "94/01    TM %7ld NOON\r\n", amount);
  return text;
}

// Types a NOON correction of amount and confirms it.
void correctNoon(const Tmux& tmux, long amount) {
  tmux.press("e");
  tmux.press("1");
  tmux.press("1");
  tmux.type(std::to_string(amount));
  tmux.press("Enter");
  tmux.press("y");
}

// The period total that row 4 of the fixture shows in the pane.
std::string shownTotal(const Tmux& tmux) {
  std::istringstream lines(tmux.capture());
  std::string line;
  for (int row = 1; row <= 4 && std::getline(lines, line); ++row) {
  }
  const auto at = line.find("合計");
  if (at == std::string::npos) return {};
  const auto yen = line.find("円", at);
  if (yen == std::string::npos) return {};
  const std::size_t from = at + std::string("合計").size();
  std::string figure = line.substr(from, yen - from);
  figure.erase(0, figure.find_first_not_of(' '));
  figure.erase(figure.find_last_not_of(' ') + 1);
  return figure;
}

// The period total the headless program shows for the directory as it now is.
std::string headlessTotal(const fs::path& dir) {
  const fs::path screen = dir / "screen.txt";
  const auto result = hostile::runChild(
      {MIBO_BINARY, "--today=1994-02-05", "--keys=Q", "--screen=" + screen.string()}, dir,
      {"PATH=/nonexistent", "LANG=C.UTF-8", "LC_ALL=C.UTF-8"});
  const std::string dump = readBytes(screen);
  fs::remove(screen);
  if (!result.exited || result.exitStatus != 0) return "(no normal end)";
  return hostile::dumpAt(dump, 30, 4, 9);
}

TEST(Faults, KilledAtRandomMomentsWhileCorrectingEveryLineIsWholeAndNoneConfirmedIsLost) {
  MIBO_REQUIRE_PROGRAM("tmux", "tmux");
  test::TempDir dir;
  writeFixture(dir.path());
  const fs::path dat = dir.path() / "mibo.dat";
  const unsigned seed = std::random_device{}();
  SCOPED_TRACE("random seed " + std::to_string(seed));
  std::mt19937 rng(seed);
  // Each run is killed during one of its first three corrections: half the time within
  // the few milliseconds around the write that follows Y, else anywhere in the pause.
  std::uniform_int_distribution<int> victim(1, 3);
  std::uniform_int_distribution<int> nearWrite(0, 60);
  std::uniform_int_distribution<int> later(0, 2500);

  Tmux tmux(dir.path(), "kill", "exec sleep 600");
  std::vector<long> attempted;
  std::set<long> confirmed;
  long next = 1;
  const auto start = std::chrono::steady_clock::now();
  for (int iteration = 0; iteration < 24 && std::chrono::steady_clock::now() - start < 35s;
       ++iteration) {
    tmux.respawn(dir.path(), "exec " + mibo());
    ASSERT_TRUE(tmux.waitFor(kTitle)) << tmux.capture();
    const pid_t pid = static_cast<pid_t>(std::stol(tmux.paneValue("pane_pid")));
    ASSERT_GT(pid, 1);
    const int last = victim(rng);
    const int delay = iteration % 2 == 0 ? nearWrite(rng) : later(rng);
    for (int k = 1; k <= last; ++k) {
      const long amount = next++;
      attempted.push_back(amount);
      correctNoon(tmux, amount);
      const auto killAt = std::chrono::steady_clock::now() + std::chrono::milliseconds(delay);
      bool seen = false;
      while (true) {
        // The message is looked for before the kill, so one seen is one that counts.
        const bool shown = tmux.shows(kWritten);
        if (shown && !seen) {
          seen = true;
          confirmed.insert(amount);
        }
        if (k == last && std::chrono::steady_clock::now() >= killAt) {
          ASSERT_EQ(::kill(pid, SIGKILL), 0);
          break;
        }
        // The message gone again: the view is back and takes the next correction.
        if (k < last && seen && !shown) break;
        if (k < last && std::chrono::steady_clock::now() - killAt > 10s) FAIL() << tmux.capture();
        std::this_thread::sleep_for(k == last && delay < 100 ? 1ms : 10ms);
      }
    }
    ASSERT_TRUE(waitUntil([&] { return tmux.paneValue("pane_dead") == "1"; }));
  }
  // The loop must have seen corrections written, or it proved nothing.
  ASSERT_FALSE(confirmed.empty());

  const std::string content = readBytes(dat);
  ASSERT_EQ(content.substr(0, kOldAdjustment.size()), kOldAdjustment);
  std::set<long> found;
  long sum = 0;
  std::size_t pos = kOldAdjustment.size();
  while (pos < content.size()) {
    const auto end = content.find("\r\n", pos);
    ASSERT_NE(end, std::string::npos) << "a partial last line: " << content.substr(pos);
    const std::string line = content.substr(pos, end + 2 - pos);
    long amount = 0;
    ASSERT_EQ(std::sscanf(line.c_str(), "94/01    TM %ld", &amount), 1) << line;
    // Whole, in the exact format, for a correction that was typed, and only once.
    EXPECT_EQ(line, noonLine(amount));
    EXPECT_NE(std::find(attempted.begin(), attempted.end(), amount), attempted.end()) << line;
    EXPECT_TRUE(found.insert(amount).second) << "twice: " << line;
    sum += amount;
    pos = end + 2;
  }
  for (long amount : confirmed) EXPECT_EQ(found.count(amount), 1U) << "lost: " << amount;
  // A fresh run reads every line the file holds.
  char total[32];
  std::snprintf(total, sizeof total, "%6ld 円", 3000 + sum);
  EXPECT_EQ(headlessTotal(dir.path()), total);
}

struct DiskCase {
  std::string name;
  bool fileThere;               // the adjustment file exists before the run
  long long extraBytesAllowed;  // the size limit, over the file's present size
};

TEST(Faults, AFullDiskRefusesTheCorrectionWithAMessageAndNoPartOfItsLine) {
  MIBO_REQUIRE_PROGRAM("tmux", "tmux");
  MIBO_REQUIRE_PROGRAM("prlimit", "util-linux");
  const DiskCase cases[] = {
      {"no byte may be added", true, 0},
      {"ten bytes of the line fit", true, 10},
      {"no file yet and no room for one", false, 0},
  };
  for (const DiskCase& c : cases) {
    SCOPED_TRACE(c.name);
    test::TempDir dir;
    writeFixture(dir.path());
    const fs::path dat = dir.path() / "mibo.dat";
    if (!c.fileThere) fs::remove(dat);
    const std::string before = readBytes(dat);
    const long long limit = static_cast<long long>(before.size()) + c.extraBytesAllowed;
    Tmux tmux(dir.path(), "disk", "exec prlimit --fsize=" + std::to_string(limit) + " " + mibo());
    ASSERT_TRUE(tmux.waitFor(kTitle)) << tmux.capture();
    EXPECT_EQ(shownTotal(tmux), "3000");

    correctNoon(tmux, 5);
    bool refused = false;
    bool success = false;
    // From the confirmation until the view is back, the success message never shows.
    waitUntil([&] {
      const std::string screen = tmux.capture();
      if (screen.find(kWritten) != std::string::npos) success = true;
      if (screen.find(kNotSaved) != std::string::npos) refused = true;
      return refused && screen.find(kNotSaved) == std::string::npos;
    });
    EXPECT_TRUE(refused) << tmux.capture();
    EXPECT_FALSE(success);
    // The figures took the correction; the next loading reads only what the file holds.
    EXPECT_EQ(shownTotal(tmux), "3005") << tmux.capture();
    tmux.press("PPage");
    ASSERT_TRUE(tmux.waitFor("'93/12/21 ～ '94/ 1/20")) << tmux.capture();
    tmux.type("*");
    ASSERT_TRUE(tmux.waitFor("'94/ 1/21 ～ '94/ 2/20")) << tmux.capture();
    EXPECT_TRUE(waitUntil([&] { return shownTotal(tmux) == "3000"; })) << tmux.capture();
    tmux.press("q");
    ASSERT_TRUE(waitUntil([&] { return tmux.paneValue("pane_dead") == "1"; }));

    EXPECT_EQ(fs::exists(dat), c.fileThere);
    EXPECT_EQ(readBytes(dat), before);
  }
}

TEST(Faults, ADirectoryThatCannotBeSyncedTakesTheLineAndSaysSo) {
  MIBO_REQUIRE_PROGRAM("tmux", "tmux");
  // An empty adjustment file, which the append syncs the directory for, in a directory
  // whose every fsync fails: the line is written, and the dialog says so.
  test::TempDir dir;
  writeFixture(dir.path());
  const fs::path dat = dir.path() / "mibo.dat";
  writeBytes(dat, "");
  Tmux tmux(
      dir.path(), "dirsync",
      "env LD_PRELOAD=" + shellQuoted(MIBO_FAIL_DIRECTORY_SYNC_PRELOAD) +
          " MIBO_FAIL_DIRECTORY_SYNC=1 ASAN_OPTIONS=verify_asan_link_order=0:detect_leaks=1 " +
          mibo());
  ASSERT_TRUE(tmux.waitFor(kTitle)) << tmux.capture();
  EXPECT_EQ(shownTotal(tmux), "3000");
  correctNoon(tmux, 5);
  bool written = false;
  bool refused = false;
  waitUntil([&] {
    const std::string screen = tmux.capture();
    if (screen.find(kWritten) != std::string::npos) written = true;
    if (screen.find(kNotSaved) != std::string::npos) refused = true;
    return written && screen.find(kWritten) == std::string::npos;
  });
  EXPECT_TRUE(written) << tmux.capture();
  EXPECT_FALSE(refused);
  EXPECT_EQ(readBytes(dat), noonLine(5));
  // The next loading reads the line: once.
  tmux.press("PPage");
  ASSERT_TRUE(tmux.waitFor("'93/12/21 ～ '94/ 1/20")) << tmux.capture();
  tmux.type("*");
  ASSERT_TRUE(tmux.waitFor("'94/ 1/21 ～ '94/ 2/20")) << tmux.capture();
  EXPECT_TRUE(waitUntil([&] { return shownTotal(tmux) == "3005"; })) << tmux.capture();
  tmux.press("q");
  ASSERT_TRUE(waitUntil([&] { return tmux.paneValue("pane_dead") == "1"; }));
  EXPECT_EQ(readBytes(dat), noonLine(5));
}

struct SignalCase {
  std::string name;
  int signal;       // sent with kill(); 0 for the key
  std::string key;  // pressed in the pane when signal is 0
  int status;       // what the shell reports afterwards: 128 + the signal
};

TEST(Faults, SignalsThatEndTheProgramGiveTheTerminalBackEveryTime) {
  MIBO_REQUIRE_PROGRAM("tmux", "tmux");
  test::TempDir dir;
  writeFixture(dir.path());
  const SignalCase cases[] = {
      {"SIGTERM", SIGTERM, "", 128 + SIGTERM},
      {"SIGHUP", SIGHUP, "", 128 + SIGHUP},
      {"Ctrl-C", 0, "C-c", 128 + SIGINT},
      {"Ctrl-\\", 0, "'C-\\'", 128 + SIGQUIT},
  };
  Tmux tmux(dir.path(), "signals", "exec env PS1='$ ' LANG=C.UTF-8 LC_ALL=C.UTF-8 sh");
  ASSERT_TRUE(tmux.waitFor("$")) << tmux.capture();
  tmux.typeLine("ulimit -c 0; stty -a > before.txt");  // no core from the quit signal
  ASSERT_TRUE(waitUntil([&] { return !readBytes(dir.path() / "before.txt").empty(); }));
  const std::string before = readBytes(dir.path() / "before.txt");
  // The shell's terminal echoes and reads whole lines; that is what must come back.
  ASSERT_NE(before.find(" icanon"), std::string::npos) << before;
  ASSERT_NE(before.find(" echo "), std::string::npos) << before;
  // The shell reads again: its prompt is the last line written.
  const auto prompted = [&] {
    std::istringstream lines(tmux.capture());
    std::string last;
    for (std::string line; std::getline(lines, line);) {
      if (!line.empty()) last = line;
    }
    return last == "$";
  };

  int n = 0;
  for (const SignalCase& c : cases) {
    SCOPED_TRACE(c.name);
    ++n;
    const std::string after = "after-" + std::to_string(n) + ".txt";
    const std::string pidFile = "mibo-" + std::to_string(n) + ".pid";
    tmux.typeLine("clear; sh -c \"echo \\$\\$ > " + pidFile + "; exec " + mibo() + "\"");
    ASSERT_TRUE(tmux.waitFor(kTitle)) << tmux.capture();
    // The signal comes while the correction dialog waits for an amount, cursor shown.
    tmux.press("e");
    tmux.press("1");
    tmux.press("1");
    ASSERT_TRUE(tmux.waitFor("いくらプラス")) << tmux.capture();
    tmux.type("12");
    if (c.signal != 0) {
      std::string pidText;
      ASSERT_TRUE(waitUntil([&] {
        pidText = readBytes(dir.path() / pidFile);
        return !pidText.empty() && pidText.back() == '\n';
      }));
      const pid_t pid = static_cast<pid_t>(std::stol(pidText));
      ASSERT_GT(pid, 1);
      ASSERT_EQ(::kill(pid, c.signal), 0);
    } else {
      tmux.press(c.key);
    }
    ASSERT_TRUE(waitUntil(prompted)) << tmux.capture();
    tmux.typeLine("echo END-" + std::to_string(n) + "-$?; stty -a > " + after);
    ASSERT_TRUE(tmux.waitFor("END-" + std::to_string(n) + "-" + std::to_string(c.status)))
        << tmux.capture();
    ASSERT_TRUE(waitUntil([&] { return !readBytes(dir.path() / after).empty(); }));
    EXPECT_EQ(readBytes(dir.path() / after), before);
    // The program's screen is gone and what is typed now is echoed and run.
    EXPECT_FALSE(tmux.shows("MIBO! Ver")) << tmux.capture();
    const std::string probe = "echo seen-" + std::to_string(n) + "-$((6*7))";
    tmux.typeLine(probe);
    EXPECT_TRUE(tmux.waitFor("$ " + probe)) << tmux.capture();
    EXPECT_TRUE(tmux.waitFor("seen-" + std::to_string(n) + "-42")) << tmux.capture();
    // Nothing was confirmed, so nothing was written.
    EXPECT_EQ(readBytes(dir.path() / "mibo.dat"), kOldAdjustment);
  }
}

}  // namespace
}  // namespace mibo
