// Shared test helpers.
#include "support/test_support.h"

#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <random>
#include <sstream>
#include <stdexcept>
#include <thread>

#include "platform/sjis.h"

namespace mibo::test {

std::vector<KeyCode> scriptKeys(const std::string& script) {
  std::vector<KeyCode> keys;
  std::string error;
  // The parser's own error text becomes the exception's message, so a mistyped script names its
  // fault in the test output.
  if (!parseKeyScript(script, keys, error)) throw std::invalid_argument(error);
  return keys;
}

TempDir::TempDir() {
  std::random_device rd;
  for (int attempt = 0; attempt < 100; ++attempt) {
    auto candidate = std::filesystem::temp_directory_path() /
                     ("mibo-test-" + std::to_string(::getpid()) + "-" + std::to_string(rd()));
    // create_directory returns false when the name is already taken, so the loop draws another
    // random number. Other failures, such as a missing parent, throw at once.
    if (std::filesystem::create_directory(candidate)) {
      path_ = candidate;
      return;
    }
  }
  throw std::runtime_error("cannot create a temporary directory");
}

TempDir::~TempDir() {
  std::error_code ec;
  // A test may have taken away the owner's rights to the directory, and removal needs them back
  // first. Only the top directory is restored. The error_code overloads keep this destructor from
  // throwing.
  std::filesystem::permissions(path_, std::filesystem::perms::owner_all,
                               std::filesystem::perm_options::add, ec);
  std::filesystem::remove_all(path_, ec);
}

std::string TempDir::write(const std::string& name, std::string_view bytes) const {
  const auto full = path_ / name;
  // The name may hold subdirectories, as in "logs/a.txt"; they are made here.
  std::filesystem::create_directories(full.parent_path());
  std::ofstream out(full, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  return full.string();
}

std::string TempDir::writeSjis(const std::string& name, std::string_view utf8) const {
  std::string withCrLf;
  for (char c : utf8) {
    // Works on UTF-8 bytes before the conversion, as '\n' is never part of a longer UTF-8
    // sequence. Text that already has CR LF would end up with CR CR LF.
    if (c == '\n') withCrLf += '\r';
    withCrLf += c;
  }
  return write(name, sjis(withCrLf));
}

std::string TempDir::read(const std::string& name) const {
  // A file that cannot be opened reads as an empty string, the same as an empty file.
  std::ifstream in(path_ / name, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

std::string FakeClock::timeOfDay() {
  // Wraps at midnight: 86399 gives 23:59:59 and the next reading 00:00:00. 3661 gives 01:01:01.
  // sleepMilliseconds does not move this time.
  const int s = seconds_ % 86400;
  ++seconds_;
  char text[16];
  std::snprintf(text, sizeof text, "%02d:%02d:%02d", s / 3600, s / 60 % 60, s % 60);
  return text;
}

ScopedCwd::ScopedCwd(const std::filesystem::path& dir) : old_(std::filesystem::current_path()) {
  std::filesystem::current_path(dir);
}

ScopedCwd::~ScopedCwd() {
  std::error_code ec;
  std::filesystem::current_path(old_, ec);
}

std::string textAt(const Screen& screen, int column, int row, int width) {
  std::string bytes;
  // Cells beyond the last column are left out, so the result can be shorter than width.
  for (int c = column; c < column + width && c <= kTextColumns; ++c) {
    const auto b = screen.text.at(c, row).byte;
    // Replaced before the conversion; the trail bytes of double-byte characters start at 0x40 and
    // skip 0x7F, so none is hit.
    bytes.push_back(b < 0x20 || b == 0x7F ? '?' : static_cast<char>(b));
  }
  return sjisToUtf8(bytes);
}

std::string rowText(const Screen& screen, int row) {
  return textAt(screen, 1, row, kTextColumns);
}

int columnsOf(std::string_view utf8) {
  return static_cast<int>(sjis(utf8).size());
}

ScopedEnv::ScopedEnv(const char* name, const char* value) : name_(name) {
  if (const char* old = std::getenv(name)) {
    // Copied, because a later setenv may invalidate the pointer from getenv. had_ tells a variable
    // that was empty from one that was unset.
    old_ = old;
    had_ = true;
  }
  if (value != nullptr) {
    ::setenv(name, value, 1);
  } else {
    ::unsetenv(name);
  }
}

ScopedEnv::~ScopedEnv() {
  if (had_) {
    ::setenv(name_.c_str(), old_.c_str(), 1);
  } else {
    ::unsetenv(name_.c_str());
  }
}

std::string shellOutput(const std::string& command, int* status) {
  std::string output;
  if (status != nullptr) *status = -1;
  FILE* pipe = ::popen(command.c_str(), "r");
  if (pipe == nullptr) return output;
  char buffer[65536];
  std::size_t n = 0;
  while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) output.append(buffer, n);
  // Runs after the output is read to its end, so the command cannot block on a full pipe. A shell
  // ended by a signal leaves the status at -1.
  const int raw = ::pclose(pipe);
  if (status != nullptr && raw != -1 && WIFEXITED(raw)) *status = WEXITSTATUS(raw);
  return output;
}

std::string uniqueName(const std::string& prefix) {
  static std::atomic<unsigned> count{0};
  return prefix + "-" + std::to_string(::getpid()) + "-" + std::to_string(++count);
}

std::string shellQuoted(const std::string& word) {
  std::string out = "'";
  for (char c : word) {
    if (c == '\'') {
      // Closes the quotes, adds an escaped quote and opens them again: it's becomes 'it'\''s'.
      out += "'\\''";
    } else {
      out += c;
    }
  }
  return out + "'";
}

bool haveProgram(const std::string& name) {
  return std::system(("command -v " + shellQuoted(name) + " >/dev/null 2>&1").c_str()) == 0;
}

bool mustNotSkip() {
  const char* ci = std::getenv("CI");
  if (ci == nullptr) return false;
  const std::string value = ci;
  // An empty CI, "0" and "false" count as not set; the comparison is case-sensitive, so "False"
  // counts as set.
  return !value.empty() && value != "0" && value != "false";
}

std::string missingMessage(const std::string& what, const std::string& package) {
  return what + " is missing (Debian package " + package +
         ", installed by scripts/bootstrap.sh --test)" +
         (mustNotSkip() ? "; CI is set, so the test fails instead of skipping" : "");
}

bool waitUntil(const std::function<bool()>& condition, std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  while (std::chrono::steady_clock::now() < deadline) {
    if (condition()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  // One last check catches a condition that came true during the final sleep, and gives a zero
  // timeout its single check.
  return condition();
}

}  // namespace mibo::test
