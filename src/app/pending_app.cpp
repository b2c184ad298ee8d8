// Scaffolding until the main loop lands; deleted by its author.
#include "app/app.h"

namespace mibo {
void redrawStartView(Context&, int) {}
void runMainLoop(Context&) {}
}  // namespace mibo
