// Preloaded into mibo by the window tests: SDL2 is not there (every dlopen of a name
// holding "libSDL2" fails as on a machine without it), all else loads as usual.
#include <dlfcn.h>

#include <cstring>

extern "C" void* dlopen(const char* file, int mode) {
  using Open = void* (*)(const char*, int);
  static const Open next = reinterpret_cast<Open>(::dlsym(RTLD_NEXT, "dlopen"));
  if (file != nullptr && std::strstr(file, "libSDL2") != nullptr) return nullptr;
  return next != nullptr ? next(file, mode) : nullptr;
}
