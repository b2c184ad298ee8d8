// The screen in a window (SDL2, loaded when the window opens): the composed picture at an
// integer scale, redrawn each time the program waits for a key or pauses; keys from the
// window's keyboard.
#include "present/window_presenter.h"

#include <SDL.h>
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <thread>
#include <vector>

#include "present/compositor.h"
#include "present/ending_signals.h"
#include "present/sdl_library.h"
#include "present/window_keys.h"

namespace mibo {

namespace {

constexpr int kDefaultScale = 2;

// What the signal handler may touch while the window is open: the signal caught and the
// pipe that wakes the thread which tells the event loop.
struct WindowSignalBridge {
  volatile std::sig_atomic_t caught = 0;
  volatile std::sig_atomic_t wakeFd = -1;
};
WindowSignalBridge windowSignals;

// The byte that tells the watching thread a signal came, and the one that ends it.
constexpr char kSignalByte = 'S';
constexpr char kStopByte = 'X';

// Remembers an ending signal and wakes the watcher; installed to fire once, so a second
// signal ends the program at once.
extern "C" void onWindowSignal(int signal) {
  const int savedErrno = errno;
  windowSignals.caught = signal;
  if (windowSignals.wakeFd >= 0) {
    [[maybe_unused]] const ssize_t n = ::write(windowSignals.wakeFd, &kSignalByte, 1);
  }
  errno = savedErrno;
}

// The displays the window may open on, by their variables, for messages.
std::string displayNames() {
  std::string names;
  for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY"}) {
    const char* value = std::getenv(name);
    if (value == nullptr || *value == '\0') continue;
    if (!names.empty()) names += " or ";
    names += std::string(name) + "=" + value;
  }
  return names;
}

// True when both screens would compose to the same picture.
bool sameScreen(const Screen& a, const Screen& b) {
  const auto sameCells = std::memcmp(a.text.cells.data(), b.text.cells.data(),
                                     sizeof(TextCell) * a.text.cells.size()) == 0;
  return sameCells && a.text.cursorColumn == b.text.cursorColumn &&
         a.text.cursorRow == b.text.cursorRow && a.text.cursorVisible == b.text.cursorVisible &&
         a.graphics.visible == b.graphics.visible && a.graphics.palette == b.graphics.palette &&
         a.graphics.pixels == b.graphics.pixels;
}

// Stores one pixel value of a surface with 2, 3 or 4 bytes a pixel.
void storePixel(std::uint8_t* at, int bytes, Uint32 value) {
  if (bytes == 4) {
    std::memcpy(at, &value, 4);
  } else if (bytes == 2) {
    const auto narrow = static_cast<Uint16>(value);
    std::memcpy(at, &narrow, 2);
  } else if (bytes == 3) {
    const bool big = SDL_BYTEORDER == SDL_BIG_ENDIAN;
    for (int i = 0; i < 3; ++i) {
      const int shift = big ? 8 * (2 - i) : 8 * i;
      at[i] = static_cast<std::uint8_t>((value >> shift) & 0xFF);
    }
  }
}

// True when an environment variable is set and not empty.
bool hasValue(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr && *value != '\0';
}

// Keeps its own copy of the last screen shown, so a pause that changed nothing costs
// no composing; keys typed during a pause queue up like the keyboard BIOS's buffer.
class WindowPresenter : public Presenter {
 public:
  WindowPresenter(const Screen& screen, DosConsole& console, const char* sdlLibrary)
      : screen_(screen), console_(console), sdlLibrary_(sdlLibrary) {}
  ~WindowPresenter() override { stop(); }

