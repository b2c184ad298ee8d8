// The correction dialog: amount field, net chooser, and the appended adjustment line.
#pragma once

#include <cstdint>

#include "app/context.h"

namespace mibo {

// Calculator-style amount field at (column, row); signedField allows negative amounts.
// Returns the amount entered, or nullopt-like -> see correct.cpp for ESC handling.
std::int32_t EnterAmount(Context& ctx, int column, int row, bool signedField, bool* cancelled);
// The 0-based net chosen for a correction.
int ChooseCorrectionNet(Context& ctx);
void CorrectionDialog(Context& ctx, int offset);

}  // namespace mibo
