// The real program in a real terminal: mibo runs inside tmux at 80x25, keys are sent to
// it, and the screen is read back to see that texts land on their columns and that the
// terminal is as it was after every way out (Q, Ctrl-C, SIGTERM).
#include <gtest/gtest.h>
#include <sys/types.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "support/test_support.h"

namespace mibo {
namespace {

using namespace std::chrono_literals;

// A fixture configuration: colours, scales and no programs, so the title screen and an
// empty period come up without any log.
constexpr const char* kConfig =
    "#C_DAY\r\n20\r\n#GRAPHMAX\r\n5000\r\n#GRAPHMX2\r\n600\r\n#GRAPHTYPE\r\n1\r\n"
    "#WORDCOLOR\r\n7\r\n#SPECIALPARAMETER\r\n6\r\n#TITLECOLOR\r\n14\r\n"
    "#WINDOWTITLECOLOR\r\n5\r\n#BACKCOLOR\r\n0,0,4\r\n#WINDOWCOLOR\r\n8,8,8\r\n"
    "#GRAPHCOLOR1\r\n15,15,0\r\n#GRAPHCOLOR2\r\n0,15,15\r\n";

using test::shellQuoted;
using test::waitUntil;

// Columns a terminal gives a UTF-8 text: two for East Asian wide characters, else one.
int columnsOfText(const std::string& utf8) {
  int columns = 0;
  for (std::size_t i = 0; i < utf8.size();) {
    const auto b = static_cast<unsigned char>(utf8[i]);
    const std::size_t length = b < 0x80 ? 1 : b < 0xE0 ? 2 : b < 0xF0 ? 3 : 4;
    char32_t cp = length == 1 ? char32_t{b} : static_cast<char32_t>(b & (0xFFU >> (length + 1)));
    for (std::size_t k = 1; k < length && i + k < utf8.size(); ++k) {
      cp = (cp << 6) | (static_cast<unsigned char>(utf8[i + k]) & 0x3F);
    }
    const bool wide = (cp >= 0x1100 && cp <= 0x115F) || (cp >= 0x2E80 && cp <= 0xA4CF) ||
                      (cp >= 0xAC00 && cp <= 0xD7A3) || (cp >= 0xF900 && cp <= 0xFAFF) ||
                      (cp >= 0xFF00 && cp <= 0xFF60) || (cp >= 0xFFE0 && cp <= 0xFFE6);
    columns += wide ? 2 : 1;
    i += length;
  }
  return columns;
}

// The 1-based terminal column where text begins on a line, 0 when it is not there.
int columnOf(const std::string& line, const std::string& text) {
  const std::size_t at = line.find(text);
  if (at == std::string::npos) return 0;
  return columnsOfText(line.substr(0, at)) + 1;
}

// A private tmux server with one 80x25 window running a plain shell.
class TmuxSession {
 public:
  // Starts the server and its shell in the directory.
  explicit TmuxSession(const test::TempDir& dir)
      : socket_(test::uniqueName("mibo-terminal-test")),
        config_(dir.write("tmux.conf", "set -g status off\nset -g history-limit 0\n")) {
    const std::string shell = "env PS1='$ ' LANG=C.UTF-8 LC_ALL=C.UTF-8 sh";
    tmux("new-session -d -s t -x 80 -y 25 -c " + shellQuoted(dir.path().string()) + " " +
         shellQuoted(shell));
    socketPath_ = tmux("display-message -p -t t '#{socket_path}'");
    while (!socketPath_.empty() && socketPath_.back() == '\n') socketPath_.pop_back();
  }
  // Ends the server and removes its socket, which tmux leaves behind.
  ~TmuxSession() {
    tmux("kill-server");
    if (socketPath_.find(socket_) != std::string::npos) {
      std::error_code ignored;
      std::filesystem::remove(socketPath_, ignored);
    }
  }
  TmuxSession(const TmuxSession&) = delete;
  TmuxSession& operator=(const TmuxSession&) = delete;

