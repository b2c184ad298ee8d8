// Preloaded into mibo by the tests of libraries loaded at run time: every dlopen of a name
// holding MIBO_HIDE_LIBRARY ("libSDL2", "libpng") fails as on a machine without that
// library; all else loads as usual.
#include <dlfcn.h>

#include <cstdlib>
#include <cstring>

extern "C" void* dlopen(const char* file, int mode) {
  using Open = void* (*)(const char*, int);
  static const Open next = reinterpret_cast<Open>(::dlsym(RTLD_NEXT, "dlopen"));
  const char* hidden = std::getenv("MIBO_HIDE_LIBRARY");
  if (file != nullptr && hidden != nullptr && *hidden != '\0' &&
      std::strstr(file, hidden) != nullptr) {
    return nullptr;
  }
  return next != nullptr ? next(file, mode) : nullptr;
}
