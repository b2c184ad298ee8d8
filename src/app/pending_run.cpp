// Scaffolding until start-up lands; deleted by its author.
#include "app/app.h"

namespace mibo {
int runProgram(Context&, const std::vector<std::string>&) { return 0; }
int runProgram(int, char**) { return 0; }
}  // namespace mibo
