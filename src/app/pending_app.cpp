// Scaffolding until start-up and the main loop land; deleted by their authors.
#include "app/app.h"

namespace mibo {
int runProgram(int, char**) { return 0; }
void redrawStartView(Context&, int) {}
void runMainLoop(Context&) {}
}  // namespace mibo
