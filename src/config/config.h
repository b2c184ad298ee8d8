// Start-up reading: options, the search list, the main configuration and the nets.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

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
// Opens name bare, then behind each search entry; foundIndex gets -1 for the bare name,
// 0-10 for the entry, 11 when nothing opened.
std::unique_ptr<DosLineReader> openInSearchList(Context& ctx, const std::string& name,
                                                int* foundIndex = nullptr);

// Reads the main configuration; false when the file was found nowhere.
bool readMainConfig(Context& ctx);
void readNetDefinitions(Context& ctx);

}  // namespace mibo
