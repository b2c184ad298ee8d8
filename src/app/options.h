// The command line: the program's six one-letter options, and the two-dash options that
// choose how it is shown and driven on this platform.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/clock.h"
#include "platform/keys.h"
#include "state/configuration.h"

namespace mibo {

// The forms --report prints periods in.
enum class ReportFormat { Text, Json, Csv, Png };
// The tables of one period --report=csv prints.
enum class ReportTable { Days, Programs, Destinations, Nets };

// What the two-dash options ask for.
struct RunOptions {
  bool help = false;
  bool version = false;
  bool window = false;                       // --window
  std::optional<std::vector<KeyCode>> keys;  // --keys: play these instead of a keyboard
  std::string screenFile;                    // --screen: "" none, "-" standard output
  std::string pngFile;                       // --png: "" none
  std::optional<CivilDate> today;            // --today
  std::optional<ReportFormat> report;        // --report: print a period, show no screen
  std::int16_t period = 0;                   // --period: 0 current, -1 the one before, ...
  bool periodGiven = false;
  // --period=A..B or all: periods side by side, from periodFrom to period (or from the
  // first that holds a call).
  bool periodRange = false;
  bool periodAll = false;
  std::int16_t periodFrom = 0;
  std::optional<ReportTable> table;  // --table
  std::string outputFile;            // --output: "" standard output
  bool check = false;                // --check: say what the files hold, show no screen
};

// An argument that changed nothing, and why; index is its place in args.
struct IgnoredArgument {
  std::size_t index = 0;
  std::string argument;
  std::string reason;
  bool partly = false;  // the option took effect; only some characters of it did not
};

// True for an argument that starts with two dashes (never one of the letter options).
bool isTwoDashArgument(const std::string& arg);
// The index of the "--" that ends the options, or args.size() when there is none.
std::size_t endOfOptions(const std::vector<std::string>& args);
// Reads the two-dash options of args[1..], and -h or -H as --help; false with a
// message for an unknown or malformed two-dash option, or for options that cannot go
// together.
bool parseRunOptions(const std::vector<std::string>& args, RunOptions& run, std::string& error);
// Applies the one-letter options of args[1..] in order, later ones overriding; returns
// the arguments that changed nothing, in order. Whether the net of -M exists is only
// known later (see startNetArgument).
std::vector<IgnoredArgument> applyLetterOptions(Options& options,
                                                const std::vector<std::string>& args);
// The index in args of the -M that set the start net (the last one with a digit), or 0.
std::size_t startNetArgument(const std::vector<std::string>& args);

// True when the locale's language for messages (LC_ALL, LC_MESSAGES, LANG: the first one
// set) is Japanese.
bool japaneseMessages(const char* lcAll, const char* lcMessages, const char* lang);
// The short usage printed by --help (UTF-8), in Japanese or in English.
std::string usageText(bool japanese);
// The name, version and font line printed by --version (UTF-8).
std::string versionText();

}  // namespace mibo
