// Fuzzes the main configuration reader and the search for it: any file contents and any
// PATH value (split from the file at an FF FF mark), the file placed under its bare name,
// behind a chosen search entry or nowhere, handed over in reads of any size and perhaps
// ending in a read error. The search must find the first place that holds the file,
// what is stored must stay within the tables, must not depend on how the bytes were
// handed over, and a read error must be reported.
#include <string>

#include "config/config.h"
#include "fuzz_support.h"

namespace {

using mibo::fuzz::check;

constexpr const char* kName = "mibo.cfg";

// The search list of a program in /prog/dir under the PATH value.
void buildSearch(mibo::Context& ctx, const std::string& pathValue) {
  mibo::buildSearchDirs(ctx, "/prog/dir/mibo", pathValue.c_str());
  check(ctx.search.dirs[0] == "/prog/dir/", "program directory entry");
  for (const std::string& dir : ctx.search.dirs) {
    check(dir.empty() || dir.back() == '/', "search entry without its slash");
    check(dir.find(':') == std::string::npos, "search entry holds a PATH separator");
  }
}

// Where the file goes: the bare name (-1), behind entry 0-10, or nowhere (11).
std::string placedPath(const mibo::Context& ctx, int place) {
  if (place < 0) return kName;
  if (place > 10) return {};
  return ctx.search.dirs[static_cast<std::size_t>(place)] + kName;
}

// Reads the placed file into a fresh harness; the harness is returned for its results.
std::unique_ptr<mibo::fuzz::Harness> readOnce(const mibo::fuzz::MemoryFile& file,
                                              const std::string& pathValue, int place, bool whole) {
  auto h = mibo::fuzz::makeHarness();
  mibo::Context& ctx = *h->ctx;
  buildSearch(ctx, pathValue);
  const std::string path = placedPath(ctx, place);
  if (!path.empty()) h->files.files[path] = file;
  h->files.wholeReads = whole;

  // The first attempt whose path is the placed one must find it.
  int expected = 11;
  if (!path.empty()) {
    expected = path == kName ? -1 : 0;
    while (expected >= 0 && ctx.search.dirs[static_cast<std::size_t>(expected)] + kName != path) {
      ++expected;
    }
  }
  int found = 0;
  const bool opened = mibo::openInSearchList(ctx, kName, &found) != nullptr;
  check(opened == !path.empty() && found == expected,
        "the search found the file at " + std::to_string(found) + ", placed at " +
            std::to_string(place) + " (first " + std::to_string(expected) + ")");
  h->read = mibo::readMainConfig(ctx);
  check(h->read.found == !path.empty(), "the reading did not report what the search found");
  return h;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  mibo::fuzz::Choices choices(data, size);
  mibo::fuzz::MemoryFile file = mibo::fuzz::chosenFile(choices);
  const int place = choices.below(13) - 1;
  const std::vector<std::string> parts = mibo::fuzz::splitParts(choices.rest(), 2);
  file.bytes = parts[0];
  const std::string& pathValue = parts[1];

  const auto pieces = readOnce(file, pathValue, place, false);
  mibo::fuzz::checkConfiguration(pieces->ctx->config);
  const auto whole = readOnce(file, pathValue, place, true);
  const std::string a = mibo::fuzz::describe(pieces->ctx->config);
  const std::string b = mibo::fuzz::describe(whole->ctx->config);
  check(a == b, "reads of other sizes gave another configuration:\n" + a + "--\n" + b);

  const bool reported = pieces->read.readError;
  check(reported == (place <= 10 && mibo::fuzz::errorReached(file)),
        "a read error was not reported, or one was invented");
  return 0;
}
