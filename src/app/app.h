// The program as a whole: start-up, the main key loop and its views, shutdown.
#pragma once

#include "app/context.h"

namespace mibo {

// Runs the whole program with its command line; returns the exit status.
int runProgram(int argc, char** argv);

// Draws the start view of the shown period.
void redrawStartView(Context& ctx, int offset);
// The main key loop; returns on ESC or Q.
void runMainLoop(Context& ctx);

}  // namespace mibo
