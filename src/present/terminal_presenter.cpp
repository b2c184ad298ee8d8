// The full-screen terminal presenter: takes the terminal (raw mode with the terminal's
// own signal characters kept, alternate screen), draws the planes through terminfo
// whenever the program waits, reads keys, and gives the terminal back exactly as it was
// on every way out, signals included.
#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

// ncurses' terminfo layer; its macros must not leak into the rest of the file.
#include <term.h>
#undef lines
#undef columns
#undef clear_screen

#include "platform/dos_console.h"
#include "present/ending_signals.h"
#include "present/presenter.h"
#include "present/terminal_codeset.h"
#include "present/terminal_keys.h"
#include "present/terminal_render.h"
#include "present/terminfo_padding.h"

namespace mibo {

namespace {

// What the signal handlers may touch: a pipe to wake the key loop, the signal that ends
// the program, and the bytes and modes that give the terminal back when a second ending
// signal leaves no time for more.
struct SignalBridge {
  volatile std::sig_atomic_t wakeFd = -1;
  volatile std::sig_atomic_t endingSignal = 0;
  char restore[512] = {};
  std::size_t restoreLength = 0;
  struct termios savedModes {};
  bool haveSavedModes = false;
};
SignalBridge signalBridge;

// Forwards a signal to the key loop. A second ending signal gives the terminal back at
// once and ends the program by that signal.
extern "C" void onPresenterSignal(int signal) {
  const int savedErrno = errno;
  char event = 'T';
  if (signal == SIGWINCH) event = 'W';
  if (signal == SIGTSTP) event = 'Z';
  if (signal == SIGCONT) event = 'C';
  if (event == 'T') {
    if (signalBridge.endingSignal != 0) {
      if (signalBridge.restoreLength > 0) {
        [[maybe_unused]] const ssize_t n =
            ::write(STDOUT_FILENO, signalBridge.restore, signalBridge.restoreLength);
      }
      if (signalBridge.haveSavedModes) {
        ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &signalBridge.savedModes);
      }
      raiseWithDefaultAction(signal);
      ::_exit(128 + signal);
    }
    signalBridge.endingSignal = signal;
  }
  if (signalBridge.wakeFd >= 0) {
    [[maybe_unused]] const ssize_t n = ::write(signalBridge.wakeFd, &event, 1);
  }
  errno = savedErrno;
}

// A terminfo string capability as written in the entry, null when there is none.
const char* rawCapability(const char* name) {
  const char* value = tigetstr(name);
  if (value == nullptr || value == reinterpret_cast<char*>(-1)) return nullptr;
  return value;
}

// The line speed in bits a second.
long baudOf(speed_t speed) {
  struct Speed {
    speed_t code;
    long baud;
  };
  static constexpr Speed kSpeeds[] = {
      {B50, 50},       {B75, 75},         {B110, 110},       {B134, 134},     {B150, 150},
      {B200, 200},     {B300, 300},       {B600, 600},       {B1200, 1200},   {B1800, 1800},
      {B2400, 2400},   {B4800, 4800},     {B9600, 9600},     {B19200, 19200}, {B38400, 38400},
      {B57600, 57600}, {B115200, 115200}, {B230400, 230400},
  };
  for (const Speed& s : kSpeeds) {
    if (s.code == speed) return s.baud;
  }
  return 0;
}

// Writes all bytes to a descriptor; false when the terminal is gone.
bool writeAll(int fd, const std::string& bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<std::size_t>(n);
  }
  return true;
}

