// The program as a whole: start-up, the main key loop and its views, shutdown.
#pragma once

#include <string>
#include <vector>

#include "state/context.h"

namespace mibo {

// Runs the whole program with its command line (args[0] the program's path); returns
// the exit status. Keys and clock preset in ctx (tests) are used instead of a presenter
// and the system clock. ctx.screenAtEnd holds the screen as it was before shutdown, and
// ctx.endingSignal the signal that ended the run (not raised here).
int runProgram(Context& ctx, const std::vector<std::string>& args);
// main()'s entry: a fresh context and the real presenters; a run ended by a signal ends
// the process by it.
int runProgram(int argc, char** argv);

// Tells the console that a stream reported a read error.
void reportReadError(Context& ctx);
// Reads today's date, sets the current period and shows the date.
void readAndShowToday(Context& ctx);
// Loads the shown period: its period line first, then every total, then its figures.
void loadAndShowPeriod(Context& ctx);
// Draws the start view of the shown period, the one every change of period returns to:
// the telephone detail, the start net, or the net list with the period graph.
void redrawStartView(Context& ctx, int offset);
// The main key loop; returns on ESC or Q.
void runMainLoop(Context& ctx);

}  // namespace mibo
