// Fuzzes the net definition reader: any file contents under any main closing day,
// handed over in reads of any size and perhaps ending in a read error. What is stored
// must stay within the tables, must not depend on how the bytes were handed over, and
// a read error must be reported.
#include <string>

#include "config/config.h"
#include "fuzz_support.h"

namespace {

using mibo::fuzz::check;

// Reads the file into a fresh harness; the harness is returned for its results.
std::unique_ptr<mibo::fuzz::Harness> readOnce(const mibo::fuzz::MemoryFile& file,
                                              std::int16_t mainStartDay, bool whole) {
  auto h = mibo::fuzz::makeHarness();
  h->ctx->config.settings.periodStartDay = mainStartDay;
  h->files.files["mibo.bil"] = file;
  h->files.wholeReads = whole;
  h->read = mibo::readNetDefinitions(*h->ctx);
  return h;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  mibo::fuzz::Choices choices(data, size);
  const auto mainStartDay = static_cast<std::int16_t>(choices.below(34));
  mibo::fuzz::MemoryFile file = mibo::fuzz::chosenFile(choices);
  file.bytes = choices.rest();

  const auto pieces = readOnce(file, mainStartDay, false);
  mibo::fuzz::checkConfiguration(pieces->ctx->config);
  const auto whole = readOnce(file, mainStartDay, true);
  const std::string a = mibo::fuzz::describe(pieces->ctx->config);
  const std::string b = mibo::fuzz::describe(whole->ctx->config);
  check(a == b, "reads of other sizes gave other nets:\n" + a + "--\n" + b);

  const bool reported = pieces->read.readError;
  check(reported == mibo::fuzz::errorReached(file),
        "a read error was not reported, or one was invented");
  return 0;
}
