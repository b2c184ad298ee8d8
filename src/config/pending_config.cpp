// Scaffolding until the configuration readers land; deleted by their author.
#include "config/config.h"

namespace mibo {
std::int32_t readNumberAt(const LineBuffer&, int, int) { return 0; }
void readColorTriple(Context&, int) {}
void buildSearchDirs(Context&, const char*, const char*) {}
std::unique_ptr<DosLineReader> openInSearchList(Context&, const std::string& name, int* found) {
  auto r = openDosTextFile(name);
  if (found) *found = r ? -1 : 11;
  return r;
}
bool readMainConfig(Context&) { return false; }
void readNetDefinitions(Context&) {}
}  // namespace mibo
