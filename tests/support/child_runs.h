// Helpers for running the real mibo binary against bad input and faults: a child
// process with a deadline, checks of the --screen dump, snapshots of the files a run must
// not touch, and a private tmux server for the runs that need a terminal.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "support/test_support.h"

namespace mibo::hostile {

using namespace std::chrono_literals;

// How a child run ended and what it printed.
struct ChildResult {
  bool timedOut = false;
  bool exited = false;  // ended by exit(); exitStatus holds the status
  int exitStatus = -1;
  int termSignal = 0;  // the signal that ended it, 0 when none did
  std::string out;
  std::string err;
};

// Reads a whole file as bytes; empty when it is missing.
inline std::string readBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// Writes bytes to a file, creating its directories.
inline void writeBytes(const std::filesystem::path& path, const std::string& bytes) {
  if (path.has_parent_path()) std::filesystem::create_directories(path.parent_path());
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// Runs a program in a directory with exactly the environment given, standard input from
// /dev/null and both outputs caught; killed when it outlives the deadline. A file-size
// limit, when given, applies to the child alone.
inline ChildResult runChild(const std::vector<std::string>& argv, const std::filesystem::path& cwd,
                            const std::vector<std::string>& env,
                            std::chrono::milliseconds timeout = 20s,
                            std::optional<rlim_t> fileSizeLimit = std::nullopt) {
  ChildResult result;
  char outName[] = "/tmp/mibo-hostile-out-XXXXXX";
  char errName[] = "/tmp/mibo-hostile-err-XXXXXX";
  const int outFd = ::mkstemp(outName);
  const int errFd = ::mkstemp(errName);
  if (outFd < 0 || errFd < 0) return result;
  // Everything the child needs is built before the fork.
  std::vector<char*> args;
  for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  std::vector<char*> envp;
  for (const auto& e : env) envp.push_back(const_cast<char*>(e.c_str()));
  envp.push_back(nullptr);
  const std::string dir = cwd.string();

  const pid_t pid = ::fork();
  if (pid == 0) {
    const int in = ::open("/dev/null", O_RDONLY);
    if (in < 0 || ::dup2(in, 0) < 0 || ::dup2(outFd, 1) < 0 || ::dup2(errFd, 2) < 0) ::_exit(126);
    if (::chdir(dir.c_str()) != 0) ::_exit(126);
    if (fileSizeLimit) {
      struct rlimit limit {};
      limit.rlim_cur = *fileSizeLimit;
      limit.rlim_max = *fileSizeLimit;
      if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) ::_exit(126);
    }
    ::execve(args[0], args.data(), envp.data());
    ::_exit(127);
  }
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  int status = 0;
  while (true) {
    const pid_t done = ::waitpid(pid, &status, WNOHANG);
    if (done == pid) break;
    if (done < 0) {
      status = 0;
      break;
    }
    if (std::chrono::steady_clock::now() > deadline) {
      result.timedOut = true;
      ::kill(pid, SIGKILL);
      ::waitpid(pid, &status, 0);
      break;
    }
    std::this_thread::sleep_for(5ms);
  }
  if (!result.timedOut) {
    if (WIFEXITED(status)) {
      result.exited = true;
      result.exitStatus = WEXITSTATUS(status);
    } else if (WIFSIGNALED(status)) {
      result.termSignal = WTERMSIG(status);
    }
  }
  ::close(outFd);
  ::close(errFd);
  result.out = readBytes(outName);
  result.err = readBytes(errName);
  ::unlink(outName);
  ::unlink(errName);
  return result;
}

// Decodes one UTF-8 character strictly; false for anything malformed.
inline bool nextCodePoint(const std::string& text, std::size_t& i, char32_t& cp) {
  const auto b0 = static_cast<unsigned char>(text[i]);
  int length = 0;
  if (b0 < 0x80) {
    cp = b0;
    length = 1;
  } else if (b0 >= 0xC2 && b0 <= 0xDF) {
    cp = b0 & 0x1FU;
    length = 2;
  } else if (b0 >= 0xE0 && b0 <= 0xEF) {
    cp = b0 & 0x0FU;
    length = 3;
  } else if (b0 >= 0xF0 && b0 <= 0xF4) {
    cp = b0 & 0x07U;
    length = 4;
  } else {
    return false;
  }
  if (i + static_cast<std::size_t>(length) > text.size()) return false;
  for (int k = 1; k < length; ++k) {
    const auto b = static_cast<unsigned char>(text[i + static_cast<std::size_t>(k)]);
    if ((b & 0xC0U) != 0x80U) return false;
    cp = (cp << 6) | (b & 0x3FU);
  }
  // Overlong forms, surrogates and values past the last plane are not characters.
  if ((length == 3 && cp < 0x800) || (length == 4 && (cp < 0x10000 || cp > 0x10FFFF)) ||
      (cp >= 0xD800 && cp <= 0xDFFF)) {
    return false;
  }
  i += static_cast<std::size_t>(length);
  return true;
}

// Columns a character of the dump stands for: the single-byte glyphs of the PC-98 set
// (ASCII, the yen sign of 5C, half-width kana) take one, every double-byte glyph two.
inline int dumpColumns(char32_t cp) {
  if (cp < 0x80 || cp == U'\u00A5' || (cp >= 0xFF61 && cp <= 0xFF9F)) return 1;
  return 2;
}

// What is wrong with a --screen dump, or empty when it is 25 lines of exactly 80
// columns of valid UTF-8 with no control characters.
inline std::string screenDumpProblem(const std::string& dump) {
  int row = 1;
  int columns = 0;
  std::size_t i = 0;
  while (i < dump.size()) {
    if (dump[i] == '\n') {
      if (columns != 80)
        return "row " + std::to_string(row) + " has " + std::to_string(columns) + " columns";
      ++row;
      columns = 0;
      ++i;
      continue;
    }
    if (row > 25) return "more than 25 lines";
    char32_t cp = 0;
    const std::size_t at = i;
    if (!nextCodePoint(dump, i, cp)) {
      return "invalid UTF-8 at byte " + std::to_string(at) + " (row " + std::to_string(row) + ")";
    }
    if (cp < 0x20 || cp == 0x7F || (cp >= 0x80 && cp <= 0x9F)) {
      return "control character " + std::to_string(static_cast<unsigned>(cp)) + " on row " +
             std::to_string(row);
    }
    columns += dumpColumns(cp);
  }
  if (columns != 0) return "the last line has no line end";
  if (row != 26) return std::to_string(row - 1) + " lines instead of 25";
  return {};
}

// The text of width columns from (column, row), both 1-based, of a well-formed dump; a
// double-byte glyph cut by either edge counts as a blank.
inline std::string dumpAt(const std::string& dump, int column, int row, int width) {
  std::istringstream in(dump);
  std::string line;
  for (int r = 1; r <= row; ++r) {
    if (!std::getline(in, line)) return {};
  }
  std::string out;
  int at = 1;
  std::size_t i = 0;
  while (i < line.size() && at < column + width) {
    const std::size_t start = i;
    char32_t cp = 0;
    if (!nextCodePoint(line, i, cp)) return out + "<bad UTF-8>";
    const int w = dumpColumns(cp);
    if (at >= column && at + w <= column + width) {
      out.append(line, start, i - start);
    } else if (at + w > column && at < column + width) {
      for (int k = 0; k < w; ++k) {
        if (at + k >= column && at + k < column + width) out += ' ';
      }
    }
    at += w;
  }
  return out;
}

// Every regular file under a directory with its bytes, by path relative to it; symbolic
// links are recorded by their target.
inline std::map<std::string, std::string> snapshotFiles(const std::filesystem::path& dir) {
  std::map<std::string, std::string> files;
  for (auto it = std::filesystem::recursive_directory_iterator(dir);
       it != std::filesystem::recursive_directory_iterator(); ++it) {
    const auto relative = std::filesystem::relative(it->path(), dir).string();
    if (it->is_symlink()) {
      files[relative] = "-> " + std::filesystem::read_symlink(it->path()).string();
      if (it->is_directory()) it.disable_recursion_pending();
    } else if (it->is_regular_file()) {
      files[relative] = readBytes(it->path());
    } else if (it->is_directory()) {
      files[relative + "/"] = "";
    }
  }
  return files;
}

using test::shellOutput;
using test::shellQuoted;
using test::waitUntil;

// A private tmux server (its own socket and configuration) with one session "t".
class Tmux {
 public:
  // Starts the session in dir with the command, at the size given.
  Tmux(const std::filesystem::path& dir, const std::string& name, const std::string& command,
       int columns = 80, int rows = 25)
      : socket_(test::uniqueName("mibo-" + name)),
        config_((dir / ("tmux-" + name + ".conf")).string()) {
    writeBytes(config_,
               "set -g status off\nset -g history-limit 0\nset -g remain-on-exit on\n"
               "set -g default-terminal screen\n");
    run("new-session -d -s t -x " + std::to_string(columns) + " -y " + std::to_string(rows) +
        " -c " + shellQuoted(dir.string()) + " " + shellQuoted(command));
    socketPath_ = paneValue("socket_path");
  }
  // Ends the server and removes its socket, which tmux may leave behind.
  ~Tmux() {
    run("kill-server");
    if (!socketPath_.empty() && socketPath_.front() == '/' &&
        socketPath_.find(socket_) != std::string::npos) {
      std::error_code ignored;
      std::filesystem::remove(socketPath_, ignored);
    }
  }
  Tmux(const Tmux&) = delete;
  Tmux& operator=(const Tmux&) = delete;

