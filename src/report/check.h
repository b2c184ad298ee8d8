// `mibo --check`: reads everything the program reads, shows no screen, and says in
// plain English what it found and what the screens would never tell.
#pragma once

#include <string>

#include "state/context.h"

namespace mibo {

// Exit statuses of the check: 0 found what the program needs (warnings or not), 1 the
// main configuration or a configured log is missing or unreadable.
constexpr int kCheckOk = 0;
constexpr int kCheckFailed = 1;

struct CheckReport {
  std::string text;  // UTF-8, one finding a line
  int status = kCheckOk;
  int errors = 0;
  int warnings = 0;
  bool configurationFound = false;
};

// Checks the setup that ctx's options, search list and clock describe. Messages the
// readers would write on the console are taken over into the report.
CheckReport checkSetup(Context& ctx);

}  // namespace mibo
