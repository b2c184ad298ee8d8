// The window presenter under a virtual X display (Xvfb): the key table, what the window
// shows (read back with xwd, compared with the composed picture at the window's scale),
// keys sent with xdotool, closing the window, and running without a display.
#include <SDL.h>
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#if __has_include(<X11/Xlib.h>)
#include <X11/Xlib.h>
#define MIBO_TEST_HAS_XLIB 1
#endif

#include "platform/console_kit.h"
#include "platform/dos_console.h"
#include "platform/sjis.h"
#include "present/compositor.h"
#include "present/presenter.h"
#include "present/window_keys.h"
#include "present/window_presenter.h"
#include "support/png_picture.h"
#include "support/test_support.h"

namespace mibo::test {

namespace {

using namespace std::chrono_literals;

// Output of a shell command (its standard output only).
std::string capture(const std::string& command) {
  std::string out;
  if (FILE* pipe = popen(command.c_str(), "r")) {
    char buffer[256];
    std::size_t n = 0;
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, n);
    pclose(pipe);
  }
  return out;
}

// A private Xvfb server of 1280x1024 at 24 bits, on a display number it picks itself.
class VirtualDisplay {
 public:
  VirtualDisplay() {
    int fds[2];
    if (pipe(fds) != 0) return;
    pid_ = fork();
    if (pid_ == 0) {
      close(fds[0]);
      const std::string fd = std::to_string(fds[1]);
      std::freopen("/dev/null", "w", stderr);
      execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1280x1024x24", "-nolisten",
             "tcp", static_cast<char*>(nullptr));
      _exit(127);
    }
    close(fds[1]);
    std::string number;
    char c = 0;
    while (read(fds[0], &c, 1) == 1 && c != '\n') number += c;
    close(fds[0]);
    if (!number.empty()) name_ = ":" + number;
  }
  ~VirtualDisplay() {
    if (pid_ > 0) {
      kill(pid_, SIGTERM);
      waitpid(pid_, nullptr, 0);
    }
  }
  VirtualDisplay(const VirtualDisplay&) = delete;
  VirtualDisplay& operator=(const VirtualDisplay&) = delete;
  // ":N", or empty when the server did not start.
  const std::string& name() const { return name_; }

 private:
  pid_t pid_ = -1;
  std::string name_;
};

// A window's picture as read back by xwd: 8-bit RGB, rows top to bottom.
struct WindowShot {
  int width = 0;
  int height = 0;
  std::vector<Rgb8> pixels;
};

// Big-endian 32-bit field n of an XWD header.
std::uint32_t xwdField(const std::string& data, std::size_t n) {
  std::uint32_t v = 0;
  for (std::size_t i = 0; i < 4; ++i) {
    v = (v << 8) | static_cast<unsigned char>(data.at(n * 4 + i));
  }
  return v;
}

// Lowest set bit of a colour mask.
int maskShift(std::uint32_t mask) {
  int shift = 0;
  while (mask != 0 && (mask & 1U) == 0) {
    mask >>= 1;
    ++shift;
  }
  return shift;
}

