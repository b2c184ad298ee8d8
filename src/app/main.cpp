// Entry point: everything else lives in the library so tests can run it in-process.
#include "app/app.h"

int main(int argc, char** argv) {
  return mibo::runProgram(argc, argv);
}
