/*
 * Loads shared libraries at run time and looks up functions in them. A handle from openLibrary
 * goes on to findFunction, and both word a failure from the LibraryNeed; loadedFunction just
 * returns nullptr.
 */
#include "platform/shared_library.h"

#include <dlfcn.h>

namespace mibo {

namespace {

std::string needs(const LibraryNeed& need) {
  return std::string(need.feature) + " needs " + need.what + " (" + need.soname +
         ", Debian package " + need.package + ")";
}

}  // namespace

void* openLibrary(const LibraryNeed& need, std::string& error) {
  void* library = ::dlopen(need.soname, RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
  if (library == nullptr) {
    const char* why = ::dlerror();
    error = needs(need) + ": " + (why != nullptr ? why : "it cannot be loaded");
  }
  return library;
}

void* findFunction(void* library, const LibraryNeed& need, const char* name, std::string& error) {
  void* function = ::dlsym(library, name);
  if (function == nullptr) error = needs(need) + ": " + name + " is missing from it (too old)";
  return function;
}

void* loadedFunction(const char* soname, const char* name) {
  // RTLD_NOLOAD gives a handle only when the library is already in the process, so nothing is
  // loaded here.
  void* library = ::dlopen(soname, RTLD_NOW | RTLD_NOLOAD);
  return library != nullptr ? ::dlsym(library, name) : nullptr;
}

}  // namespace mibo
