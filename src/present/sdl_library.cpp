// dlopen and dlsym of the SDL2 functions. The library is never closed: SDL may leave
// threads and exit handlers of its own behind, which must not lose their code.
#include "present/sdl_library.h"

#include <dlfcn.h>

namespace mibo {

namespace {

// One function by its SDL name; false when the library lacks it (an SDL2 too old).
template <typename Function>
bool bind(void* handle, const char* name, Function& function) {
  void* symbol = ::dlsym(handle, name);
  if (symbol == nullptr) return false;
  function = reinterpret_cast<Function>(symbol);
  return true;
}

}  // namespace

bool loadSdlLibrary(const char* soname, SdlLibrary& sdl, std::string& error) {
  const std::string needs =
      std::string("--window needs SDL2 (") + soname + ", Debian package " + kSdlPackage + ")";
  void* handle = ::dlopen(soname, RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
  if (handle == nullptr) {
    const char* why = ::dlerror();
    error = needs + ": " + (why != nullptr ? why : "it cannot be loaded");
    return false;
  }
  SdlLibrary loaded;
#define MIBO_SDL_BIND(name)                                              \
  if (!bind(handle, "SDL_" #name, loaded.name)) {                        \
    error = needs + ": SDL_" #name " is missing from it (SDL2 too old)"; \
    return false;                                                        \
  }
  MIBO_SDL_FUNCTIONS(MIBO_SDL_BIND)
#undef MIBO_SDL_BIND
  sdl = loaded;
  return true;
}

}  // namespace mibo