// Screenshot of one window through xwd (ZPixmap, true colour, 24 or 32 bits a pixel).
WindowShot shootWindow(const std::string& display, const std::string& window) {
  WindowShot shot;
  const std::string data =
      capture("DISPLAY=" + display + " xwd -silent -id " + window + " 2>/dev/null");
  if (data.size() < 100) return shot;
  const std::uint32_t headerSize = xwdField(data, 0);
  const std::uint32_t format = xwdField(data, 2);
  const std::uint32_t width = xwdField(data, 4);
  const std::uint32_t height = xwdField(data, 5);
  const std::uint32_t byteOrder = xwdField(data, 7);
  const std::uint32_t bitsPerPixel = xwdField(data, 11);
  const std::uint32_t bytesPerLine = xwdField(data, 12);
  const std::uint32_t masks[3] = {xwdField(data, 14), xwdField(data, 15), xwdField(data, 16)};
  const std::uint32_t colours = xwdField(data, 19);
  if (format != 2 || (bitsPerPixel != 32 && bitsPerPixel != 24)) return shot;
  const std::size_t start = headerSize + static_cast<std::size_t>(colours) * 12;
  const std::size_t bytes = bitsPerPixel / 8;
  if (data.size() < start + static_cast<std::size_t>(bytesPerLine) * height) return shot;
  shot.width = static_cast<int>(width);
  shot.height = static_cast<int>(height);
  for (std::uint32_t y = 0; y < height; ++y) {
    for (std::uint32_t x = 0; x < width; ++x) {
      const std::size_t at = start + static_cast<std::size_t>(y) * bytesPerLine + x * bytes;
      std::uint32_t v = 0;
      for (std::size_t i = 0; i < bytes; ++i) {
        const auto b = static_cast<std::uint32_t>(static_cast<unsigned char>(data[at + i]));
        v |= byteOrder == 0 ? b << (8 * i) : b << (8 * (bytes - 1 - i));
      }
      Rgb8 c;
      c.red = static_cast<std::uint8_t>((v & masks[0]) >> maskShift(masks[0]));
      c.green = static_cast<std::uint8_t>((v & masks[1]) >> maskShift(masks[1]));
      c.blue = static_cast<std::uint8_t>((v & masks[2]) >> maskShift(masks[2]));
      shot.pixels.push_back(c);
    }
  }
  return shot;
}

// How a screenshot differs from a 640x400 picture enlarged by scale; empty when equal.
template <typename Picture>
std::string differenceAtScale(const WindowShot& shot, const Picture& picture, int scale) {
  if (shot.width != 640 * scale || shot.height != 400 * scale) {
    return "window is " + std::to_string(shot.width) + "x" + std::to_string(shot.height);
  }
  for (int y = 0; y < shot.height; ++y) {
    for (int x = 0; x < shot.width; ++x) {
      const Rgb8 expected = picture.at(x / scale, y / scale);
      const Rgb8 seen = shot.pixels[static_cast<std::size_t>(y * shot.width + x)];
      if (!(seen == expected)) {
        return "first difference at " + std::to_string(x) + "," + std::to_string(y);
      }
    }
  }
  return {};
}

// The id of the window titled "mibo", waiting up to 20 seconds for it to be mapped.
// (xwininfo, since xdotool does not match a title stored as UTF-8.)
std::string findMiboWindow(const std::string& display) {
  for (int attempt = 0; attempt < 200; ++attempt) {
    const std::string tree = capture("DISPLAY=" + display + " xwininfo -root -tree 2>/dev/null");
    const auto title = tree.find(" \"mibo\": (");
    if (title != std::string::npos) {
      const auto lineStart = tree.rfind('\n', title);
      const std::string id =
          tree.substr(lineStart == std::string::npos ? 0 : lineStart + 1,
                      title - (lineStart == std::string::npos ? 0 : lineStart + 1));
      const auto first = id.find_first_not_of(' ');
      if (first != std::string::npos)
        return std::to_string(std::stoul(id.substr(first), nullptr, 16));
    }
    std::this_thread::sleep_for(100ms);
  }
  return {};
}

// Sends keys (xdotool key names) to a window, giving it the input focus first.
void sendKeys(const std::string& display, const std::string& window, const std::string& keys) {
  const std::string command = "DISPLAY=" + display + " xdotool windowfocus " + window +
                              " key --delay 30 " + keys + " > /dev/null 2>&1";
  ASSERT_EQ(std::system(command.c_str()), 0) << command;
}

// Ends a blocking readKey after a while, so a lost key fails the test instead of
// hanging it: the pushed quit event makes readKey throw InputEnded.
class Watchdog {
 public:
  explicit Watchdog(std::chrono::seconds limit)
      : thread_([this, limit] {
          std::unique_lock<std::mutex> lock(mutex_);
          if (!done_.wait_for(lock, limit, [this] { return stop_; })) {
            SDL_Event quit{};
            quit.type = SDL_QUIT;
            SDL_PushEvent(&quit);
          }
        }) {}
  ~Watchdog() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      stop_ = true;
    }
    done_.notify_all();
    thread_.join();
  }

 private:
  std::mutex mutex_;
  std::condition_variable done_;
  bool stop_ = false;
  std::thread thread_;
};