  // Runs a tmux command against this server; returns what it printed.
  std::string run(const std::string& arguments) const {
    return shellOutput("tmux -u -L " + socket_ + " -f " + shellQuoted(config_) + " " + arguments +
                       " 2>&1");
  }
  // Presses keys by tmux's names (q, Escape, C-c, Enter, ...).
  void press(const std::string& keys) const { run("send-keys -t t " + keys); }
  // Types text literally.
  void type(const std::string& text) const { run("send-keys -t t -l " + shellQuoted(text)); }
  // Types a line and presses RETURN.
  void typeLine(const std::string& text) const {
    type(text);
    press("Enter");
  }
  // The pane as shown, one line per row.
  std::string capture() const { return run("capture-pane -p -t t"); }
  // True when the pane shows the text anywhere.
  bool shows(const std::string& text) const { return capture().find(text) != std::string::npos; }
  // Waits until the pane shows a text; false after the timeout.
  bool waitFor(const std::string& text, std::chrono::milliseconds timeout = 15s) const {
    return waitUntil([&] { return shows(text); }, timeout);
  }
  // A format value of the pane (pane_pid, pane_dead, ...).
  std::string paneValue(const std::string& name) const {
    std::string value = run("display-message -p -t t '#{" + name + "}'");
    while (!value.empty() && (value.back() == '\n' || value.back() == '\r')) value.pop_back();
    return value;
  }
  // Starts the command again in the dead (or killed) pane.
  void respawn(const std::filesystem::path& dir, const std::string& command) const {
    run("respawn-pane -k -t t -c " + shellQuoted(dir.string()) + " " + shellQuoted(command));
  }

 private:
  std::string socket_;
  std::string config_;
  std::string socketPath_;
};

}  // namespace mibo::hostile
