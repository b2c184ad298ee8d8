// The one object that owns all program state, so each run (and each test) starts clean:
// the services handed down to the logic (planes and kit, keys, clock, BIOS, console, file
// opener) and the program's data as plain structures.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/bios.h"
#include "platform/clock.h"
#include "platform/console_kit.h"
#include "platform/dos_console.h"
#include "platform/keys.h"
#include "platform/random_access_file.h"
#include "platform/text_file.h"
#include "state/calendar.h"
#include "state/configuration.h"
#include "state/log_memo.h"
#include "state/totals.h"
#include "state/view.h"

namespace mibo {

// The buffer every screen text is formatted into before PrintAt prints it.
struct OutputLine {
  static constexpr std::size_t kCapacity = 256;
  char text[kCapacity] = {};
};

struct Context {
  // Services: the planes and the kit over them, keys, clock, BIOS and console.
  Screen screen;
  PlaneKit kit{screen};
  KeySource* keys = nullptr;
  Clock* clock = nullptr;
  Bios bios;
  DosConsole console;
  // Opens a file for reading line by line (the configuration and adjustment files);
  // unset means openDosTextFile. Tests give files of their own here.
  std::function<std::unique_ptr<DosLineReader>(const std::string&)> openFile;
  // Opens a log for reading by position; unset means openRandomAccessFile. Tests and the
  // fuzz targets give logs of their own here.
  std::function<std::unique_ptr<RandomAccessFile>(const std::string&)> openLog;
  // How many threads may read logs side by side in a period loading; 0 lets the
  // loading take as many as the processors it may use (at most kMaxIndexThreads to
  // index whole logs, kMaxSumThreads to add up their parts).
  int logReaders = 0;
  // About how many bytes of a log one thread reads at a time; 0 means kIndexPartBytes
  // to index whole logs and kSumPartBytes to add up their parts.
  std::uint64_t logPartBytes = 0;

  // Data from here on. Shared buffers.
  LineBuffer line;
  OutputLine out;
  // The line readers of the threads that read logs, kept from one loading to the next so
  // that their buffers are not made and filled in afresh each time.
  std::vector<std::unique_ptr<DosLineReader>> logLineReaders;

  // Start-up results.
  Options options;
  SearchList search;
  bool extensionSuspended = false;
  bool textModeChanged = false;

  // Configuration, calendar, totals and view.
  Configuration config;
  Calendar calendar;
  Totals totals;
  // What the loadings read of each program's whole log, for the next one while the log
  // is unchanged; what the logs gave, never a total.
  LogMemos logMemos;
  ViewState view;

  // The screen as it stood when the program ended, before shutdown cleared it.
  Screen screenAtEnd;
  // The signal that ended the run, 0 when none did; main() ends the process by it.
  int endingSignal = 0;
};

}  // namespace mibo