#ifdef MIBO_TEST_HAS_XLIB
// Asks a window to close as a window manager does: WM_DELETE_WINDOW from another
// client. Xlib is loaded at run time, so the tests need no link to it.
bool requestClose(const std::string& display, const std::string& window) {
  void* xlib = dlopen("libX11.so.6", RTLD_NOW);
  if (xlib == nullptr) return false;
  auto openDisplay = reinterpret_cast<Display* (*)(const char*)>(dlsym(xlib, "XOpenDisplay"));
  auto internAtom =
      reinterpret_cast<Atom (*)(Display*, const char*, Bool)>(dlsym(xlib, "XInternAtom"));
  auto sendEvent = reinterpret_cast<Status (*)(Display*, Window, Bool, long, XEvent*)>(
      dlsym(xlib, "XSendEvent"));
  auto closeDisplay = reinterpret_cast<int (*)(Display*)>(dlsym(xlib, "XCloseDisplay"));
  Display* other = openDisplay && internAtom && sendEvent && closeDisplay
                       ? openDisplay(display.c_str())
                       : nullptr;
  if (other == nullptr) {
    dlclose(xlib);
    return false;
  }
  XEvent close{};
  close.xclient.type = ClientMessage;
  close.xclient.window = static_cast<Window>(std::stoul(window));
  close.xclient.message_type = internAtom(other, "WM_PROTOCOLS", False);
  close.xclient.format = 32;
  close.xclient.data.l[0] = static_cast<long>(internAtom(other, "WM_DELETE_WINDOW", False));
  close.xclient.data.l[1] = CurrentTime;
  const Status sent = sendEvent(other, close.xclient.window, False, NoEventMask, &close);
  closeDisplay(other);  // flushes the request
  dlclose(xlib);
  return sent != 0;
}
#endif

// Where SDL looks for the session bus during the window tests: nowhere. Without an
// address libdbus would try to launch a bus of its own (and leaks when that fails).
constexpr const char* kNoSessionBus = "unix:path=/nonexistent/mibo-test-bus";

// Skips the calling test unless the X tools are installed (fails instead in CI).
#define SKIP_WITHOUT_X_TOOLS()                     \
  do {                                             \
    MIBO_REQUIRE_PROGRAM("Xvfb", "xvfb");          \
    MIBO_REQUIRE_PROGRAM("xwd", "x11-apps");       \
    MIBO_REQUIRE_PROGRAM("xwininfo", "x11-utils"); \
    MIBO_REQUIRE_PROGRAM("xdotool", "xdotool");    \
  } while (false)

// A screen with frame, a line, reverse and coloured text, and the cursor shown.
Screen windowSample() {
  Screen screen;
  PlaneKit kit(screen);
  kit.SetScreenMode(85);
  kit.ClearScreen(0);
  kit.SetPalette(0, 2 + 65536 * 6);
  kit.SetPalette(8, 9 + 256 * 9 + 65536 * 15);
  kit.SetPalette(9, 15 + 256 * 15);
  kit.SetDrawColour(8);
  kit.FillBox(kFilledBox, 0, 0, 639, 399);
  kit.SetDrawColour(0);
  kit.FillBox(kFilledBox, 4, 16, 635, 383);
  kit.SetDrawColour(9);
  kit.MoveTo(330, 383);
  kit.LineTo(630, 23);
  kit.SetTextColour(15);
  kit.Locate(1, 6);
  kit.PutString(" MIBO! ");
  kit.SetTextColour(6);
  kit.Locate(4, 3);
  kit.PutString(sjis("合計  ￥12,345 円").c_str());
  kit.Locate(20, 10);
  kit.SetCursorVisible(1);
  return screen;
}

