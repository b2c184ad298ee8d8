// Ending the process by a signal after the screen has been given back.
#include "present/ending_signals.h"

#include <signal.h>

#include <cstdio>

namespace mibo {

void endBySignal(int signal) {
  std::fflush(nullptr);
  raiseWithDefaultAction(signal);
}

void raiseWithDefaultAction(int signal) {
  struct sigaction defaults {};
  defaults.sa_handler = SIG_DFL;
  sigemptyset(&defaults.sa_mask);
  ::sigaction(signal, &defaults, nullptr);
  sigset_t only;
  sigemptyset(&only);
  sigaddset(&only, signal);
  ::sigprocmask(SIG_UNBLOCK, &only, nullptr);
  ::raise(signal);
}

}  // namespace mibo
