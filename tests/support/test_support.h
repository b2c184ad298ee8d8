// Helpers shared by the tests: temporary directories, files in Shift-JIS, fixed clocks.
#pragma once

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/clock.h"
#include "platform/keys.h"
#include "platform/planes.h"

namespace mibo::test {

// A fresh directory under the system's temporary directory, removed on destruction.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::filesystem::path& path() const { return path_; }
  // Writes bytes as they are (give Shift-JIS or ASCII) and returns the full path.
  std::string write(const std::string& name, std::string_view bytes) const;
  // Writes UTF-8 text converted to Shift-JIS, with CR LF line ends for each '\n'.
  std::string writeSjis(const std::string& name, std::string_view utf8) const;
  std::string read(const std::string& name) const;

 private:
  std::filesystem::path path_;
};

// A clock with a fixed date whose time of day advances one second per reading.
class FakeClock : public Clock {
 public:
  explicit FakeClock(CivilDate today, int secondsOfDay = 0)
      : today_(today), seconds_(secondsOfDay) {}
  CivilDate today() override { return today_; }
  std::string timeOfDay() override;
  void sleepMilliseconds(int ms) override { millis_ += ms; }
  CivilDate today_;
  int seconds_;
  long millis_ = 0;
};

// Changes the working directory for the scope (tests run one at a time per process).
class ScopedCwd {
 public:
  explicit ScopedCwd(const std::filesystem::path& dir);
  ~ScopedCwd();

 private:
  std::filesystem::path old_;
};

// The keys of a key script as --keys reads it; a script that does not parse throws.
std::vector<KeyCode> scriptKeys(const std::string& script);

// The text of width cells from (column, row), 1-based, converted to UTF-8 as shown
// (0x5C as a backslash is kept as '\\' here; control bytes as '?').
std::string textAt(const Screen& screen, int column, int row, int width);
// A whole row of 80 columns, as textAt.
std::string rowText(const Screen& screen, int row);
// Shift-JIS byte count of a UTF-8 text (its width in columns).
int columnsOf(std::string_view utf8);

// Sets an environment variable for the scope (nullptr: unsets it), restoring the old
// value after.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const char* value);
  ~ScopedEnv();
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

 private:
  std::string name_;
  std::string old_;
  bool had_ = false;
};

// Output of a shell command, and its exit status when asked (-1 when it did not exit).
std::string shellOutput(const std::string& command, int* status = nullptr);
// A name no other call in any process gets: the prefix, the process id and a count. A tmux
// socket needs one, since a killed server may still answer on its old name.
std::string uniqueName(const std::string& prefix);
// Single-quotes a word for the shell.
std::string shellQuoted(const std::string& word);
// True when a program is on the PATH.
bool haveProgram(const std::string& name);
// True where a test must not pass by skipping (CI sets CI): a missing tool fails there.
bool mustNotSkip();
// The message for a missing tool or library and the Debian package that provides it.
std::string missingMessage(const std::string& what, const std::string& package);
// Polls a condition until it holds or the time is up.
bool waitUntil(const std::function<bool()>& condition,
               std::chrono::milliseconds timeout = std::chrono::seconds(15));

}  // namespace mibo::test

// Skips the calling test because something is missing, or fails it where skipping is not
// allowed. For a library left out at build time as well as a program missing at run time.
#define MIBO_MISSING(what, package)                                \
  do {                                                             \
    if (::mibo::test::mustNotSkip()) {                             \
      FAIL() << ::mibo::test::missingMessage(what, package);       \
    } else {                                                       \
      GTEST_SKIP() << ::mibo::test::missingMessage(what, package); \
    }                                                              \
  } while (false)

// Skips (or fails, see MIBO_MISSING) unless a program is on the PATH.
#define MIBO_REQUIRE_PROGRAM(program, package)                               \
  do {                                                                       \
    if (!::mibo::test::haveProgram(program)) MIBO_MISSING(program, package); \
  } while (false)
