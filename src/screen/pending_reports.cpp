// Scaffolding until the reports and graphs land; deleted by their author.
#include "screen/screen.h"

namespace mibo {
void DrawNetChargeList(Context&) {}
void DrawProgramChargeList(Context&) {}
void DrawBestTen(Context&) {}
void DrawTelephoneDetail(Context&, int) {}
void DrawPeriodGraph(Context&, int) {}
void DrawNetGraph(Context&, int, int) {}
int GraphHeight(std::int32_t, std::int32_t) { return 0; }
int ChooseDetailNet(Context&, int) { return 1; }
void DrawNetDetail(Context&, int, int) {}
}  // namespace mibo