// The terminal's control strings from its terminfo entry.
class TerminfoCodes : public TerminalCodes {
 public:
  // Reads the capabilities of the entry set up by setupterm, to be sent with the
  // padding rules of that entry on this line; rows is the terminal's height, for the
  // padding of clearing it.
  void load(int rows, const PaddingRules& padding) {
    padding_ = padding;
    cup_ = rawCapability("cup");
    setaf_ = rawCapability("setaf");
    setab_ = rawCapability("setab");
    sgr0_ = capability("sgr0");
    blink_ = capability("blink");
    rev_ = capability("rev");
    clear_ = capability("clear", rows);
    // Without clear, going home and clearing to the end of the screen does the same.
    if (clear_.empty() && cup_ != nullptr && rawCapability("ed") != nullptr) {
      clear_ = moveTo(0, 0) + capability("ed", rows);
    }
  }
  // The overrides hand out the loaded strings, parameters filled in.
  std::string moveTo(int row, int column) const override { return expand(cup_, row, column); }
  std::string resetAttributes() const override { return sgr0_; }
  std::string blink() const override { return blink_; }
  std::string reverse() const override { return rev_; }
  std::string foreground(int index) const override { return expand(setaf_, index); }
  std::string background(int index) const override { return expand(setab_, index); }
  std::string clearScreen() const override { return clear_; }

  // Whether the terminal can address the cursor, and set colours.
  bool canMove() const { return cup_ != nullptr; }
  bool hasColours() const { return setaf_ != nullptr && setab_ != nullptr; }

  // A capability without parameters, ready to send; empty when the terminal has none.
  std::string capability(const char* name, int linesAffected = 1) const {
    return sendable(rawCapability(name), linesAffected);
  }

 private:
  // A capability's bytes as the terminal must get them: its padding as pad characters
  // where the terminal needs them, else taken out, never sent as written.
  std::string sendable(const char* value, int linesAffected = 1) const {
    if (value == nullptr) return {};
    return withPadding(value, linesAffected, padding_);
  }
  // A parameterised capability with its arguments filled in, ready to send.
  std::string expand(const char* cap, int a, int b = 0) const {
    if (cap == nullptr) return {};
    return sendable(tiparm(cap, a, b));
  }

  PaddingRules padding_;
  // The entry's own strings stay valid while its terminfo entry is loaded.
  const char* cup_ = nullptr;
  const char* setaf_ = nullptr;
  const char* setab_ = nullptr;
  std::string sgr0_, blink_, rev_, clear_;
};

// The colours a terminal can take: 24-bit where it says so, else its colour count.
ColourDepth detectColourDepth(const TerminfoCodes& codes) {
  if (!codes.hasColours()) return ColourDepth::None;
  const char* colorTerm = std::getenv("COLORTERM");
  const bool trueColour = colorTerm != nullptr && (std::strcmp(colorTerm, "truecolor") == 0 ||
                                                   std::strcmp(colorTerm, "24bit") == 0);
  if (trueColour || tigetflag("RGB") > 0) return ColourDepth::Direct;
  const int colours = tigetnum("colors");
  if (colours >= 256) return ColourDepth::Indexed256;
  if (colours >= 8) return ColourDepth::Eight;
  return ColourDepth::None;
}

// The request for a larger terminal, each sentence on lines of at most width columns
// (words longer than that are cut).
std::vector<std::string> tooSmallMessage(int columns, int rows, std::size_t width) {
  const std::string sentences[] = {
      "mibo needs a terminal of " + std::to_string(kTextColumns) + "x" + std::to_string(kTextRows) +
          ";",
      "this one is " + std::to_string(columns) + "x" + std::to_string(rows) + ".",
      "Please make it larger.",
      "Q or ESC ends mibo.",
  };
  std::vector<std::string> lines;
  if (width == 0) return lines;
  for (const std::string& sentence : sentences) {
    std::istringstream words(sentence);
    std::string line;
    for (std::string word; words >> word;) {
      word = word.substr(0, width);
      if (!line.empty() && line.size() + 1 + word.size() > width) {
        lines.push_back(line);
        line.clear();
      }
      line += (line.empty() ? "" : " ") + word;
    }
    if (!line.empty()) lines.push_back(line);
  }
  return lines;
}

