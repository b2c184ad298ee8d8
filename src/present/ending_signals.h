// The signals that end the program while a presenter holds the screen: the terminal's
// interrupt and quit characters, a hang-up and a request to terminate. A presenter
// catches them only to give the screen back; the program then ends by the same signal.
#pragma once

#include <csignal>

namespace mibo {

inline constexpr int kEndingSignals[] = {SIGINT, SIGQUIT, SIGHUP, SIGTERM};

// Ends the process by the signal with its default action, as if it had never been
// caught, so the caller sees it (a shell reports 128 + n, a shell loop stops). Pending
// output of the C streams is flushed first. Returns only when the signal's default
// action is not to end the process.
void endBySignal(int signal);

// endBySignal without the flush, safe inside a signal handler.
void raiseWithDefaultAction(int signal);

}  // namespace mibo
