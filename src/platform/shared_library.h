// Libraries loaded at run time, for the features that need them (SDL2 for --window,
// libpng for --png), so that mibo starts without them and pays for none of them on a
// run that does not use them.
#pragma once

#include <string>

namespace mibo {

// What a missing library means for the user: the feature, the library's file name and
// the Debian package that holds it.
struct LibraryNeed {
  const char* feature;  // "--window"
  const char* what;     // "SDL2"
  const char* soname;   // "libSDL2-2.0.so.0"
  const char* package;  // "libsdl2-2.0-0"
};

// Opens the library (it stays loaded for the rest of the run: a library may leave threads
// or exit handlers behind); nullptr with a message naming it and its package.
void* openLibrary(const LibraryNeed& need, std::string& error);

// A function of an open library, or nullptr with the message set.
void* findFunction(void* library, const LibraryNeed& need, const char* name, std::string& error);

// A function of a library this run has already loaded, or nullptr; for a callback that
// is handed nothing but the library's own handle.
void* loadedFunction(const char* soname, const char* name);

// One function of an open library into a typed pointer; false with the message set.
template <typename Function>
bool bindFunction(void* library, const LibraryNeed& need, const char* name, Function& function,
                  std::string& error) {
  void* symbol = findFunction(library, need, name, error);
  function = reinterpret_cast<Function>(symbol);
  return symbol != nullptr;
}

}  // namespace mibo