  // Runs a tmux command against this server.
  std::string tmux(const std::string& arguments) const {
    return test::shellOutput("tmux -u -L " + socket_ + " -f " + shellQuoted(config_) + " " +
                             arguments + " 2>&1");
  }
  // Types text literally, then presses RETURN.
  void typeLine(const std::string& text) const {
    tmux("send-keys -t t -l " + shellQuoted(text));
    tmux("send-keys -t t Enter");
  }
  // Presses keys by tmux's names (q, Escape, C-c, ...).
  void press(const std::string& keys) const { tmux("send-keys -t t " + keys); }
  // The pane's lines as shown.
  std::vector<std::string> screen() const {
    std::vector<std::string> lines;
    std::istringstream in(tmux("capture-pane -p -t t"));
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
  }
  // Line n (1-based) of the pane, empty when there is no such line.
  std::string row(int n) const {
    const auto lines = screen();
    return n >= 1 && n <= static_cast<int>(lines.size()) ? lines[static_cast<std::size_t>(n - 1)]
                                                         : std::string();
  }
  // Waits until the pane shows a text anywhere; false after the timeout.
  bool waitForText(const std::string& text, std::chrono::milliseconds timeout = 15s) const {
    return waitUntil(
        [&] {
          for (const auto& line : screen()) {
            if (line.find(text) != std::string::npos) return true;
          }
          return false;
        },
        timeout);
  }
  // Waits until the shell shows its prompt on the last line it wrote: the program has
  // ended or stopped and the shell reads again.
  bool waitForPrompt(std::chrono::milliseconds timeout = 15s) const {
    return waitUntil(
        [&] {
          const auto lines = screen();
          for (auto line = lines.rbegin(); line != lines.rend(); ++line) {
            if (!line->empty()) return *line == "$";
          }
          return false;
        },
        timeout);
  }
  // Everything shown, for failure messages.
  std::string dump() const { return tmux("capture-pane -p -t t"); }