  // Opens the window at the largest scale up to 2 that the display holds.
  bool start(std::string& error) override {
    if (started_) return true;
    const bool x11 = hasValue("DISPLAY");
    const bool wayland = hasValue("WAYLAND_DISPLAY");
    if (!x11 && !wayland) {
      error = "--window needs a display (DISPLAY/WAYLAND_DISPLAY not set)";
      return false;
    }
    if (!loadSdlLibrary(sdlLibrary_, sdl_, error)) return false;
    // Only the drivers of the displays that are there; the user's own choice stands.
    if (!hasValue("SDL_VIDEODRIVER")) {
      const char* drivers = x11 && wayland ? "x11,wayland" : x11 ? "x11" : "wayland";
      sdl_.SetHint(SDL_HINT_VIDEODRIVER, drivers);
    }
    // The picture is copied pixel for pixel; no OpenGL probe or renderer behind it.
    sdl_.SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    // The ending signals are caught here, to end the program by them, not as Q does.
    sdl_.SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    if (sdl_.Init(SDL_INIT_VIDEO) != 0) {
      error = "--window: the display " + displayNames() + " cannot be reached (" + sdl_.GetError() +
              ")";
      sdl_.Quit();
      return false;
    }
    scale_ = kDefaultScale;
    SDL_Rect usable{};
    if (sdl_.GetDisplayUsableBounds(0, &usable) == 0) {
      while (scale_ > 1 &&
             (kGraphicWidth * scale_ > usable.w || kGraphicHeight * scale_ > usable.h)) {
        --scale_;
      }
    }
    window_ = sdl_.CreateWindow("mibo", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                kGraphicWidth * scale_, kGraphicHeight * scale_, SDL_WINDOW_SHOWN);
    if (window_ == nullptr) {
      error =
          "--window: no window can be opened on " + displayNames() + " (" + sdl_.GetError() + ")";
      sdl_.Quit();
      return false;
    }
    if (!catchSignals(error)) {
      sdl_.DestroyWindow(window_);
      window_ = nullptr;
      sdl_.Quit();
      return false;
    }
    sdl_.StartTextInput();
    console_.hold();
    started_ = true;
    draw(true);
    return true;
  }

  // Closes the window and lets the held console messages out.
  void stop() override {
    if (!started_) return;
    started_ = false;
    releaseSignals();
    sdl_.StopTextInput();
    sdl_.DestroyWindow(window_);
    window_ = nullptr;
    sdl_.Quit();
    console_.release();
  }

  int endingSignal() const override { return endingSignal_; }

  // Shows the screen, then waits for a key; a closed window ends the input.
  KeyCode readKey() override {
    if (!started_ || closed_) throw InputEnded{};
    draw(false);
    while (pending_.empty()) {
      SDL_Event event{};
      if (sdl_.WaitEvent(&event) == 0) {
        closed_ = true;  // the event queue is gone: no key will ever come
      } else {
        handle(event);
      }
      if (closed_) throw InputEnded{};
    }
    const KeyCode key = pending_.front();
    pending_.pop_front();
    return key;
  }

  // Shows the screen during a pause; keys pressed meanwhile wait for the next read.
  void present() override {
    if (!started_ || closed_) return;
    draw(false);
    SDL_Event event;
    while (!closed_ && sdl_.PollEvent(&event) != 0) handle(event);
  }

 private:
  // Catches the ending signals; a thread waits on the handler's pipe and turns each
  // signal into an event, which the loop can wait for with the window's own.
  bool catchSignals(std::string& error) {
    signalEvent_ = sdl_.RegisterEvents(1);
    if (signalEvent_ == static_cast<Uint32>(-1) || ::pipe2(wakePipe_, O_CLOEXEC) != 0) {
      error = "--window: cannot watch for signals";
      return false;
    }
    const int readEnd = wakePipe_[0];
    const Uint32 eventType = signalEvent_;
    const auto push = sdl_.PushEvent;
    watcher_ = std::thread([readEnd, eventType, push] {
      for (;;) {
        char byte = 0;
        const ssize_t n = ::read(readEnd, &byte, 1);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0 || byte == kStopByte) return;
        SDL_Event event{};
        event.type = eventType;
        push(&event);
      }
    });
    windowSignals.caught = 0;
    windowSignals.wakeFd = wakePipe_[1];
    struct sigaction action {};
    action.sa_handler = onWindowSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = static_cast<int>(SA_RESTART | SA_RESETHAND);
    oldActions_.clear();
    for (const int signal : kEndingSignals) {
      struct sigaction old {};
      ::sigaction(signal, &action, &old);
      oldActions_.push_back(old);
    }
    return true;
  }

  // Puts the signal dispositions back and ends the watching thread; a signal that came
  // after the last key still ends the program.
  void releaseSignals() {
    for (std::size_t i = 0; i < oldActions_.size() && i < std::size(kEndingSignals); ++i) {
      ::sigaction(kEndingSignals[i], &oldActions_[i], nullptr);
    }
    oldActions_.clear();
    windowSignals.wakeFd = -1;
    if (endingSignal_ == 0) endingSignal_ = windowSignals.caught;
    windowSignals.caught = 0;
    if (watcher_.joinable()) {
      [[maybe_unused]] const ssize_t n = ::write(wakePipe_[1], &kStopByte, 1);
      watcher_.join();
    }
    for (int& fd : wakePipe_) {
      if (fd >= 0) ::close(fd);
      fd = -1;
    }
  }