class TerminalPresenter : public Presenter {
 public:
  // Shows this screen; holds this console's messages while it owns the terminal.
  TerminalPresenter(const Screen& screen, DosConsole& console)
      : screen_(screen), console_(console) {}
  // Gives the terminal back if the program did not.
  ~TerminalPresenter() override { stop(); }

  // Takes the terminal: checks it, loads its capabilities, raw mode, alternate screen.
  bool start(std::string& error) override {
    if (started_) return true;
    if (::isatty(STDIN_FILENO) == 0 || ::isatty(STDOUT_FILENO) == 0) {
      error = "mibo needs a terminal (or --keys=SCRIPT, or --window)";
      return false;
    }
    if (signalBridge.wakeFd >= 0) {
      error = "the terminal is already taken";
      return false;
    }
    // Checked before the screen is taken, so a refusal leaves the terminal untouched.
    if (!chooseCodeset(error)) return false;
    int setupError = 0;
    if (setupterm(nullptr, STDOUT_FILENO, &setupError) != 0) {
      const char* term = std::getenv("TERM");
      error = std::string("unknown terminal type: ") + (term != nullptr ? term : "(TERM not set)");
      return false;
    }
    terminal_ = cur_term;
    keys_ = TerminalKeyDecoder(codeset_, keyCapabilitiesOfLoadedEntry());
    int columns = 0;
    int rows = 0;
    querySize(columns, rows);
    if (::tcgetattr(STDIN_FILENO, &savedModes_) != 0) {
      error = std::string("cannot read the terminal modes: ") + std::strerror(errno);
      releaseTerminfo();
      return false;
    }
    struct termios line = savedModes_;
    ::tcgetattr(STDOUT_FILENO, &line);
    codes_.load(std::max(rows, 1),
                terminfoPaddingRules(tigetflag("xon") > 0, tigetnum("pb"), tigetflag("npc") > 0,
                                     rawCapability("pad"), baudOf(::cfgetospeed(&line))));
    if (!codes_.canMove()) {
      error = "this terminal cannot show a full screen (no cursor addressing)";
      releaseTerminfo();
      return false;
    }
    if (::pipe2(wakePipe_, O_NONBLOCK | O_CLOEXEC) != 0) {
      error = std::string("cannot create a pipe: ") + std::strerror(errno);
      releaseTerminfo();
      return false;
    }
    escDelayMs_ = escDelayFromEnvironment(std::getenv("ESCDELAY"));
    writer_ = FrameWriter(detectColourDepth(codes_), encoder_.get());
    showCursor_ = codes_.capability("cnorm");
    hideCursor_ = codes_.capability("civis");
    enterSequence_ = codes_.capability("smcup") + codes_.capability("smkx") +
                     codes_.capability("rmam") + hideCursor_;
    leaveAtOnce_ = leaveSequence(rows);
    std::fflush(stdout);
    console_.hold();
    installSignals();
    started_ = true;
    enterTerminal();
    draw();
    return true;
  }

  // Gives the terminal back and lets the held console messages out.
  void stop() override {
    if (!started_) return;
    started_ = false;
    leaveTerminal();
    // A signal that came after the last key still ends the program.
    if (endingSignal_ == 0) endingSignal_ = signalBridge.endingSignal;
    restoreSignals();
    ::close(wakePipe_[0]);
    ::close(wakePipe_[1]);
    wakePipe_[0] = wakePipe_[1] = -1;
    releaseTerminfo();
    console_.release();
  }

  // Shows the planes, then waits for a key; an ending signal or a hang-up ends the
  // input, and so do Q and ESC while the terminal is too small to show the screen.
  KeyCode readKey() override {
    if (!started_ || ended_) throw InputEnded{};
    drainEvents();
    draw();
    for (;;) {
      while (!pending_.empty()) {
        KeyDecodeResult result = keys_.decode(pending_, false);
        if (result.status == KeyDecode::NeedMore) {
          if (waitForInput(followUpWaitMilliseconds(pending_, escDelayMs_))) continue;
          result = keys_.decode(pending_, true);
        }
        pending_.erase(0, result.consumed > 0 ? result.consumed : 1);
        if (result.status != KeyDecode::Key) continue;
        if (!tooSmall_) return result.key;
        // Nothing beneath the request can be seen, so no key but these acts on it.
        if (result.key == key::Esc || scanOf(result.key) == scan::Q) endInput();
      }
      waitForInput(-1);
    }
  }