TEST(WindowKeys, NonTextKeysMapToPc98Codes) {
  struct Case {
    SDL_Scancode scancode;
    KeyCode expected;
  };
  const Case cases[] = {
      {SDL_SCANCODE_ESCAPE, 0x001B},      {SDL_SCANCODE_RETURN, 0x1C0D},
      {SDL_SCANCODE_KP_ENTER, 0x1C0D},    {SDL_SCANCODE_BACKSPACE, 0x0E08},
      {SDL_SCANCODE_TAB, 0x0F09},         {SDL_SCANCODE_SPACE, 0x3420},
      {SDL_SCANCODE_UP, 0x3A00},          {SDL_SCANCODE_LEFT, 0x3B00},
      {SDL_SCANCODE_RIGHT, 0x3C00},       {SDL_SCANCODE_DOWN, 0x3D00},
      {SDL_SCANCODE_PAGEDOWN, 0x3600},    {SDL_SCANCODE_PAGEUP, 0x3700},
      {SDL_SCANCODE_END, 0x3F00},         {SDL_SCANCODE_F1, 0x3F00},
      {SDL_SCANCODE_HELP, 0x3F00},        {SDL_SCANCODE_KP_MINUS, 0x402D},
      {SDL_SCANCODE_KP_MULTIPLY, 0x452A}, {SDL_SCANCODE_KP_PLUS, 0x492B},
  };
  for (const Case& c : cases) {
    const auto key = keyForScancode(c.scancode);
    ASSERT_TRUE(key.has_value()) << SDL_GetScancodeName(c.scancode);
    EXPECT_EQ(*key, c.expected) << SDL_GetScancodeName(c.scancode);
  }
  // Keys that type text come through text input; others the program never reads.
  for (const SDL_Scancode s : {SDL_SCANCODE_Q, SDL_SCANCODE_1, SDL_SCANCODE_MINUS, SDL_SCANCODE_F2,
                               SDL_SCANCODE_LSHIFT, SDL_SCANCODE_KP_7}) {
    EXPECT_FALSE(keyForScancode(s).has_value()) << SDL_GetScancodeName(s);
  }
}

TEST(WindowKeys, TypedTextBecomesTheKeysThatCarryIt) {
  struct Case {
    const char* text;
    std::vector<KeyCode> expected;
  };
  const Case cases[] = {
      {"q", {0x1071}},
      {"Q", {0x1051}},
      {"h?", {0x2268, 0x323F}},
      {"1=+*", {0x0131, 0x0B3D, 0x262B, 0x272A}},
      {" ", {}},              // SPACE arrives as a key of its own
      {"\xE3\x81\x82!", {}},  // a Japanese character and '!' carry no key of ours
  };
  for (const Case& c : cases) EXPECT_EQ(keysForText(c.text), c.expected) << c.text;
}

TEST(WindowPresenter, WithoutADisplayStartFailsWithAMessage) {
  ScopedEnv display("DISPLAY", nullptr);
  ScopedEnv wayland("WAYLAND_DISPLAY", nullptr);
  Screen screen;
  DosConsole console;
  auto presenter = makeWindowPresenter(screen, console);
  std::string error;
  EXPECT_FALSE(presenter->start(error));
  EXPECT_EQ(error, "--window needs a display (DISPLAY/WAYLAND_DISPLAY not set)");
  EXPECT_FALSE(console.held());
  EXPECT_THROW(presenter->readKey(), InputEnded);
}

TEST(WindowPresenter, WithoutSdl2StartFailsNamingTheLibraryAndItsPackage) {
  ScopedEnv display("DISPLAY", ":59999");
  Screen screen;
  DosConsole console;
  auto presenter = makeWindowPresenter(screen, console, "libSDL2-absent.so.0");
  std::string error;
  EXPECT_FALSE(presenter->start(error));
  EXPECT_EQ(
      error.rfind("--window needs SDL2 (libSDL2-absent.so.0, Debian package libsdl2-2.0-0): ", 0),
      0U)
      << error;
  EXPECT_FALSE(console.held());
  EXPECT_THROW(presenter->readKey(), InputEnded);
}

