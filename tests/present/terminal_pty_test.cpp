// The real program in a pseudo-terminal of 80x25 under another terminal type, given the
// raw bytes that terminal sends for its keys; the screen it ends on (--screen) shows
// what the keys did.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "support/test_support.h"

// ncurses' terminfo layer; its macros must not leak into the rest of the file.
#include <term.h>
#undef lines
#undef columns

namespace mibo {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// Colours, scales and no programs: the title screen and an empty period.
constexpr const char* kConfig =
    "#C_DAY\r\n20\r\n#GRAPHMAX\r\n5000\r\n#GRAPHMX2\r\n600\r\n#GRAPHTYPE\r\n1\r\n"
    "#WORDCOLOR\r\n7\r\n#SPECIALPARAMETER\r\n6\r\n#TITLECOLOR\r\n14\r\n"
    "#WINDOWTITLECOLOR\r\n5\r\n#BACKCOLOR\r\n0,0,4\r\n#WINDOWCOLOR\r\n8,8,8\r\n"
    "#GRAPHCOLOR1\r\n15,15,0\r\n#GRAPHCOLOR2\r\n0,15,15\r\n";

// True when the terminfo entry of a terminal type is installed.
bool haveEntry(const char* type) {
  const int null = ::open("/dev/null", O_RDWR | O_CLOEXEC);
  int error = 0;
  const bool found = setupterm(type, null, &error) == 0;
  if (found) del_curterm(cur_term);
  ::close(null);
  return found;
}

// mibo on the far side of a pseudo-terminal of its own, as its controlling terminal.
class PtyRun {
 public:
  PtyRun(const test::TempDir& dir, const std::string& type, const std::vector<std::string>& args) {
    master_ = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (master_ < 0 || ::grantpt(master_) != 0 || ::unlockpt(master_) != 0) return;
    const std::string slave = ::ptsname(master_);
    std::vector<std::string> argv = {MIBO_BINARY};
    argv.insert(argv.end(), args.begin(), args.end());
    const std::vector<std::string> env = {"TERM=" + type, "LANG=C.UTF-8", "LC_ALL=C.UTF-8",
                                          "XDG_CONFIG_HOME=" + (dir.path() / "no-config").string()};
    std::vector<char*> argp;
    for (const auto& a : argv) argp.push_back(const_cast<char*>(a.c_str()));
    argp.push_back(nullptr);
    std::vector<char*> envp;
    for (const auto& e : env) envp.push_back(const_cast<char*>(e.c_str()));
    envp.push_back(nullptr);
    const std::string cwd = dir.path().string();
    struct winsize size {};
    size.ws_row = 25;
    size.ws_col = 80;
    pid_ = ::fork();
    if (pid_ == 0) {
      ::setsid();
      const int fd = ::open(slave.c_str(), O_RDWR);
      if (fd < 0 || ::ioctl(fd, TIOCSCTTY, 0) != 0) ::_exit(126);
      ::ioctl(fd, TIOCSWINSZ, &size);
      ::dup2(fd, STDIN_FILENO);
      ::dup2(fd, STDOUT_FILENO);
      ::dup2(fd, STDERR_FILENO);
      if (fd > STDERR_FILENO) ::close(fd);
      if (::chdir(cwd.c_str()) != 0) ::_exit(126);
      ::execve(argp[0], argp.data(), envp.data());
      ::_exit(127);
    }
  }
  ~PtyRun() {
    if (pid_ > 0 && !ended_) {
      ::kill(pid_, SIGKILL);
      int status = 0;
      ::waitpid(pid_, &status, 0);
    }
    if (master_ >= 0) ::close(master_);
  }
  PtyRun(const PtyRun&) = delete;
  PtyRun& operator=(const PtyRun&) = delete;

  bool started() const { return pid_ > 0; }

  // Reads what the program writes until text has appeared; false after the timeout.
  bool waitForOutput(const std::string& text, std::chrono::milliseconds timeout = 15s) {
    const auto deadline = Clock::now() + timeout;
    while (output_.find(text) == std::string::npos) {
      if (Clock::now() >= deadline || !readSome(deadline)) return false;
    }
    return true;
  }

  // Sends bytes as the terminal sends a key press.
  void send(const std::string& bytes) const {
    std::size_t done = 0;
    while (done < bytes.size()) {
      const ssize_t n = ::write(master_, bytes.data() + done, bytes.size() - done);
      if (n <= 0) return;
      done += static_cast<std::size_t>(n);
    }
  }

  // Waits for the program to end, reading its output meanwhile; its exit status, or -1
  // when it did not exit within the timeout.
  int waitForExit(std::chrono::milliseconds timeout = 15s) {
    const auto deadline = Clock::now() + timeout;
    for (;;) {
      int status = 0;
      const pid_t done = ::waitpid(pid_, &status, WNOHANG);
      if (done == pid_) {
        ended_ = true;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
      }
      if (Clock::now() >= deadline) return -1;
      readSome(std::min(deadline, Clock::now() + 50ms));
    }
  }