  // Shows the planes during a pause.
  void present() override {
    if (!started_ || ended_) return;
    drainEvents();
    draw();
  }

  int endingSignal() const override { return endingSignal_; }

 private:
  // The terminal's codeset: UTF-8 as it is, EUC-JP and Shift_JIS through an encoder;
  // false with a message for any other, which cannot show the screen's texts.
  bool chooseCodeset(std::string& error) {
    const std::string codeset = userCodeset();
    const CodesetFamily family = codesetFamily(codeset);
    codeset_ = family;
    if (family == CodesetFamily::Other) {
      error = "the terminal's codeset " + codeset +
              " cannot show the Japanese screen; use a terminal and locale in UTF-8 (for "
              "instance LANG=C.UTF-8), EUC-JP or Shift_JIS";
      return false;
    }
    encoder_.reset();
    if (family == CodesetFamily::Utf8) return true;
    encoder_ = std::make_unique<GlyphEncoder>(codeset, family);
    if (!encoder_->usable()) {
      error = "no converter to the terminal's codeset (" + codeset + ") is installed";
      encoder_.reset();
      return false;
    }
    return true;
  }

  // Raw mode and the full-screen sequences; the next frame is drawn in full. The
  // terminal's interrupt, quit and suspend characters keep sending their signals, and
  // the tty does not cut the output they interrupt.
  void enterTerminal() {
    struct termios raw = savedModes_;
    raw.c_iflag &= ~static_cast<tcflag_t>(BRKINT | ICRNL | INLCR | IGNCR | INPCK | ISTRIP | IXON);
    raw.c_lflag &= ~static_cast<tcflag_t>(ECHO | ICANON | IEXTEN);
    raw.c_lflag |= static_cast<tcflag_t>(ISIG | NOFLSH);
    raw.c_cc[VMIN] = 1;
    raw.c_cc[VTIME] = 0;
    ::tcsetattr(STDIN_FILENO, TCSADRAIN, &raw);
    output(enterSequence_);
    cursorShown_ = false;
    writer_.invalidate();
    lastColumns_ = lastRows_ = -1;
  }

  // What gives the terminal back its modes and screen. A terminal without an alternate
  // screen keeps the program's; the shell then goes on from its last line, cleared.
  std::string leaveSequence(int rows) const {
    std::string out = codes_.capability("sgr0") + codes_.capability("smam") +
                      codes_.capability("rmkx") + showCursor_;
    const std::string mainScreen = codes_.capability("rmcup");
    if (mainScreen.empty()) {
      out += codes_.moveTo(std::max(rows, 1) - 1, 0) + codes_.capability("el");
    }
    return out + mainScreen;
  }

