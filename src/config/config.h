// Start-up reading: options, the search list, the main configuration and the nets.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "state/context.h"

namespace mibo {

// The number in a column span of the line buffer (blanks and tabs skipped, optional
// sign, decimal digits); 0 without digits.
std::int32_t readNumberAt(const LineBuffer& line, int column, int length);
// Three comma-separated numbers of the line buffer into paletteSettings[index].
void readColorTriple(Context& ctx, int index);

// The program's directory from argv[0] and the PATH entries. A program started without a
// directory in its name (through PATH) has the user's configuration directory,
// XDG_CONFIG_HOME/mibo/ or HOME/.config/mibo/, in the program directory's place.
void buildSearchDirs(Context& ctx, const char* argv0, const char* pathValue,
                     const char* xdgConfigHome = nullptr, const char* home = nullptr);
// Opens one path through the context's hook (tests), or as a DOS text file.
std::unique_ptr<DosLineReader> openTextFile(const Context& ctx, const std::string& path);
// The paths openInSearchList tries for a name, in order: the name itself, then behind
// each search entry (an absolute name only as given).
std::vector<std::string> searchCandidates(const SearchList& search, const std::string& name);
// The path the search tries for a name at an index: -1 the name itself, 0-10 behind that
// entry (an absolute name is only ever itself).
std::string searchPathAt(const SearchList& search, const std::string& name, int index);
// Where a correction is appended: the adjustment file where it was found, or, found
// nowhere, where it is created: behind the entry the main configuration was found
// behind, so that the next start finds it as it finds the configuration.
std::string adjustmentPath(const Context& ctx);
// Opens name bare, then behind each search entry; foundIndex gets -1 for the bare name,
// 0-10 for the entry, 11 when nothing opened.
std::unique_ptr<DosLineReader> openInSearchList(Context& ctx, const std::string& name,
                                                int* foundIndex = nullptr);
// For a message after openInSearchList found nothing: "searched" and the directories in
// the order they were tried (each once), then any files there that were passed over
// and why (English).
std::string describeFailedSearch(const SearchList& search, const std::string& name);

// Why a configuration reader passed over a line, which the program does silently;
// gathered only when `mibo --check` asks.
enum class PassedOver {
  UnknownKey,     // a key line that matches no key
  NoSuchSlot,     // a key with a digit the tables have no place for (detail: the digit)
  NoValueLine,    // a key on the last line, without its value line
  NoLayout,       // a program line without "(" and its layout values
  ShortLayout,    // a program line with fewer than nine layout values (detail: how many)
  NoLogPath,      // a program line on the last line, without its log path
  ExtraProgram,   // a program line beyond the ten the table holds
  NoColon,        // a net key line without the ':' before its value
  OutsideBlock,   // a net key line outside "#START" ... "#END"
  SecondStart,    // a "#START" inside a block
  ExtraNet,       // a net block beyond the ten the table holds
  UnclosedBlock,  // the file ends inside a block, which still counts
  NotAKeyLine,    // a main configuration line that is no key, program or comment
};
struct PassedLine {
  PassedOver why = PassedOver::UnknownKey;
  int lineNumber = 0;  // 1-based; a line read in pieces keeps its number
  std::string text;    // Shift-JIS, without its line end; for a whole block, its title
  int detail = 0;
};
// A number a reader read otherwise than it was written, or that means nothing where it
// stands: too long for the span read, beyond what its field keeps, no number at all, or
// outside the values that mean something (an hour past 24, a tier upside down).
struct NumberNote {
  int lineNumber = 0;
  std::string field;    // as the file names it: "#C_DAY", "FEEMAX", "FEE1 window start"
  std::string written;  // the value as written, Shift-JIS
  std::string why;      // "is no number", "is beyond 32767, the largest the field keeps", ...
  std::string used;     // what mibo goes on with
};
struct ReadNotes {
  std::vector<PassedLine> lines;
  std::vector<NumberNote> numbers;
};

// What reading a file met: whether it was found, and whether its stream reported a read
// error (the caller says "Read Error").
struct FileRead {
  bool found = false;
  bool readError = false;
};

// Reads the main configuration; not found when the file was found nowhere. Lines passed
// over go into notes when given.
FileRead readMainConfig(Context& ctx, ReadNotes* notes = nullptr);
// Reads the nets; without the file there are none.
FileRead readNetDefinitions(Context& ctx, ReadNotes* notes = nullptr);

}  // namespace mibo
