// The correction dialog: amount field, net chooser, and the appended adjustment line.
#pragma once

#include <cstdint>

#include "state/context.h"

namespace mibo {

// Whether the amount field takes the sign keys '-' and '+'.
enum class AmountSign { Signed = 0, UnsignedOnly = 1 };
// Calculator-style amount field at (column, row), edited only at its right end and
// keeping the last six digits; returns the amount, 0 for ESC or an empty RETURN. An
// unsigned-only field ignores the sign keys.
std::int32_t EnterAmount(Context& ctx, int column, int row, AmountSign sign);
// Lists the nets that are not merged and waits for a digit that selects one; returns the
// 0-based net chosen for a correction. Needs at least one net.
int ChooseCorrectionNet(Context& ctx);
// The E dialog: one correction entered, confirmed, applied and appended; offset is the
// shown period, for the forecast lines.
void CorrectionDialog(Context& ctx, int offset);

}  // namespace mibo
