// Scratch files and contexts for the fuzz targets.
#include "fuzz_support.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>

namespace mibo::fuzz {

const std::string& scratchDir() {
  static const std::string dir = [] {
    char pattern[] = "/tmp/mibo-fuzz-XXXXXX";
    const char* made = ::mkdtemp(pattern);
    return std::string(made != nullptr ? made : "/tmp");
  }();
  return dir;
}

std::string writeScratch(const std::string& name, const std::uint8_t* data, std::size_t size) {
  const std::string path = scratchDir() + "/" + name;
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  return path;
}

std::unique_ptr<Context> quietContext() {
  static std::FILE* devNull = std::fopen("/dev/null", "w");
  auto ctx = std::make_unique<Context>();
  ctx->console = DosConsole(devNull);
  return ctx;
}

}  // namespace mibo::fuzz