 private:
  std::string socket_;
  std::string config_;
  std::string socketPath_;
};

// Reads a whole file; empty when it is missing.
std::string readFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// Waits for a file the shell writes after mibo has ended, then returns it.
std::string waitForFile(const std::filesystem::path& path) {
  waitUntil([&] { return !readFile(path).empty(); });
  return readFile(path);
}

TEST(TerminalInTmux, TextOnItsColumnsAndTheTerminalRestoredOnEveryWayOut) {
  MIBO_REQUIRE_PROGRAM("tmux", "tmux");
  test::TempDir dir;
  dir.write("mibo.cfg", kConfig);
  TmuxSession tmux(dir);
  const std::string mibo = shellQuoted(MIBO_BINARY) + " --today=2024-05-10";
  ASSERT_TRUE(tmux.waitForText("$")) << tmux.dump();

  // A normal run, ended with Q.
  tmux.typeLine("stty -a > before.txt; " + mibo + "; echo END-Q; stty -a > after-q.txt");
  ASSERT_TRUE(tmux.waitForText(" MIBO! Ver.1.02c ")) << tmux.dump();
  EXPECT_EQ(columnOf(tmux.row(1), " MIBO! Ver.1.02c "), 6) << tmux.dump();
  EXPECT_EQ(columnOf(tmux.row(2), "通話料金基本データ"), 10) << tmux.dump();
  EXPECT_EQ(columnOf(tmux.row(4), "合計"), 3) << tmux.dump();
  EXPECT_EQ(columnOf(tmux.row(4), "円"), 37) << tmux.dump();
  EXPECT_EQ(columnOf(tmux.row(25), "[H],[?],[HELP] ヘルプ"), 56) << tmux.dump();

  // The help window: its first key line holds two arrows, which terminals measure as
  // one column, while the PC-98 gave them two; what follows must not move.
  tmux.press("h");
  ASSERT_TRUE(tmux.waitForText("[ESC],[Q]")) << tmux.dump();
  EXPECT_EQ(columnOf(tmux.row(12), "ヘルプ"), 17) << tmux.dump();
  EXPECT_EQ(columnOf(tmux.row(13), "[→"), 6) << tmux.dump();
  EXPECT_EQ(columnOf(tmux.row(13), "],[+],[←"), 9) << tmux.dump();
  EXPECT_EQ(columnOf(tmux.row(13), "],[-],[BS]"), 18) << tmux.dump();
  EXPECT_EQ(columnOf(tmux.row(24), "[ESC],[Q] 終了"), 6) << tmux.dump();

  // Too small a terminal gets a request to enlarge it; back at 80x25 all is redrawn.
  tmux.tmux("resize-window -t t -x 60 -y 20");
  EXPECT_TRUE(tmux.waitForText("80x25")) << tmux.dump();
  tmux.tmux("resize-window -t t -x 80 -y 25");
  EXPECT_TRUE(waitUntil([&] {
    return columnOf(tmux.row(13), "],[-],[BS]") == 18 &&
           columnOf(tmux.row(1), " MIBO! Ver.1.02c ") == 6;
  })) << tmux.dump();

  tmux.press("q");
  ASSERT_TRUE(tmux.waitForText("END-Q")) << tmux.dump();
  const std::string before = waitForFile(dir.path() / "before.txt");
  EXPECT_EQ(waitForFile(dir.path() / "after-q.txt"), before);
  // The shell's own screen is back, and it echoes and runs what is typed.
  EXPECT_TRUE(tmux.waitForText("$ stty -a > before.txt")) << tmux.dump();
  tmux.typeLine("echo ok-$((40+2))");
  EXPECT_TRUE(tmux.waitForText("$ echo ok-$((40+2))")) << tmux.dump();
  EXPECT_TRUE(tmux.waitForText("ok-42")) << tmux.dump();

  // Ctrl-C gives the terminal back too; the program then ends by its signal, so the
  // shell gives up the rest of the line.
  tmux.typeLine("clear; " + mibo + "; echo NOT-AFTER-C");
  ASSERT_TRUE(tmux.waitForText(" MIBO! Ver.1.02c ")) << tmux.dump();
  tmux.press("C-c");
  ASSERT_TRUE(tmux.waitForPrompt()) << tmux.dump();
  tmux.typeLine("echo END-C-$?; stty -a > after-c.txt");
  ASSERT_TRUE(tmux.waitForText("END-C-130")) << tmux.dump();
  EXPECT_FALSE(tmux.waitForText("NOT-AFTER-C", 100ms)) << tmux.dump();
  EXPECT_EQ(waitForFile(dir.path() / "after-c.txt"), before);

  // SIGTERM from outside restores the terminal too.
  tmux.typeLine("clear; sh -c 'echo $$ > mibo.pid; exec " + mibo + "'");
  ASSERT_TRUE(tmux.waitForText(" MIBO! Ver.1.02c ")) << tmux.dump();
  const pid_t pid = static_cast<pid_t>(std::stol(waitForFile(dir.path() / "mibo.pid")));
  ASSERT_GT(pid, 1);
  ASSERT_EQ(::kill(pid, SIGTERM), 0);
  ASSERT_TRUE(tmux.waitForPrompt()) << tmux.dump();
  tmux.typeLine("echo END-T-$?; stty -a > after-t.txt");
  ASSERT_TRUE(tmux.waitForText("END-T-143")) << tmux.dump();
  EXPECT_EQ(waitForFile(dir.path() / "after-t.txt"), before);
  EXPECT_FALSE(tmux.waitForText("MIBO! Ver", 200ms)) << tmux.dump();
}

}  // namespace
}  // namespace mibo

