// Fuzzes the adjustment reader over a fixed period and two nets.
#include "charges/charges.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  auto ctx = mibo::fuzz::quietContext();
  ctx->config.settings.periodStartDay = 21;
  ctx->config.netCount = 2;
  ctx->config.netTable[0].title = "NIFTY";
  ctx->config.netTable[0].periodStartDay = 21;
  ctx->config.netTable[1].title = "";
  ctx->config.netTable[1].periodStartDay = 1;
  ctx->calendar.todayYear = 94;
  ctx->calendar.todayMonth = 3;
  ctx->calendar.todayDay = 25;
  mibo::setMainPeriodFromDate(*ctx, 94, 3, 25, 0);
  mibo::setMainPeriodFromDate(*ctx, 94, 2, 21, 1);
  mibo::completeMainPeriodEnd(*ctx, 0);
  mibo::completeMainPeriodEnd(*ctx, 1);
  mibo::computeNetPeriods(*ctx, 0);
  ctx->options.adjustFileName = mibo::fuzz::writeScratch("mibo.dat", data, size);
  mibo::readAdjustmentFile(*ctx);
  return 0;
}
