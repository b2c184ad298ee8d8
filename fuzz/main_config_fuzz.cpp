// Fuzzes the main configuration reader with arbitrary file contents.
#include "config/config.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  auto ctx = mibo::fuzz::quietContext();
  ctx->options.configFileName = mibo::fuzz::writeScratch("mibo.cfg", data, size);
  mibo::readMainConfig(*ctx);
  return 0;
}