namespace mibo {
namespace {

// The character that starts at a 1-based terminal column of a line; empty when none does.
std::string charAt(const std::string& line, int column) {
  int at = 1;
  for (std::size_t i = 0; i < line.size();) {
    const auto b = static_cast<unsigned char>(line[i]);
    const std::size_t length = b < 0x80 ? 1 : b < 0xE0 ? 2 : b < 0xF0 ? 3 : 4;
    const std::string ch = line.substr(i, length);
    if (at == column) return ch;
    at += columnsOfText(ch);
    i += length;
  }
  return {};
}

// True for a braille pattern with at least one dot: the terminal's picture of graphics.
bool isDottedBraille(const std::string& ch) {
  // U+2801..U+28FF are E2 A0 81 .. E2 A3 BF in UTF-8.
  if (ch.size() != 3 || static_cast<unsigned char>(ch[0]) != 0xE2) return false;
  const auto second = static_cast<unsigned char>(ch[1]);
  const auto third = static_cast<unsigned char>(ch[2]);
  return second >= 0xA0 && second <= 0xA3 && !(second == 0xA0 && third == 0x80);
}

TEST(TerminalInTmux, FrameDividerAndGraphLinesShow) {
  MIBO_REQUIRE_PROGRAM("tmux", "tmux");
  test::TempDir dir;
  // Period 26/11/21 to 26/12/20, today its last day: day indices 0-29. One call of 150 yen
  // on 12/15, index 24, against a scale of 300.
  dir.write("mibo.cfg",
            "#C_DAY\r\n20\r\n#GRAPHMAX\r\n300\r\n#GRAPHMX2\r\n600\r\n#GRAPHTYPE\r\n1\r\n"
            "#WORDCOLOR\r\n7\r\n#SPECIALPARAMETER\r\n6\r\n#TITLECOLOR\r\n14\r\n"
            "#WINDOWTITLECOLOR\r\n5\r\n#BACKCOLOR\r\n0,0,4\r\n#WINDOWCOLOR\r\n8,8,8\r\n"
            "#GRAPHCOLOR1\r\n15,15,0\r\n#GRAPHCOLOR2\r\n0,15,15\r\n"
            "@TERM(1,10,19,28,35,0,0,20,/-)\r\nterm.log\r\n");
  dir.write("term.log", "26/12/15 10:00:00 00:10:00    150 MYNET\r\n");
  TmuxSession tmux(dir);
  ASSERT_TRUE(tmux.waitForText("$")) << tmux.dump();
  tmux.typeLine(shellQuoted(MIBO_BINARY) + " --today=2026-12-20");
  ASSERT_TRUE(tmux.waitForText("[H],[?],[HELP]")) << tmux.dump();
  const auto lines = tmux.screen();
  ASSERT_GE(lines.size(), 25u) << tmux.dump();
  const auto cell = [&](int column, int row) {
    return charAt(lines.at(static_cast<std::size_t>(row - 1)), column);
  };

  // The frame: 4 pixels at the left edge (left dot column of column 1), 4 at the right
  // edge (right dot column of column 80), and the 5 pixels between the two columns
  // (x 318-322: the right dots of column 40 and the left dots of column 41).
  for (int row = 4; row <= 23; ++row) {
    if (row == 11) continue;  // the divider meets the frame there
    EXPECT_EQ(cell(1, row), "⡇") << "row " << row << "\n" << tmux.dump();
    EXPECT_EQ(cell(40, row), "⢸") << "row " << row << "\n" << tmux.dump();
    EXPECT_EQ(cell(80, row), "⢸") << "row " << row << "\n" << tmux.dump();
  }
  EXPECT_EQ(cell(41, 20), "⡇") << tmux.dump();
  // The divider, y 167-170 inside row 11: the middle two dot rows of every cell it spans.
  for (int column = 2; column <= 39; ++column) {
    EXPECT_EQ(cell(column, 11), "⠶") << "column " << column << "\n" << tmux.dump();
  }
  // The period's line rises to the call: index 24 lies at x 330 + 24 x 300 / 29 = 578 and
  // the height 150 at y 233, inside the cell of column 73, row 15.
  EXPECT_TRUE(isDottedBraille(cell(73, 15))) << tmux.dump();
  // Elsewhere both lines lie on the base line, y 383: the bottom dot row of row 24.
  EXPECT_EQ(cell(60, 24), "⣀") << tmux.dump();
  // Above the lines the plot area is empty.
  EXPECT_EQ(cell(60, 15), " ") << tmux.dump();
  tmux.press("q");
}

}  // namespace
}  // namespace mibo

