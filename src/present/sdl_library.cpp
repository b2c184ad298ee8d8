/*
 * Opens SDL2 at run time and binds each listed function by name.
 */
#include "present/sdl_library.h"

namespace mibo {

bool loadSdlLibrary(const char* soname, SdlLibrary& sdl, std::string& error) {
  const LibraryNeed need{"--window", "SDL2", soname, kSdlPackage};
  void* library = openLibrary(need, error);
  if (library == nullptr) return false;
  // Bound into a local first, so a failure midway leaves the caller's sdl unchanged.
  SdlLibrary loaded;
#define MIBO_SDL_BIND(name) \
  if (!bindFunction(library, need, "SDL_" #name, loaded.name, error)) return false;
  MIBO_SDL_FUNCTIONS(MIBO_SDL_BIND)
#undef MIBO_SDL_BIND
  sdl = loaded;
  return true;
}

}  // namespace mibo
