// Scaffolding until the title, summary, help and period windows land; deleted by
// their author.
#include "screen/screen.h"

namespace mibo {
void DrawTitleScreen(Context&) {}
PeriodDays CountPeriodDays(const Context&, const AggregationPeriod&, int) { return {}; }
void DrawPeriodValues(Context&) {}
void DrawForecastLines(Context&, int) {}
void DrawHelp(Context&) {}
int SelectPeriod(Context&, int offset) { return offset; }
}  // namespace mibo