namespace mibo {
namespace {

// The fixture's screen as the terminal shows it once it is drawn whole: after a first
// full capture, until two captures in a row agree.
std::vector<std::string> settledScreen(const TmuxSession& tmux) {
  std::vector<std::string> shown;
  std::vector<std::string> last;
  waitUntil(
      [&] {
        last = shown;
        shown = tmux.screen();
        return shown.size() >= 25 && shown == last;
      },
      5s);
  return shown;
}

TEST(TerminalInTmux, EveryTerminalTypeShowsTheSameTextAndNoPaddingEverReachesIt) {
  MIBO_REQUIRE_PROGRAM("tmux", "tmux");
  test::TempDir dir;
  dir.write("mibo.cfg", kConfig);
  TmuxSession tmux(dir);
  ASSERT_TRUE(tmux.waitForText("$")) << tmux.dump();
  const std::string mibo = shellQuoted(MIBO_BINARY) + " --today=2024-05-10";
  // vt100, vt220 and linux ask for padding ("$<5>") in their cursor, clearing and
  // attribute strings, advisory only as they have flow control (xon); screen and xterm
  // have none in what mibo uses.
  const std::string types[] = {"xterm-256color", "screen-256color", "linux", "vt220", "vt100"};
  std::vector<std::string> reference;
  for (const std::string& type : types) {
    SCOPED_TRACE(type);
    const std::filesystem::path bytes = dir.path() / ("out-" + type + ".bin");
    tmux.tmux("pipe-pane -O -t t " + shellQuoted("cat >> " + bytes.string()));
    tmux.typeLine("clear; TERM=" + type + " " + mibo + "; echo END-" + type);
    ASSERT_TRUE(tmux.waitForText("[H],[?],[HELP] ヘルプ")) << tmux.dump();
    if (reference.empty()) {
      reference = settledScreen(tmux);
      ASSERT_GE(reference.size(), 25U) << tmux.dump();
      EXPECT_EQ(columnOf(reference[0], " MIBO! Ver.1.02c "), 6) << tmux.dump();
      EXPECT_EQ(columnOf(reference[3], "合計"), 3) << tmux.dump();
      EXPECT_EQ(columnOf(reference[24], "[H],[?],[HELP] ヘルプ"), 56) << tmux.dump();
    } else {
      waitUntil([&] { return tmux.screen() == reference; }, 5s);
      EXPECT_EQ(tmux.screen(), reference) << tmux.dump();
    }
    EXPECT_EQ(tmux.dump().find("$<"), std::string::npos) << tmux.dump();
    tmux.press("q");
    ASSERT_TRUE(tmux.waitForText("END-" + type)) << tmux.dump();
    EXPECT_EQ(tmux.dump().find("$<"), std::string::npos) << tmux.dump();
    // Nor did any padding go out as pad characters.
    waitUntil([&] { return readFile(bytes).size() > 2000; }, 5s);
    tmux.tmux("pipe-pane -t t");
    const std::string sent = readFile(bytes);
    EXPECT_GT(sent.size(), 2000U);
    EXPECT_EQ(sent.find("$<"), std::string::npos);
    EXPECT_EQ(sent.find('\0'), std::string::npos);
  }
}

TEST(TerminalInTmux, CtrlZSuspendsWithTheTerminalGivenBackAndFgDrawsTheWholeScreen) {
  MIBO_REQUIRE_PROGRAM("tmux", "tmux");
  test::TempDir dir;
  dir.write("mibo.cfg", kConfig);
  TmuxSession tmux(dir);
  ASSERT_TRUE(tmux.waitForText("$")) << tmux.dump();
  tmux.typeLine("stty -a > before.txt");
  const std::string before = waitForFile(dir.path() / "before.txt");
  tmux.typeLine(shellQuoted(MIBO_BINARY) + " --today=2024-05-10");
  ASSERT_TRUE(tmux.waitForText("[H],[?],[HELP] ヘルプ")) << tmux.dump();

  tmux.press("C-z");
  ASSERT_TRUE(tmux.waitForPrompt()) << tmux.dump();
  EXPECT_FALSE(tmux.waitForText("MIBO! Ver", 100ms)) << tmux.dump();
  tmux.typeLine("stty -a > stopped.txt; jobs");
  EXPECT_TRUE(tmux.waitForText("Stopped")) << tmux.dump();
  EXPECT_EQ(waitForFile(dir.path() / "stopped.txt"), before);

  // The program's screen comes back on a cleared alternate screen: every part of it is
  // drawn again, not only what changed meanwhile (nothing did).
  tmux.typeLine("fg");
  ASSERT_TRUE(tmux.waitForText("[H],[?],[HELP] ヘルプ")) << tmux.dump();
  const auto shown = settledScreen(tmux);
  ASSERT_GE(shown.size(), 25U) << tmux.dump();
  EXPECT_EQ(columnOf(shown[0], " MIBO! Ver.1.02c "), 6) << tmux.dump();
  EXPECT_EQ(columnOf(shown[1], "通話料金基本データ"), 10) << tmux.dump();
  EXPECT_EQ(columnOf(shown[3], "合計"), 3) << tmux.dump();
  EXPECT_EQ(columnOf(shown[10], "⠶⠶⠶⠶"), 2) << tmux.dump();
  EXPECT_EQ(columnOf(shown[24], "[H],[?],[HELP] ヘルプ"), 56) << tmux.dump();
  // And it still reads its keys.
  tmux.press("i");
  EXPECT_TRUE(tmux.waitForText("ダイヤル通話料")) << tmux.dump();
  tmux.press("q");
  ASSERT_TRUE(tmux.waitForPrompt()) << tmux.dump();
  tmux.typeLine("echo END-$?; stty -a > after.txt");
  EXPECT_TRUE(tmux.waitForText("END-0")) << tmux.dump();
  EXPECT_EQ(waitForFile(dir.path() / "after.txt"), before);
}

struct SignalKeyCase {
  std::string name;
  std::string setup;  // run before, and its undoing after
  std::string undo;
  std::string key;  // as tmux names it
  int status;       // what the shell reports: 128 + the signal
};

TEST(TerminalInTmux, TheTerminalsInterruptAndQuitCharactersEndItByTheirSignals) {
  MIBO_REQUIRE_PROGRAM("tmux", "tmux");
  test::TempDir dir;
  dir.write("mibo.cfg", kConfig);
  TmuxSession tmux(dir);
  ASSERT_TRUE(tmux.waitForText("$")) << tmux.dump();
  tmux.typeLine("ulimit -c 0");  // the quit signal's default action would leave a core
  const SignalKeyCase cases[] = {
      {"interrupt", "", "", "C-c", 128 + SIGINT},
      {"quit", "", "", "'C-\\'", 128 + SIGQUIT},
      // Whatever character the terminal has for it.
      {"interrupt moved to Ctrl-G", "stty intr ^G", "stty intr ^C", "C-g", 128 + SIGINT},
  };
  int n = 0;
  for (const SignalKeyCase& c : cases) {
    SCOPED_TRACE(c.name);
    ++n;
    const std::string before = "before-" + std::to_string(n) + ".txt";
    const std::string after = "after-" + std::to_string(n) + ".txt";
    tmux.typeLine("clear; " + (c.setup.empty() ? "" : c.setup + "; ") + "stty -a > " + before);
    const std::string modes = waitForFile(dir.path() / before);
    tmux.typeLine(shellQuoted(MIBO_BINARY) + " --today=2024-05-10");
    ASSERT_TRUE(tmux.waitForText("[H],[?],[HELP] ヘルプ")) << tmux.dump();
    tmux.press(c.key);
    ASSERT_TRUE(tmux.waitForPrompt()) << tmux.dump();
    tmux.typeLine("echo END-" + std::to_string(n) + "-$?; stty -a > " + after +
                  (c.undo.empty() ? "" : "; " + c.undo));
    EXPECT_TRUE(tmux.waitForText("END-" + std::to_string(n) + "-" + std::to_string(c.status)))
        << tmux.dump();
    EXPECT_EQ(waitForFile(dir.path() / after), modes);
    EXPECT_FALSE(tmux.waitForText("MIBO! Ver", 100ms)) << tmux.dump();
  }
}

struct EscDelayCase {
  std::string name;
  std::string environment;  // before the program's name
  bool arrow;               // the slow arrow is taken as one key, not as ESC
};

TEST(TerminalInTmux, EscDelaySetsTheWaitForTheRestOfAnEscapeSequence) {
  MIBO_REQUIRE_PROGRAM("tmux", "tmux");
  test::TempDir dir;
  dir.write("mibo.cfg", kConfig);
  TmuxSession tmux(dir);
  ASSERT_TRUE(tmux.waitForText("$")) << tmux.dump();
  const EscDelayCase cases[] = {
      {"ESCDELAY of 1500 ms", "ESCDELAY=1500 ", true},
      {"the default of 100 ms", "", false},
  };
  int n = 0;
  for (const EscDelayCase& c : cases) {
    SCOPED_TRACE(c.name);
    ++n;
    tmux.typeLine("clear; " + c.environment + shellQuoted(MIBO_BINARY) + " --today=2024-05-10");
    ASSERT_TRUE(tmux.waitForText("[H],[?],[HELP] ヘルプ")) << tmux.dump();
    // The bytes of ← come 400 ms apart, as over a slow link.
    tmux.press("Escape");
    std::this_thread::sleep_for(400ms);
    tmux.tmux("send-keys -t t -l '[D'");
    if (c.arrow) {
      // ← opens the period window on the month before.
      EXPECT_TRUE(tmux.waitForText("集計期間変更")) << tmux.dump();
      EXPECT_TRUE(tmux.waitForText("'24/ 3/21 ～ '24/ 4/20")) << tmux.dump();
      tmux.press("Enter");
      EXPECT_TRUE(waitUntil([&] { return !tmux.waitForText("集計期間変更", 10ms); }))
          << tmux.dump();
      tmux.press("q");
      ASSERT_TRUE(tmux.waitForPrompt()) << tmux.dump();
    } else {
      // ESC alone ended the program; the rest came too late and went to the shell.
      ASSERT_TRUE(tmux.waitForText("$ [D")) << tmux.dump();
      tmux.press("C-u");
    }
    tmux.typeLine("echo END-" + std::to_string(n) + "-$?");
    EXPECT_TRUE(tmux.waitForText("END-" + std::to_string(n) + "-0")) << tmux.dump();
  }
}

TEST(TerminalInTmux, WhatWasTypedButNotReadIsDroppedWhenTheTerminalIsGivenBack) {
  MIBO_REQUIRE_PROGRAM("tmux", "tmux");
  test::TempDir dir;
  dir.write("mibo.cfg", kConfig);
  // The program runs under a shell without job control, which does not take the
  // terminal back when it is stopped; what reaches the terminal after it is caught.
  dir.write("run.sh", "sh -c 'echo $$ > mibo.pid; exec \"$0\" --today=2024-05-10' " +
                          shellQuoted(MIBO_BINARY) +
                          "\necho $? > status.txt\n"
                          "timeout --foreground 1 cat > after.txt\necho DONE\n");
  TmuxSession tmux(dir);
  ASSERT_TRUE(tmux.waitForText("$")) << tmux.dump();
  tmux.typeLine("sh run.sh");
  ASSERT_TRUE(tmux.waitForText("[H],[?],[HELP] ヘルプ")) << tmux.dump();
  const pid_t pid = static_cast<pid_t>(std::stol(waitForFile(dir.path() / "mibo.pid")));
  ASSERT_GT(pid, 1);
  // Stopped, the program reads nothing: a line typed now waits in the terminal, and the
  // termination request is the first thing it sees when it goes on.
  ASSERT_EQ(::kill(pid, SIGSTOP), 0);
  std::this_thread::sleep_for(200ms);
  tmux.typeLine("typed-ahead");
  std::this_thread::sleep_for(200ms);
  ASSERT_EQ(::kill(pid, SIGTERM), 0);
  ASSERT_EQ(::kill(pid, SIGCONT), 0);
  ASSERT_TRUE(tmux.waitForText("DONE")) << tmux.dump();
  EXPECT_EQ(waitForFile(dir.path() / "status.txt"), "143\n");
  EXPECT_EQ(readFile(dir.path() / "after.txt"), "");
}

}  // namespace
}  // namespace mibo