  // The terminal as it was before start; what was typed but not read is dropped, so it
  // does not reach the shell.
  void leaveTerminal() {
    int columns = 0;
    int rows = 0;
    querySize(columns, rows);
    output(leaveSequence(rows));
    ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &savedModes_);
    pending_.clear();
  }

  // Writes to the terminal; once it is gone, nothing more is tried.
  void output(const std::string& bytes) {
    if (gone_ || bytes.empty()) return;
    if (!writeAll(STDOUT_FILENO, bytes)) gone_ = true;
  }

  // Catches the signals that end, resize, stop or continue the program.
  void installSignals() {
    const std::size_t length = std::min(leaveAtOnce_.size(), sizeof signalBridge.restore);
    std::memcpy(signalBridge.restore, leaveAtOnce_.data(), length);
    signalBridge.restoreLength = length;
    signalBridge.savedModes = savedModes_;
    signalBridge.haveSavedModes = true;
    signalBridge.endingSignal = 0;
    signalBridge.wakeFd = wakePipe_[1];
    struct sigaction action {};
    action.sa_handler = onPresenterSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;  // file reads elsewhere must not fail on a resize
    oldActions_.clear();
    for (int signal : handledSignals()) {
      struct sigaction old {};
      ::sigaction(signal, &action, &old);
      oldActions_.push_back(old);
    }
  }

  // Puts the signal dispositions back as they were.
  void restoreSignals() {
    const std::vector<int> signals = handledSignals();
    for (std::size_t i = 0; i < signals.size() && i < oldActions_.size(); ++i) {
      ::sigaction(signals[i], &oldActions_[i], nullptr);
    }
    oldActions_.clear();
    signalBridge.wakeFd = -1;
    signalBridge.haveSavedModes = false;
    signalBridge.restoreLength = 0;
    signalBridge.endingSignal = 0;
  }

  // Every signal the presenter handles while it owns the terminal.
  static std::vector<int> handledSignals() {
    std::vector<int> signals(std::begin(kEndingSignals), std::end(kEndingSignals));
    signals.push_back(SIGWINCH);
    signals.push_back(SIGTSTP);
    signals.push_back(SIGCONT);
    return signals;
  }

  // Frees the terminfo entry loaded by start.
  void releaseTerminfo() {
    if (terminal_ != nullptr) {
      del_curterm(terminal_);
      terminal_ = nullptr;
    }
  }

  // Ends the input for good: the program then shuts down as after Q.
  [[noreturn]] void endInput() {
    ended_ = true;
    endingSignal_ = signalBridge.endingSignal;
    throw InputEnded{};
  }

  // Handles what the signal handlers reported, without waiting.
  void drainEvents() {
    char events[64];
    for (;;) {
      const ssize_t n = ::read(wakePipe_[0], events, sizeof events);
      if (n <= 0) break;
      for (ssize_t i = 0; i < n; ++i) handleEvent(events[i]);
    }
    if (signalBridge.endingSignal != 0) endInput();
  }

  // One reported signal.
  void handleEvent(char event) {
    if (event == 'Z') {
      suspend();
    } else if (event == 'C') {
      // After our own stop the screen is back already; after a stop from outside the
      // shell may have used the terminal meanwhile.
      if (resumed_) {
        resumed_ = false;
        return;
      }
      enterTerminal();
      draw();
    } else if (event == 'W') {
      draw();
    }
  }

  // Stops the program as the terminal's suspend character asked, giving the terminal
  // back meanwhile; once continued, the whole screen is drawn again.
  void suspend() {
    leaveTerminal();
    struct sigaction defaults {};
    defaults.sa_handler = SIG_DFL;
    sigemptyset(&defaults.sa_mask);
    struct sigaction mine {};
    ::sigaction(SIGTSTP, &defaults, &mine);
    ::raise(SIGTSTP);
    ::sigaction(SIGTSTP, &mine, nullptr);
    resumed_ = true;
    enterTerminal();
    draw();
  }

  // Waits up to timeoutMs (-1: for ever) for key bytes; true when some arrived.
  bool waitForInput(int timeoutMs) {
    using Clock = std::chrono::steady_clock;
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs < 0 ? 0 : timeoutMs);
    for (;;) {
      int remaining = -1;
      if (timeoutMs >= 0) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        remaining = left.count() > 0 ? static_cast<int>(left.count()) : 0;
      }
      struct pollfd fds[2] = {{STDIN_FILENO, POLLIN, 0}, {wakePipe_[0], POLLIN, 0}};
      const int rc = ::poll(fds, 2, remaining);
      if (rc < 0) {
        if (errno == EINTR) continue;
        endInput();
      }
      if (rc == 0) return false;
      if ((fds[1].revents & POLLIN) != 0) drainEvents();
      if ((fds[0].revents & (POLLIN | POLLHUP | POLLERR)) != 0) {
        char bytes[256];
        const ssize_t n = ::read(STDIN_FILENO, bytes, sizeof bytes);
        if (n > 0) {
          pending_.append(bytes, static_cast<std::size_t>(n));
          return true;
        }
        if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
        gone_ = true;  // end of input: the terminal hung up
        endInput();
      }
    }
  }

  // The terminal's present size.
  void querySize(int& columns, int& rows) const {
    struct winsize size {};
    if (::ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_col > 0 && size.ws_row > 0) {
      columns = size.ws_col;
      rows = size.ws_row;
      return;
    }
    columns = tigetnum("cols");
    rows = tigetnum("lines");
  }

  // Draws the planes, or the request for a larger terminal.
  void draw() {
    if (!started_) return;
    int columns = 0;
    int rows = 0;
    querySize(columns, rows);
    const bool resized = columns != lastColumns_ || rows != lastRows_;
    lastColumns_ = columns;
    lastRows_ = rows;
    if (resized) writer_.invalidate();
    tooSmall_ = columns < kTextColumns || rows < kTextRows;
    if (tooSmall_) {
      if (resized) showTooSmall(columns, rows);
      return;
    }
    std::string out = writer_.render(composeFrame(screen_), codes_);
    const TextPlane& text = screen_.text;
    if (text.cursorVisible) {
      const int row = std::clamp(text.cursorRow, 1, kTextRows);
      const int column = std::clamp(text.cursorColumn, 1, kTextColumns);
      out += codes_.moveTo(row - 1, column - 1);
      if (!cursorShown_) out += showCursor_;
    } else if (cursorShown_) {
      out += hideCursor_;
    }
    cursorShown_ = text.cursorVisible;
    output(out);
  }

  // The request for a larger terminal, fitted to the one there is; the last column is
  // left free, as a terminal that wraps there would scroll.
  void showTooSmall(int columns, int rows) {
    const std::vector<std::string> lines =
        tooSmallMessage(columns, rows, static_cast<std::size_t>(std::max(columns - 1, 0)));
    std::string out = codes_.resetAttributes() + codes_.clearScreen();
    for (std::size_t i = 0; i < lines.size() && static_cast<int>(i) < rows; ++i) {
      out += codes_.moveTo(static_cast<int>(i), 0);
      out += lines[i];
    }
    if (cursorShown_) out += hideCursor_;
    cursorShown_ = false;
    output(out);
  }

  const Screen& screen_;
  DosConsole& console_;
  TerminfoCodes codes_;
  std::unique_ptr<GlyphEncoder> encoder_;  // none for UTF-8
  CodesetFamily codeset_ = CodesetFamily::Utf8;
  TerminalKeyDecoder keys_;  // the entry's key strings, once it is loaded
  FrameWriter writer_{ColourDepth::None};
  TERMINAL* terminal_ = nullptr;
  struct termios savedModes_ {};
  int wakePipe_[2] = {-1, -1};
  std::vector<struct sigaction> oldActions_;
  std::string enterSequence_;
  std::string leaveAtOnce_;  // for a second ending signal, which leaves no time to ask

  std::string showCursor_;
  std::string hideCursor_;
  std::string pending_;
  int escDelayMs_ = kDefaultEscDelayMs;
  int endingSignal_ = 0;
  bool started_ = false;
  bool ended_ = false;
  bool gone_ = false;
  bool tooSmall_ = false;
  bool cursorShown_ = false;
  bool resumed_ = false;
  int lastColumns_ = -1;
  int lastRows_ = -1;
};

}  // namespace

// The terminal presenter; it takes the terminal only when started.
std::unique_ptr<Presenter> makeTerminalPresenter(const Screen& screen, DosConsole& console) {
  return std::make_unique<TerminalPresenter>(screen, console);
}

}  // namespace mibo