  const std::string& output() const { return output_; }

 private:
  // Reads what is there by the deadline; false once the terminal's far side is closed.
  bool readSome(Clock::time_point deadline) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    struct pollfd fd = {master_, POLLIN, 0};
    if (::poll(&fd, 1, static_cast<int>(std::max<long>(left.count(), 0))) <= 0) return true;
    char bytes[4096];
    const ssize_t n = ::read(master_, bytes, sizeof bytes);
    if (n <= 0) return false;
    output_.append(bytes, static_cast<std::size_t>(n));
    return true;
  }

  int master_ = -1;
  pid_t pid_ = -1;
  bool ended_ = false;
  std::string output_;
};

// Row n (1-based) of a --screen file.
std::string screenRow(const std::string& screen, int n) {
  std::istringstream lines(screen);
  std::string line;
  for (int i = 1; std::getline(lines, line); ++i) {
    if (i == n) return line;
  }
  return {};
}

// The 1-based column where text begins on a row of the screen, 0 when it is not there.
int columnOf(const std::string& line, const std::string& text) {
  const std::size_t at = line.find(text);
  if (at == std::string::npos) return 0;
  return test::columnsOf(line.substr(0, at)) + 1;
}

struct PtyKeyCase {
  const char* name;
  const char* type;     // TERM
  const char* package;  // the Debian package of its terminfo entry
  std::string keys;     // the bytes the terminal sends; Q follows
  int row;              // where the screen it ends on shows text
  int column;
  std::string text;
};

// Today is 2024-05-10 with the closing day 20: the current period runs from 24/4/21 to
// 24/5/20, the one before from 24/3/21 to 24/4/20, and the one before that from 24/2/21.
const std::string kCurrentPeriod = "集計期間  :   '24/ 4/21 ～ '24/ 5/20";
const std::string kPeriodBefore = "集計期間  :   '24/ 3/21 ～ '24/ 4/20";

const PtyKeyCase kCases[] = {
    // PuTTY's keypad in application mode: - \EOS, + \EOl, * \EOR, NumLock \EOP.
    {"PuTTY's keypad - opens the period before", "putty", "ncurses-term", "\x1bOS\r", 3, 3,
     kPeriodBefore},
    {"PuTTY's keypad + steps forward again", "putty", "ncurses-term", "\x1bOS\r\x1bOS\r\x1bOl\r", 3,
     3, kPeriodBefore},
    {"PuTTY's keypad * goes back to the current period", "putty", "ncurses-term",
     "\x1bOS\r\x1bOS\r\x1bOR\x1bOS\r", 3, 3, kPeriodBefore},
    // NumLock sends what is F1 elsewhere: it must not open the help window, whose title
    // would stand at column 17 of row 12.
    {"PuTTY's NumLock is no HELP", "putty", "ncurses-term", "\x1bOP", 12, 0, "ヘルプ"},
    // The Linux console's Shift-Tab is ESC TAB: TAB switches the graph to minutes.
    {"the Linux console's Shift-Tab is TAB", "linux", "ncurses-base", "\x1b\t", 2, 56, "通話時間"},
    // Alt-Left of iTerm2 (ESC ESC [ D) is ←, which opens the period window.
    {"Alt-Left does not quit", "iterm2", "ncurses-term", "\x1b\x1b[D\r", 3, 3, kPeriodBefore},
    // Shift-F2 of older VTE types no Q; the ← after it still counts.
    {"Shift-F2 types nothing", "gnome-256color", "ncurses-term", "\x1bO1;2Q\x1b[D\r", 3, 3,
     kPeriodBefore},
    // rxvt's Ctrl-Page Up is ROLL DOWN, as xterm's.
    {"rxvt's Ctrl-Page Up is ROLL DOWN", "rxvt-unicode-256color", "ncurses-base", "\x1b[5^", 3, 3,
     kPeriodBefore},
};

TEST(TerminalInAPty, KeysOfRealTerminalsDoWhatTheReadmeSays) {
  test::TempDir dir;
  dir.write("mibo.cfg", kConfig);
  for (const PtyKeyCase& c : kCases) {
    SCOPED_TRACE(c.name);
    if (!haveEntry(c.type)) MIBO_MISSING(std::string("the terminfo entry ") + c.type, c.package);
    std::filesystem::remove(dir.path() / "end.txt");
    PtyRun run(dir, c.type, {"--today=2024-05-10", "--screen=end.txt"});
    ASSERT_TRUE(run.started());
    // The start screen is drawn once the program waits for its first key.
    ASSERT_TRUE(run.waitForOutput("[HELP]")) << run.output();
    run.send(c.keys);
    run.send("q");
    ASSERT_EQ(run.waitForExit(), 0) << run.output();
    const std::string screen = dir.read("end.txt");
    const std::string line = screenRow(screen, c.row);
    EXPECT_EQ(columnOf(line, c.text), c.column) << screen;
  }
}

}  // namespace
}  // namespace mibo
