// The directory search list (the program's directory and the PATH directories) and the
// search that opens a file by its bare name first and then behind each entry.
#include <sys/stat.h>

#include <algorithm>
#include <vector>

#include "config/config.h"

namespace mibo {

namespace {
// Only this many PATH elements enter the list.
constexpr std::size_t kPathEntries = 10;

// The user's configuration directory for mibo, ending in '/'; empty when neither variable
// gives one. A relative XDG_CONFIG_HOME is ignored, as the XDG base directory rules say.
std::string userConfigDir(const char* xdgConfigHome, const char* home) {
  std::string base;
  if (xdgConfigHome != nullptr && xdgConfigHome[0] == '/') {
    base = xdgConfigHome;
  } else if (home != nullptr && home[0] != '\0') {
    base = home;
    if (base.back() != '/') base += '/';
    base += ".config";
  } else {
    return {};
  }
  while (base.size() > 1 && base.back() == '/') base.pop_back();
  if (base != "/") base += '/';
  return base + "mibo/";
}
}  // namespace

std::unique_ptr<DosLineReader> openTextFile(const Context& ctx, const std::string& path) {
  if (ctx.openFile) return ctx.openFile(path);
  return openDosTextFile(path);
}

void buildSearchDirs(Context& ctx, const char* argv0, const char* pathValue,
                     const char* xdgConfigHome, const char* home) {
  for (auto& entry : ctx.search.dirs) entry.clear();
  // Entry 0: the program's path up to and including its last '/'. Started through PATH
  // its directory is a system one (/usr/bin): the user's own directory serves instead.
  const std::string program(argv0 != nullptr ? argv0 : "");
  const auto slash = program.rfind('/');
  if (slash != std::string::npos) {
    ctx.search.dirs[0] = program.substr(0, slash + 1);
  } else {
    ctx.search.dirs[0] = userConfigDir(xdgConfigHome, home);
  }
  if (pathValue == nullptr) return;
  // Entries 1-10: the PATH elements, each ending in '/'; an empty one is the root.
  const std::string value(pathValue);
  std::size_t pos = 0;
  std::size_t entry = 1;
  while (pos < value.size() && entry <= kPathEntries) {
    const auto colon = value.find(':', pos);
    const std::size_t stop = colon == std::string::npos ? value.size() : colon;
    std::string element = value.substr(pos, stop - pos);
    if (element.empty() || element.back() != '/') element += '/';
    ctx.search.dirs[entry++] = std::move(element);
    // The separator after an element is skipped; one at the very end adds nothing.
    pos = colon == std::string::npos ? value.size() : colon + 1;
  }
}

std::vector<std::string> searchCandidates(const SearchList& search, const std::string& name) {
  std::vector<std::string> paths;
  if (name.empty()) return paths;
  paths.push_back(name);
  // An absolute name is that file alone: put behind a directory it would name another.
  if (name.front() == '/') return paths;
  // An empty entry repeats the bare name, as the twelve attempts always did.
  for (const std::string& dir : search.dirs) paths.push_back(dir + name);
  return paths;
}

std::string searchPathAt(const SearchList& search, const std::string& name, int index) {
  if (index < 0 || index >= static_cast<int>(search.dirs.size())) return name;
  if (!name.empty() && name.front() == '/') return name;
  return search.dirs[static_cast<std::size_t>(index)] + name;
}

std::string adjustmentPath(const Context& ctx) {
  const int found = ctx.search.adjustmentDirIndex;
  const int index = found >= -1 && found <= 10 ? found : ctx.search.configDirIndex;
  return searchPathAt(ctx.search, ctx.options.adjustFileName, index);
}

std::unique_ptr<DosLineReader> openInSearchList(Context& ctx, const std::string& name,
                                                int* foundIndex) {
  if (foundIndex != nullptr) *foundIndex = 11;
  const std::vector<std::string> paths = searchCandidates(ctx.search, name);
  for (std::size_t i = 0; i < paths.size(); ++i) {
    if (auto reader = openTextFile(ctx, paths[i])) {
      // The bare name is -1, the search entries 0-10.
      if (foundIndex != nullptr) *foundIndex = static_cast<int>(i) - 1;
      return reader;
    }
  }
  return nullptr;
}

std::string describeFailedSearch(const SearchList& search, const std::string& name) {
  const std::vector<std::string> candidates = searchCandidates(search, name);
  if (candidates.empty()) return "no file name";
  // Each path once, and each directory put before the name once.
  std::vector<std::string> paths;
  std::vector<std::string> dirs;
  for (const std::string& path : candidates) {
    if (std::find(paths.begin(), paths.end(), path) != paths.end()) continue;
    paths.push_back(path);
    std::string dir = path.substr(0, path.size() - name.size());
    if (name.front() == '/') dir = name.substr(0, name.rfind('/') + 1);
    if (std::find(dirs.begin(), dirs.end(), dir) == dirs.end()) dirs.push_back(dir);
  }
  std::string text = "searched";
  for (std::size_t i = 0; i < dirs.size(); ++i) {
    text += i == 0 ? " " : ", ";
    text += dirs[i].empty() ? "the current directory" : dirs[i];
  }
  // A file that is there but was not taken: say why, or the message would contradict
  // what the user sees.
  std::string passed;
  for (const std::string& path : paths) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) continue;
    passed += passed.empty() ? "; passed over " : ", ";
    passed += path + (S_ISREG(st.st_mode) ? " (cannot be read)" : " (not a regular file)");
  }
  return text + passed;
}

}  // namespace mibo