namespace mibo {
namespace {

struct CodesetCase {
  std::string luit;    // the encoding luit translates from, as a terminal in it would read
  std::string locale;  // the program's locale (not installed here: its name says it)
};

TEST(TerminalInTmux, EucJpAndShiftJisTerminalsGetTheScreenInTheirCodeset) {
  MIBO_REQUIRE_PROGRAM("tmux", "tmux");
  MIBO_REQUIRE_PROGRAM("luit", "x11-utils");
  test::TempDir dir;
  dir.write("mibo.cfg", kConfig);
  TmuxSession tmux(dir);
  ASSERT_TRUE(tmux.waitForText("$")) << tmux.dump();
  const CodesetCase cases[] = {{"EUC-JP", "ja_JP.eucJP"}, {"SJIS", "ja_JP.SJIS"}};
  int n = 0;
  for (const CodesetCase& c : cases) {
    SCOPED_TRACE(c.luit);
    ++n;
    // luit shows the program's output, read in that codeset, in this UTF-8 pane.
    tmux.typeLine("clear; luit -encoding " + c.luit + " -- env LC_ALL= LC_CTYPE= LANG=" + c.locale +
                  " " + shellQuoted(MIBO_BINARY) + " --today=2024-05-10; echo END-" +
                  std::to_string(n) + "-$?");
    ASSERT_TRUE(tmux.waitForText("[H],[?],[HELP] ヘルプ")) << tmux.dump();
    const auto shown = settledScreen(tmux);
    ASSERT_GE(shown.size(), 25U) << tmux.dump();
    EXPECT_EQ(columnOf(shown[0], " MIBO! Ver.1.02c "), 6) << tmux.dump();
    EXPECT_EQ(columnOf(shown[1], "|        通話料金基本データ"), 1) << tmux.dump();
    EXPECT_EQ(columnOf(shown[3], "| 合計"), 1) << tmux.dump();
    EXPECT_EQ(columnOf(shown[3], "0 円 ||"), 35) << tmux.dump();
    EXPECT_EQ(columnOf(shown[24], "[H],[?],[HELP] ヘルプ"), 56) << tmux.dump();
    // The graphics in ASCII: the frame's edges (⢸ ⡇), the divider (⠶) meeting the frame
    // (⢾), the graph's base line (⣀).
    EXPECT_EQ(columnOf(shown[10], "|" + std::string(38, '-') + ":|"), 1) << tmux.dump();
    EXPECT_EQ(columnOf(shown[23], "||0" + std::string(37, '_') + "|"), 40) << tmux.dump();
    EXPECT_EQ(tmux.dump().find("⡇"), std::string::npos) << tmux.dump();
    tmux.press("q");
    EXPECT_TRUE(tmux.waitForText("END-" + std::to_string(n) + "-0")) << tmux.dump();
  }
}

struct RefusedCase {
  std::string locale;
  bool shown;  // the screen comes up (in UTF-8)
};

TEST(TerminalInTmux, AnyOtherCodesetIsRefusedBeforeTheScreenIsTaken) {
  MIBO_REQUIRE_PROGRAM("tmux", "tmux");
  test::TempDir dir;
  dir.write("mibo.cfg", kConfig);
  TmuxSession tmux(dir);
  ASSERT_TRUE(tmux.waitForText("$")) << tmux.dump();
  tmux.typeLine("stty -a > before.txt");
  const std::string before = waitForFile(dir.path() / "before.txt");
  const RefusedCase cases[] = {
      {"xx_YY.ISO-8859-1", false},
      {"xx_YY.KOI8-R", false},
      {"C", true},  // the C locale counts as UTF-8
      {"POSIX", true},
  };
  int n = 0;
  for (const RefusedCase& c : cases) {
    SCOPED_TRACE(c.locale);
    ++n;
    const std::string after = "after-" + std::to_string(n) + ".txt";
    tmux.typeLine("clear; env LC_ALL= LC_CTYPE= LANG=" + c.locale + " " + shellQuoted(MIBO_BINARY) +
                  " --today=2024-05-10; echo END-" + std::to_string(n) + "-$?; stty -a > " + after);
    if (c.shown) {
      ASSERT_TRUE(tmux.waitForText("[H],[?],[HELP] ヘルプ")) << tmux.dump();
      EXPECT_EQ(columnOf(tmux.row(4), "⡇ 合計"), 1) << tmux.dump();
      tmux.press("q");
      EXPECT_TRUE(tmux.waitForText("END-" + std::to_string(n) + "-0")) << tmux.dump();
    } else {
      EXPECT_TRUE(tmux.waitForText("END-" + std::to_string(n) + "-1")) << tmux.dump();
      const std::string codeset = c.locale.substr(c.locale.find('.') + 1);
      EXPECT_TRUE(tmux.waitForText("mibo: the terminal's codeset " + codeset)) << tmux.dump();
      EXPECT_TRUE(tmux.waitForText("LANG=C.UTF-8")) << tmux.dump();
      // Said on the shell's own screen, which the program never took.
      EXPECT_EQ(tmux.row(1).rfind("mibo: the terminal's codeset " + codeset, 0), 0U) << tmux.dump();
      EXPECT_FALSE(tmux.waitForText("MIBO! Ver", 100ms)) << tmux.dump();
    }
    EXPECT_EQ(waitForFile(dir.path() / after), before);
  }
}

}  // namespace
}  // namespace mibo