TEST(WindowPresenter, ADisplayThatCannotBeOpenedGivesSdlsMessage) {
  ScopedEnv bus("DBUS_SESSION_BUS_ADDRESS", kNoSessionBus);
  ScopedEnv display("DISPLAY", ":59999");
  ScopedEnv wayland("WAYLAND_DISPLAY", nullptr);
  Screen screen;
  DosConsole console;
  auto presenter = makeWindowPresenter(screen, console);
  std::string error;
  EXPECT_FALSE(presenter->start(error));
  EXPECT_EQ(error.rfind("--window: ", 0), 0U) << error;
  // The display is named, and SDL's reason follows.
  EXPECT_NE(error.find("the display DISPLAY=:59999 cannot be reached ("), std::string::npos)
      << error;
  EXPECT_EQ(error.back(), ')') << error;
  EXPECT_GT(error.size(),
            std::string("--window: the display DISPLAY=:59999 cannot be reached ()").size())
      << error;
}

TEST(WindowPresenter, ShowsTheComposedScreenTakesKeysAndEndsWhenClosed) {
  SKIP_WITHOUT_X_TOOLS();
  VirtualDisplay x;
  ASSERT_FALSE(x.name().empty()) << "Xvfb did not start";
  ScopedEnv bus("DBUS_SESSION_BUS_ADDRESS", kNoSessionBus);
  ScopedEnv display("DISPLAY", x.name().c_str());
  ScopedEnv wayland("WAYLAND_DISPLAY", nullptr);

  Screen screen = windowSample();
  DosConsole console;
  auto presenter = makeWindowPresenter(screen, console);
  std::string error;
  ASSERT_TRUE(presenter->start(error)) << error;
  EXPECT_TRUE(console.held());
  const std::string window = findMiboWindow(x.name());
  ASSERT_FALSE(window.empty());

  // 1280x1024 holds the picture at twice its size.
  const RgbImage expected = composeScreen(screen);
  std::string difference = "no picture";
  for (int attempt = 0; attempt < 50 && !difference.empty(); ++attempt) {
    presenter->present();
    difference = differenceAtScale(shootWindow(x.name(), window), expected, 2);
    if (!difference.empty()) std::this_thread::sleep_for(100ms);
  }
  EXPECT_EQ(difference, "");

  // A change shows at the next pause.
  PlaneKit kit(screen);
  kit.SetTextColour(12);
  kit.Locate(12, 20);
  kit.PutString("CHANGED");
  kit.SetCursorVisible(0);
  presenter->present();
  EXPECT_EQ(differenceAtScale(shootWindow(x.name(), window), composeScreen(screen), 2), "");

  // Keys, each exactly once: keypad and SPACE keys do not also count as typed text.
  sendKeys(x.name(), window,
           "q shift+h Escape Return BackSpace Tab space Up Left Right Down Next Prior End F1 "
           "KP_Subtract KP_Add KP_Multiply minus KP_Enter x");
  const std::vector<KeyCode> expectedKeys = {
      0x1071, 0x2248, 0x001B, 0x1C0D, 0x0E08, 0x0F09, 0x3420, 0x3A00, 0x3B00, 0x3C00, 0x3D00,
      0x3600, 0x3700, 0x3F00, 0x3F00, 0x402D, 0x492B, 0x452A, 0x0B2D, 0x1C0D, 0x2A78};
  std::vector<KeyCode> seen;
  {
    Watchdog watchdog(20s);
    try {
      while (seen.size() < expectedKeys.size()) seen.push_back(presenter->readKey());
    } catch (const InputEnded&) {
    }
  }
  EXPECT_EQ(seen, expectedKeys);

#ifdef MIBO_TEST_HAS_XLIB
  ASSERT_TRUE(requestClose(x.name(), window));
  {
    Watchdog watchdog(20s);
    EXPECT_THROW(presenter->readKey(), InputEnded);
  }
  EXPECT_THROW(presenter->readKey(), InputEnded);  // and stays ended
#else
  // The close request is left out; where skipping is not allowed that is a failure.
  if (mustNotSkip()) ADD_FAILURE() << missingMessage("X11/Xlib.h at build time", "libx11-dev");
#endif
  presenter->stop();
  EXPECT_FALSE(console.held());
  presenter->stop();  // twice is harmless
}