  // Reacts to one window event: keys, text, closing, exposure, an ending signal.
  void handle(const SDL_Event& event) {
    if (event.type == signalEvent_ && windowSignals.caught != 0) {
      endingSignal_ = windowSignals.caught;
      closed_ = true;
      return;
    }
    switch (event.type) {
      case SDL_QUIT:
        closed_ = true;
        break;
      case SDL_WINDOWEVENT:
        if (event.window.event == SDL_WINDOWEVENT_CLOSE) closed_ = true;
        if (event.window.event == SDL_WINDOWEVENT_EXPOSED ||
            event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
          draw(true);
        }
        break;
      case SDL_KEYDOWN:
        if (const auto pressed = keyForScancode(event.key.keysym.scancode)) {
          pending_.push_back(*pressed);
          dropTextOfKey(*pressed);
        }
        break;
      case SDL_TEXTINPUT:
        for (const KeyCode typed : keysForText(event.text.text)) pending_.push_back(typed);
        break;
      default:
        break;
    }
  }

  // A key taken by its scan code (SPACE, the keypad) also types text; that text is
  // queued right behind it and must not count as a second key.
  void dropTextOfKey(KeyCode pressed) {
    if (charOf(pressed) < 0x20) return;
    SDL_Event next;
    if (sdl_.PeepEvents(&next, 1, SDL_PEEKEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) == 1 &&
        next.type == SDL_TEXTINPUT) {
      sdl_.PeepEvents(&next, 1, SDL_GETEVENT, SDL_TEXTINPUT, SDL_TEXTINPUT);
    }
  }

  // Composes the screen when it changed and copies it into the window at its scale.
  void draw(bool force) {
    if (window_ == nullptr) return;
    const bool changed = !drawnOnce_ || !sameScreen(screen_, drawn_);
    if (!changed && !force) return;
    if (changed) {
      drawn_ = screen_;
      picture_ = composeScreen(screen_);
      drawnOnce_ = true;
    }
    SDL_Surface* surface = sdl_.GetWindowSurface(window_);
    if (surface == nullptr) return;
    if (SDL_MUSTLOCK(surface) && sdl_.LockSurface(surface) != 0) return;
    const int bytes = surface->format->BytesPerPixel;
    const int width = std::min(surface->w, kGraphicWidth * scale_);
    const int height = std::min(surface->h, kGraphicHeight * scale_);
    auto* base = static_cast<std::uint8_t*>(surface->pixels);
    for (int y = 0; y < height; ++y) {
      std::uint8_t* line = base + static_cast<std::ptrdiff_t>(y) * surface->pitch;
      for (int x = 0; x < width; ++x) {
        const Rgb8 c = picture_.at(x / scale_, y / scale_);
        storePixel(line + static_cast<std::ptrdiff_t>(x) * bytes, bytes,
                   sdl_.MapRGB(surface->format, c.red, c.green, c.blue));
      }
    }
    if (SDL_MUSTLOCK(surface)) sdl_.UnlockSurface(surface);
    sdl_.UpdateWindowSurface(window_);
  }

  const Screen& screen_;
  DosConsole& console_;
  const char* sdlLibrary_;
  SdlLibrary sdl_;
  SDL_Window* window_ = nullptr;
  int scale_ = kDefaultScale;
  bool started_ = false;
  bool closed_ = false;
  bool drawnOnce_ = false;
  Uint32 signalEvent_ = static_cast<Uint32>(-1);
  int wakePipe_[2] = {-1, -1};
  std::thread watcher_;
  std::vector<struct sigaction> oldActions_;
  int endingSignal_ = 0;
  Screen drawn_;
  RgbImage picture_;
  std::deque<KeyCode> pending_;
};

}  // namespace

std::unique_ptr<Presenter> makeWindowPresenter(const Screen& screen, DosConsole& console,
                                               const char* sdlLibrary) {
  return std::make_unique<WindowPresenter>(screen, console,
                                           sdlLibrary != nullptr ? sdlLibrary : kSdlLibraryName);
}

}  // namespace mibo
