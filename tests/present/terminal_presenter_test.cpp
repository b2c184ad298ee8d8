// The terminal presenter when there is no terminal to take.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

#include "present/presenter.h"

namespace mibo {
namespace {

// Points standard input and output at /dev/null for the scope.
class NoTerminal {
 public:
  NoTerminal() {
    std::fflush(stdout);
    savedIn_ = ::dup(STDIN_FILENO);
    savedOut_ = ::dup(STDOUT_FILENO);
    const int null = ::open("/dev/null", O_RDWR);
    ::dup2(null, STDIN_FILENO);
    ::dup2(null, STDOUT_FILENO);
    ::close(null);
  }
  ~NoTerminal() {
    ::dup2(savedIn_, STDIN_FILENO);
    ::dup2(savedOut_, STDOUT_FILENO);
    ::close(savedIn_);
    ::close(savedOut_);
  }
  NoTerminal(const NoTerminal&) = delete;
  NoTerminal& operator=(const NoTerminal&) = delete;

 private:
  int savedIn_ = -1;
  int savedOut_ = -1;
};

TEST(TerminalPresenter, RefusesToStartWithoutATerminal) {
  Screen screen;
  DosConsole console;
  auto presenter = makeTerminalPresenter(screen, console);
  ASSERT_NE(presenter, nullptr);
  std::string error;
  bool started = true;
  {
    NoTerminal redirect;
    started = presenter->start(error);
  }
  EXPECT_FALSE(started);
  EXPECT_NE(error.find("terminal"), std::string::npos) << error;
  EXPECT_FALSE(console.held());
  EXPECT_THROW(presenter->readKey(), InputEnded);
  presenter->stop();  // harmless when never started
  presenter->stop();
}

}  // namespace
}  // namespace mibo
