// Fuzzes the net definition reader with arbitrary file contents.
#include "config/config.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  auto ctx = mibo::fuzz::quietContext();
  ctx->config.settings.periodStartDay = 21;
  ctx->options.netFileName = mibo::fuzz::writeScratch("mibo.bil", data, size);
  mibo::readNetDefinitions(*ctx);
  return 0;
}
