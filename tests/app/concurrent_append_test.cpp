// Corrections from several mibo processes at once: many real processes append to one
// adjustment file together, a holder of the file's lock is killed, and a holder that
// keeps the lock too long makes the correction fail with the message, writing nothing.
//
// The fixture: closing day 20 and today 5 February 1994 (shown period '94/1/21-'94/2/20),
// one program whose log holds 3000 yen of calls in that period, one net.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "platform/dos_append.h"
#include "support/child_runs.h"
#include "support/lock_holder.h"
#include "support/test_support.h"

namespace mibo {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using hostile::readBytes;
using hostile::writeBytes;

const std::string kConfig =
    "#C_DAY\r\n20\r\n#GRAPHMAX\r\n1000\r\n#GRAPHMX2\r\n120\r\n#GRAPHTYPE\r\n1\r\n"
    "#WORDCOLOR\r\n7\r\n#SPECIALPARAMETER\r\n6\r\n#TITLECOLOR\r\n3\r\n"
    "#WINDOWTITLECOLOR\r\n5\r\n@TERM(1,10,19,28,35,0,0,20,/-)\r\nterm.log\r\n";
const std::string kLog = "94/01/24 10:00:00 00:30:00   3000 MYNET\r\n";
const std::string kNets = "#START\r\nTITLE:MyNet\r\nNAME1:MYNET\r\nFEE0:10/1\r\nC_DAY:\r\n#END\r\n";
// A line of a period that is never shown, so it changes no figure.
const std::string kOldLine = "93/01    TM     100 NOON";
const std::string kTitle = " MIBO! Ver.1.02c ";
const std::string kWritten = "データを書き込みました";
const std::string kNotSaved = "保存できませんでした";

void writeFixture(const fs::path& dir) {
  writeBytes(dir / "mibo.cfg", kConfig);
  writeBytes(dir / "term.log", kLog);
  writeBytes(dir / "mibo.bil", kNets);
}

// The line a NOON correction of the shown period appends.
std::string noonLine(long amount) {
  char text[64];
  std::snprintf(text, sizeof text, "94/01    TM %7ld NOON\r\n", amount);
  return text;
}

// The headless run that makes one NOON correction of amount and ends.
std::vector<std::string> correctionRun(long amount) {
  return {MIBO_BINARY, "--today=1994-02-05", "--keys=E 1 1 " + std::to_string(amount) + " RET Y"};
}

const std::vector<std::string> kEnv = {"PATH=/nonexistent", "LANG=C.UTF-8", "LC_ALL=C.UTF-8"};

struct Launch {
  std::vector<std::string> argv;
  fs::path dir;
};

// How each run ended: its exit status, or -1 when a signal or the deadline ended it.
using Statuses = std::vector<int>;

// Starts every run at the same moment (each waits at a closed gate that opens for all at
// once), with no input or output, and waits for them all.
Statuses runTogether(const std::vector<Launch>& launches, std::chrono::seconds deadline = 60s) {
  int gate[2];
  if (::pipe(gate) != 0) return {};
  std::vector<std::vector<char*>> argvs;
  for (const Launch& l : launches) {
    std::vector<char*> argv;
    for (const auto& a : l.argv) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    argvs.push_back(argv);
  }
  std::vector<char*> envp;
  for (const auto& e : kEnv) envp.push_back(const_cast<char*>(e.c_str()));
  envp.push_back(nullptr);
  std::vector<std::string> dirs;
  for (const Launch& l : launches) dirs.push_back(l.dir.string());

  std::vector<pid_t> pids;
  for (std::size_t i = 0; i < launches.size(); ++i) {
    const pid_t pid = ::fork();
    if (pid == 0) {
      ::close(gate[1]);
      char c = 0;
      while (::read(gate[0], &c, 1) < 0) {
      }
      const int null = ::open("/dev/null", O_RDWR);
      if (null < 0 || ::dup2(null, 0) < 0 || ::dup2(null, 1) < 0 || ::dup2(null, 2) < 0) {
        ::_exit(126);
      }
      if (::chdir(dirs[i].c_str()) != 0) ::_exit(126);
      ::execve(argvs[i][0], argvs[i].data(), envp.data());
      ::_exit(127);
    }
    pids.push_back(pid);
  }
  ::close(gate[0]);
  ::close(gate[1]);

  Statuses statuses(pids.size(), -1);
  const auto end = std::chrono::steady_clock::now() + deadline;
  std::size_t left = pids.size();
  while (left > 0) {
    for (std::size_t i = 0; i < pids.size(); ++i) {
      if (pids[i] <= 0) continue;
      int status = 0;
      const pid_t done = ::waitpid(pids[i], &status, WNOHANG);
      if (done == 0 && std::chrono::steady_clock::now() < end) continue;
      if (done == 0) {
        ::kill(pids[i], SIGKILL);
        ::waitpid(pids[i], &status, 0);
      } else if (done == pids[i] && WIFEXITED(status)) {
        statuses[i] = WEXITSTATUS(status);
      }
      pids[i] = -1;
      --left;
    }
    std::this_thread::sleep_for(5ms);
  }
  return statuses;
}

// What an adjustment file holds after a start: the start as the fix-ups leave it, then
// whole correction lines. Empty when the content does not have that form.
struct Appended {
  std::map<long, int> times;  // amount -> how often its line is there
  std::string problem;
};

Appended appendedAfter(const std::string& content, const std::string& start) {
  Appended result;
  if (content.compare(0, start.size(), start) != 0) {
    result.problem = "the start is not as the fix-ups leave it: " + content.substr(0, 64);
    return result;
  }
  std::size_t pos = start.size();
  while (pos < content.size()) {
    const auto end = content.find("\r\n", pos);
    if (end == std::string::npos) {
      result.problem = "a partial last line: " + content.substr(pos);
      return result;
    }
    const std::string line = content.substr(pos, end + 2 - pos);
    long amount = 0;
    if (std::sscanf(line.c_str(), "94/01    TM %ld", &amount) != 1 || line != noonLine(amount)) {
      result.problem = "a line not whole or not a correction: " + line;
      return result;
    }
    ++result.times[amount];
    pos = end + 2;
  }
  return result;
}

struct StartCase {
  std::string name;
  bool fileThere;
  std::string content;  // the adjustment file before the first round
  std::string kept;     // what the fix-ups leave of it
};

TEST(ConcurrentCorrections, ManyProcessesAtOnceLoseAndMixNoLineAndFixTheEndOnce) {
  const StartCase cases[] = {
      {"no file yet", false, "", ""},
      {"ends in Ctrl-Z", true, kOldLine + "\r\n\x1A", kOldLine + "\r\n"},
      {"no final line end", true, kOldLine, kOldLine + "\r\n"},
  };
  constexpr int kProcesses = 20;
  constexpr int kRounds = 3;
  // In this round the lock is held while the processes start, so all of them wait for it
  // and rush in together when its holder is killed.
  constexpr int kHeldRound = 1;

  std::vector<std::unique_ptr<test::TempDir>> dirs;
  for (const StartCase& c : cases) {
    dirs.push_back(std::make_unique<test::TempDir>());
    writeFixture(dirs.back()->path());
    if (c.fileThere) writeBytes(dirs.back()->path() / "mibo.dat", c.content);
  }
  long sum = 0;
  for (int round = 0; round < kRounds; ++round) {
    SCOPED_TRACE("round " + std::to_string(round + 1));
    std::vector<Launch> launches;
    for (std::size_t d = 0; d < dirs.size(); ++d) {
      for (int i = 0; i < kProcesses; ++i) {
        const long amount = 100L * (round + 1) + i + 1;
        launches.push_back({correctionRun(amount), dirs[d]->path()});
        if (d == 0) sum += amount;
      }
    }
    std::vector<std::unique_ptr<test::LockHolder>> holders;
    if (round == kHeldRound) {
      for (const auto& dir : dirs) {
        holders.push_back(std::make_unique<test::LockHolder>((dir->path() / "mibo.dat").string()));
        ASSERT_TRUE(holders.back()->held());
      }
    }
    std::thread release([&] {
      if (holders.empty()) return;
      std::this_thread::sleep_for(1s);
      for (auto& holder : holders) holder->kill();
    });
    const Statuses statuses = runTogether(launches);
    release.join();
    ASSERT_EQ(statuses.size(), launches.size());
    for (std::size_t i = 0; i < statuses.size(); ++i) EXPECT_EQ(statuses[i], 0) << "run " << i;

    for (std::size_t d = 0; d < dirs.size(); ++d) {
      SCOPED_TRACE(cases[d].name);
      const Appended found = appendedAfter(readBytes(dirs[d]->path() / "mibo.dat"), cases[d].kept);
      ASSERT_EQ(found.problem, "");
      // Every correction of every round so far, each exactly once.
      std::string wrong;
      for (int r = 0; r <= round; ++r) {
        for (int i = 0; i < kProcesses; ++i) {
          const long amount = 100L * (r + 1) + i + 1;
          const auto at = found.times.find(amount);
          const int times = at == found.times.end() ? 0 : at->second;
          if (times != 1) wrong += " " + std::to_string(amount) + " x" + std::to_string(times);
        }
      }
      std::size_t lines = 0;
      for (const auto& [amount, times] : found.times) lines += static_cast<std::size_t>(times);
      EXPECT_EQ(wrong, "");
      EXPECT_EQ(lines, static_cast<std::size_t>((round + 1) * kProcesses));
    }
  }
  // A fresh run reads every line: the shown total holds every correction.
  char total[32];
  std::snprintf(total, sizeof total, "%6ld 円", 3000 + sum);
  for (std::size_t d = 0; d < dirs.size(); ++d) {
    SCOPED_TRACE(cases[d].name);
    const fs::path screen = dirs[d]->path() / "screen.txt";
    const auto result = hostile::runChild(
        {MIBO_BINARY, "--today=1994-02-05", "--keys=Q", "--screen=" + screen.string()},
        dirs[d]->path(), kEnv);
    ASSERT_EQ(result.exitStatus, 0);
    EXPECT_EQ(hostile::dumpAt(readBytes(screen), 30, 4, 9), total);
  }
}

// The appender of a process that is to be killed inside its append: it tells the test
// that it got so far, through this pipe, and waits to be killed, after its write or
// before it.
int insideAppend = -1;
bool writeBeforeStopping = false;
long stopInsideAppend(int fd, const char* data, std::size_t size, long long offset) {
  long written = static_cast<long>(size);
  if (writeBeforeStopping)
    written = static_cast<long>(::pwrite(fd, data, size, static_cast<off_t>(offset)));
  const char here = 'y';
  if (::write(insideAppend, &here, 1) != 1) ::_exit(1);
  while (true) ::pause();
  return written;
}

// True when another process holds a write lock on the file.
bool lockedByAnother(const fs::path& path) {
  const int fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
  struct flock probe {};
  probe.l_type = F_WRLCK;
  probe.l_whence = SEEK_SET;
  const bool locked = fd >= 0 && ::fcntl(fd, F_GETLK, &probe) == 0 && probe.l_type == F_WRLCK;
  if (fd >= 0) ::close(fd);
  return locked;
}

struct KillCase {
  std::string name;
  bool written;          // the killed process had made its write
  std::string expected;  // the file after the correction that follows
};

TEST(ConcurrentCorrections, AHolderKilledInsideItsAppendLeavesAFileTheNextCorrectionAppendsTo) {
  const KillCase cases[] = {
      {"killed before its write", false, kOldLine + "\r\n" + noonLine(7)},
      {"killed after its write, before the sync", true,
       kOldLine + "\r\n" + noonLine(999) + noonLine(7)},
  };
  for (const KillCase& c : cases) {
    SCOPED_TRACE(c.name);
    test::TempDir dir;
    writeFixture(dir.path());
    const fs::path dat = dir.path() / "mibo.dat";
    writeBytes(dat, kOldLine);
    int inside[2];
    ASSERT_EQ(::pipe(inside), 0);
    const pid_t holder = ::fork();
    ASSERT_GE(holder, 0);
    if (holder == 0) {
      ::close(inside[0]);
      insideAppend = inside[1];
      writeBeforeStopping = c.written;
      ::_exit(static_cast<int>(appendDosLine(dat.string(), noonLine(999), &stopInsideAppend)));
    }
    ::close(inside[1]);
    char here = 0;
    ASSERT_EQ(::read(inside[0], &here, 1), 1);
    ::close(inside[0]);
    EXPECT_TRUE(lockedByAnother(dat));
    ASSERT_EQ(::kill(holder, SIGKILL), 0);
    int status = 0;
    ASSERT_EQ(::waitpid(holder, &status, 0), holder);
    ASSERT_TRUE(WIFSIGNALED(status));

    const auto start = std::chrono::steady_clock::now();
    const auto result = hostile::runChild(correctionRun(7), dir.path(), kEnv);
    EXPECT_EQ(result.exitStatus, 0);
    // No wait for a lock the dead holder left: the run takes its usual time.
    EXPECT_LT(std::chrono::steady_clock::now() - start, kAppendLockWait);
    EXPECT_EQ(readBytes(dat), c.expected);
    EXPECT_FALSE(lockedByAnother(dat));
  }
}

TEST(ConcurrentCorrections, ALockHeldPastTheWaitFailsTheCorrectionWithTheMessage) {
  MIBO_REQUIRE_PROGRAM("tmux", "tmux");
  test::TempDir dir;
  writeFixture(dir.path());
  const fs::path dat = dir.path() / "mibo.dat";
  writeBytes(dat, kOldLine + "\r\n");
  auto holder = std::make_unique<test::LockHolder>(dat.string());
  ASSERT_TRUE(holder->held());
  hostile::Tmux tmux(dir.path(), "lock",
                     "exec env LANG=C.UTF-8 LC_ALL=C.UTF-8 " + hostile::shellQuoted(MIBO_BINARY) +
                         " --today=1994-02-05");
  ASSERT_TRUE(tmux.waitFor(kTitle)) << tmux.capture();
  const auto correct = [&](long amount) {
    tmux.press("e");
    tmux.press("1");
    tmux.press("1");
    ASSERT_TRUE(tmux.waitFor("いくらプラス")) << tmux.capture();
    tmux.type(std::to_string(amount));
    tmux.press("Enter");
    tmux.press("y");
  };
  correct(5);
  const auto start = std::chrono::steady_clock::now();
  bool written = false;
  EXPECT_TRUE(hostile::waitUntil(
      [&] {
        const std::string screen = tmux.capture();
        if (screen.find(kWritten) != std::string::npos) written = true;
        return screen.find(kNotSaved) != std::string::npos;
      },
      kAppendLockWait + 10s))
      << tmux.capture();
  const auto took = std::chrono::steady_clock::now() - start;
  EXPECT_FALSE(written);
  // It waited for the holder, then gave up.
  EXPECT_GE(took, kAppendLockWait - 500ms);
  EXPECT_EQ(readBytes(dat), kOldLine + "\r\n");

  // Once the holder is gone the next correction is written at once.
  holder.reset();
  ASSERT_TRUE(hostile::waitUntil([&] { return !tmux.shows(kNotSaved); })) << tmux.capture();
  correct(6);
  EXPECT_TRUE(tmux.waitFor(kWritten, 3s)) << tmux.capture();
  EXPECT_EQ(readBytes(dat), kOldLine + "\r\n" + noonLine(6));
  tmux.press("q");
  EXPECT_TRUE(hostile::waitUntil([&] { return tmux.paneValue("pane_dead") == "1"; }));
}

}  // namespace
}  // namespace mibo
