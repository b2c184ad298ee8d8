// Scaffolding until the correction dialog lands; deleted by its author.
#include "correct/correct.h"

namespace mibo {
std::int32_t EnterAmount(Context&, int, int, bool, bool* cancelled) {
  if (cancelled) *cancelled = true;
  return 0;
}
int ChooseCorrectionNet(Context&) { return 0; }
void CorrectionDialog(Context&, int) {}
}  // namespace mibo
