// Fuzzes a whole period loading: the input is split into a log, a net file and an
// adjustment file at 0xFF 0xFF markers.
#include <string>
#include <vector>

#include "charges/charges.h"
#include "config/config.h"
#include "fuzz_support.h"
#include "platform/clock.h"

namespace {
// A clock fixed on one day, so runs repeat.
class FixedClock : public mibo::Clock {
 public:
  mibo::CivilDate today() override { return {1994, 3, 25}; }
  std::string timeOfDay() override { return "12:00:00"; }
  void sleepMilliseconds(int) override {}
};
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::vector<std::string> parts(3);
  std::size_t part = 0;
  for (std::size_t i = 0; i < size; ++i) {
    if (i + 1 < size && data[i] == 0xFF && data[i + 1] == 0xFF && part < 2) {
      ++part;
      ++i;
      continue;
    }
    parts[part].push_back(static_cast<char>(data[i]));
  }
  const std::string logPath = mibo::fuzz::scratchDir() + "/term.log";
  const std::string cfg = "#C_DAY\r\n20\r\n@TERM(1,10,19,28,35,0,0,20,/-)\r\n" + logPath +
                          "\r\n@MONTH(1,14,23,32,40,1,1,8,4)\r\n" + logPath + "\r\n";
  auto ctx = mibo::fuzz::quietContext();
  FixedClock clock;
  ctx->clock = &clock;
  ctx->options.configFileName = mibo::fuzz::writeScratch(
      "mibo.cfg", reinterpret_cast<const std::uint8_t*>(cfg.data()), cfg.size());
  mibo::fuzz::writeScratch("term.log", reinterpret_cast<const std::uint8_t*>(parts[0].data()),
                           parts[0].size());
  ctx->options.netFileName = mibo::fuzz::writeScratch(
      "mibo.bil", reinterpret_cast<const std::uint8_t*>(parts[1].data()), parts[1].size());
  ctx->options.adjustFileName = mibo::fuzz::writeScratch(
      "mibo.dat", reinterpret_cast<const std::uint8_t*>(parts[2].data()), parts[2].size());
  if (!mibo::readMainConfig(*ctx)) return 0;
  mibo::readNetDefinitions(*ctx);
  mibo::readToday(*ctx);
  for (int offset = 0; offset >= -1; --offset) {
    mibo::computeNetPeriods(*ctx, offset);
    mibo::loadPeriod(*ctx);
    mibo::stepShownPeriod(*ctx, -1);
  }
  return 0;
}