// The fixture of the program runs: as the PNG tests' start screen.
void writeProgramFixture(const TempDir& dir) {
  dir.writeSjis("mibo.cfg",
                "#C_DAY\n20\n#GRAPHMAX\n1000\n#GRAPHMX2\n120\n#GRAPHTYPE\n1\n"
                "#WORDCOLOR\n7\n#SPECIALPARAMETER\n6\n#TITLECOLOR\n15\n"
                "#WINDOWTITLECOLOR\n5\n#BACKCOLOR\n0,0,4\n#WINDOWCOLOR\n8,8,15\n"
                "#GRAPHCOLOR1\n15,15,0\n#GRAPHCOLOR2\n0,15,15\n"
                "@TERM(1,10,19,28,35,0,0,20,/-)\nterm.log\n");
  dir.writeSjis("term.log",
                "94/01/05 10:00:00 00:05:00    800 MYNET\n"
                "94/01/25 10:00:00 00:05:00    500 MYNET\n");
}

// Starts the program in the background in a directory with a display; returns its pid.
pid_t startProgram(const TempDir& dir, const std::string& display,
                   const std::vector<std::string>& args) {
  const pid_t pid = fork();
  if (pid == 0) {
    if (chdir(dir.path().c_str()) != 0) _exit(126);
    setenv("DISPLAY", display.c_str(), 1);
    setenv("DBUS_SESSION_BUS_ADDRESS", kNoSessionBus, 1);
    unsetenv("WAYLAND_DISPLAY");
    std::freopen("out.txt", "w", stdout);
    std::freopen("err.txt", "w", stderr);
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(MIBO_BINARY));
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execv(MIBO_BINARY, argv.data());
    _exit(127);
  }
  return pid;
}

// Waits up to the limit for a process to end; its wait status, or -1 (then killed).
int waitFor(pid_t pid, std::chrono::seconds limit) {
  const auto until = std::chrono::steady_clock::now() + limit;
  int status = 0;
  while (std::chrono::steady_clock::now() < until) {
    if (waitpid(pid, &status, WNOHANG) == pid) return status;
    std::this_thread::sleep_for(50ms);
  }
  kill(pid, SIGKILL);
  waitpid(pid, &status, 0);
  return -1;
}

TEST(WindowProgram, ShowsTheStartScreenAsThePngDoesAndEndsOnAKey) {
  SKIP_WITHOUT_X_TOOLS();
  TempDir dir;
  writeProgramFixture(dir);
  // The same state as a picture, from a run without any window.
  const std::string headless = "cd '" + dir.path().string() +
                               "' && '" MIBO_BINARY
                               "' --keys=Q --today=1994-02-05 --png=keys.png > /dev/null 2>&1";
  ASSERT_EQ(std::system(headless.c_str()), 0);
  const PngPicture still = readPngFile((dir.path() / "keys.png").string());
  ASSERT_EQ(still.width, 640);

  VirtualDisplay x;
  ASSERT_FALSE(x.name().empty()) << "Xvfb did not start";
  const pid_t pid =
      startProgram(dir, x.name(), {"--window", "--today=1994-02-05", "--png=window.png"});
  const std::string window = findMiboWindow(x.name());
  if (window.empty()) {
    waitFor(pid, 1s);
    FAIL() << "no window; " << dir.read("out.txt") << dir.read("err.txt");
  }
  std::string difference = "no picture";
  for (int attempt = 0; attempt < 100 && !difference.empty(); ++attempt) {
    difference = differenceAtScale(shootWindow(x.name(), window), still, 2);
    if (!difference.empty()) std::this_thread::sleep_for(100ms);
  }
  EXPECT_EQ(difference, "");

  sendKeys(x.name(), window, "q");
  const int status = waitFor(pid, 20s);
  ASSERT_NE(status, -1) << "the program did not end on Q";
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  const PngPicture atEnd = readPngFile((dir.path() / "window.png").string());
  EXPECT_TRUE(atEnd.pixels == still.pixels);
}

