// Fuzzes the log-line parser: the first bytes choose a layout, the rest is the line.
#include <algorithm>

#include "charges/charges.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 12) return 0;
  auto ctx = mibo::fuzz::quietContext();
  mibo::SoftwareEntry& sw = ctx->config.softwareTable[0];
  // Columns may point anywhere, even past the buffer, as a hostile configuration can.
  sw.dateColumn = static_cast<std::int16_t>(data[0]) - 1;
  sw.timeColumn = static_cast<std::int16_t>(data[1]) - 1;
  sw.durationColumn = static_cast<std::int16_t>(data[2]) - 1;
  sw.chargeColumn = static_cast<std::int16_t>(data[3]) - 1;
  sw.destinationColumn = static_cast<std::int16_t>(data[4]) - 1;
  sw.destinationTrim = data[5] & 1;
  sw.timeIsEnd = data[6] & 1;
  sw.keyLength = static_cast<std::int16_t>(data[7] % 26);
  sw.monthNameColumn = (data[8] & 0x80) ? static_cast<std::int16_t>(data[8] & 0x7F) : 0;
  sw.dateSeparators = {static_cast<char>(data[9]), static_cast<char>(data[10]), '/', '-', 0};
  ctx->config.softwareCount = 1;
  ctx->totals.currentSoftware = 0;
  const std::size_t n = std::min<std::size_t>(size - 11, mibo::LineBuffer::kCapacity - 1);
  ctx->line.assign(std::string_view(reinterpret_cast<const char*>(data + 11), n));
  mibo::CallRecord record;
  if (mibo::parseLogLine(*ctx, record)) {
    mibo::accumulateCall(*ctx, record);
  }
  return 0;
}
