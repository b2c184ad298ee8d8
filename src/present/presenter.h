// What shows the planes to a person, and reads their keys: terminal, window, or none.
#pragma once

#include <memory>
#include <string>

#include "platform/dos_console.h"
#include "platform/keys.h"
#include "platform/planes.h"

namespace mibo {

// A presenter draws the screen whenever the program waits for a key or pauses.
class Presenter : public KeySource {
 public:
  // Takes over the terminal or opens the window; false with a message when it cannot.
  virtual bool start(std::string& error) = 0;
  // Gives the terminal back exactly as it was (safe to call twice).
  virtual void stop() = 0;
  // The signal (interrupt, quit, hang-up, termination) that ended the input, 0 when none
  // did; once the screen is given back the program ends by it.
  virtual int endingSignal() const { return 0; }
};

// Full-screen terminal presenter (ncursesw). Holds console messages while it owns the
// terminal.
std::unique_ptr<Presenter> makeTerminalPresenter(const Screen& screen, DosConsole& console);

// The text plane as 25 lines of UTF-8, 80 columns each as shown, trailing blanks kept,
// each ending in a line feed.
std::string textPlaneToUtf8(const Screen& screen);
// That text written to a file ("-": standard output), truncated in place (see
// platform/output_file.h); false with the path and the system's reason on failure.
bool writeScreenText(const Screen& screen, const std::string& path, std::string& error);
// The composed 640x400 screen as a PNG file ("-": standard output, never a terminal),
// replaced when complete; false with a message on failure.
bool writeScreenPng(const Screen& screen, const std::string& path, std::string& error);
// Any 640x400 picture the same way.
struct RgbImage;
bool writeImagePng(const RgbImage& image, const std::string& path, std::string& error);

}  // namespace mibo