TEST(WindowProgram, ClosingTheWindowEndsTheProgramAsQDoes) {
  SKIP_WITHOUT_X_TOOLS();
#ifndef MIBO_TEST_HAS_XLIB
  MIBO_MISSING("X11/Xlib.h at build time", "libx11-dev");
#else
  TempDir dir;
  writeProgramFixture(dir);
  VirtualDisplay x;
  ASSERT_FALSE(x.name().empty()) << "Xvfb did not start";
  const pid_t pid =
      startProgram(dir, x.name(), {"--window", "--today=1994-02-05", "--screen=end.txt"});
  const std::string window = findMiboWindow(x.name());
  if (window.empty()) {
    waitFor(pid, 1s);
    FAIL() << "no window; " << dir.read("out.txt") << dir.read("err.txt");
  }
  ASSERT_TRUE(requestClose(x.name(), window));
  const int status = waitFor(pid, 20s);
  ASSERT_NE(status, -1) << "the program did not end when its window closed";
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  // It ended through the normal way out: the end-of-run screen copy was written.
  EXPECT_NE(dir.read("end.txt").find(" MIBO! Ver.1.02c "), std::string::npos);
#endif
}

TEST(WindowProgram, WithoutSdl2TheWindowSaysWhatIsMissingAndTheRestRuns) {
  TempDir dir;
  writeProgramFixture(dir);
  // ASan wants to be loaded first; the preloaded stand-in has no sanitizer of its own.
  const std::string env = "env LD_PRELOAD='" MIBO_HIDE_LIBRARY_PRELOAD
                          "' MIBO_HIDE_LIBRARY=libSDL2"
                          " ASAN_OPTIONS=verify_asan_link_order=0:detect_leaks=1 DISPLAY=:59999 ";
  const std::string run = "cd '" + dir.path().string() + "' && " + env + "'" MIBO_BINARY "' ";
  int status = std::system((run + "--window --today=1994-02-05 > out.txt 2> err.txt").c_str());
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << status;
  EXPECT_NE(dir.read("err.txt").find(
                "--window needs SDL2 (libSDL2-2.0.so.0, Debian package libsdl2-2.0-0): "),
            std::string::npos)
      << dir.read("err.txt");
  // Headless it runs as everywhere.
  status = std::system((run + "--keys=Q --today=1994-02-05 --screen=end.txt 2> err.txt").c_str());
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status << dir.read("err.txt");
  EXPECT_NE(dir.read("end.txt").find(" MIBO! Ver.1.02c "), std::string::npos);
}

TEST(WindowProgram, EndingSignalsCloseTheWindowAndThenEndTheProgramByThemselves) {
  SKIP_WITHOUT_X_TOOLS();
  VirtualDisplay x;
  ASSERT_FALSE(x.name().empty()) << "Xvfb did not start";
  for (const int signal : {SIGTERM, SIGINT, SIGHUP}) {
    SCOPED_TRACE(strsignal(signal));
    TempDir dir;
    writeProgramFixture(dir);
    const pid_t pid =
        startProgram(dir, x.name(), {"--window", "--today=1994-02-05", "--screen=end.txt"});
    const std::string window = findMiboWindow(x.name());
    if (window.empty()) {
      waitFor(pid, 1s);
      FAIL() << "no window; " << dir.read("out.txt") << dir.read("err.txt");
    }
    ASSERT_EQ(kill(pid, signal), 0);
    const int status = waitFor(pid, 20s);
    ASSERT_NE(status, -1) << "the program did not end on the signal";
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal) << status;
    // It went through the normal way out first: the end-of-run screen copy was written.
    EXPECT_NE(dir.read("end.txt").find(" MIBO! Ver.1.02c "), std::string::npos);
  }
}

TEST(WindowProgram, WithoutADisplayItSaysSoAndFails) {
  TempDir dir;
  writeProgramFixture(dir);
  const std::string command = "cd '" + dir.path().string() +
                              "' && env -u DISPLAY -u WAYLAND_DISPLAY '" MIBO_BINARY
                              "' --window --today=1994-02-05 > out.txt 2>&1";
  const int status = std::system(command.c_str());
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) != 0) << status;
  EXPECT_NE(dir.read("out.txt").find("--window needs a display"), std::string::npos)
      << dir.read("out.txt");
}

}  // namespace
}  // namespace mibo::test
