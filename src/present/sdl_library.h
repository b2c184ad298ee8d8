// SDL2 loaded at run time, for --window alone: mibo links no SDL2, so it starts and runs
// in a terminal or headless where SDL2 (and the X11, Wayland and sound libraries behind
// it) is not installed.
#pragma once

#include <SDL.h>

#include <string>

#include "platform/shared_library.h"

namespace mibo {

// The SDL2 functions the window presenter calls, typed from SDL's own declarations.
#define MIBO_SDL_FUNCTIONS(X) \
  X(SetHint)                  \
  X(Init)                     \
  X(Quit)                     \
  X(GetError)                 \
  X(GetDisplayUsableBounds)   \
  X(CreateWindow)             \
  X(DestroyWindow)            \
  X(StartTextInput)           \
  X(StopTextInput)            \
  X(WaitEvent)                \
  X(PollEvent)                \
  X(PeepEvents)               \
  X(RegisterEvents)           \
  X(PushEvent)                \
  X(GetWindowSurface)         \
  X(LockSurface)              \
  X(UnlockSurface)            \
  X(MapRGB)                   \
  X(UpdateWindowSurface)

struct SdlLibrary {
#define MIBO_SDL_MEMBER(name) decltype(&::SDL_##name) name = nullptr;
  MIBO_SDL_FUNCTIONS(MIBO_SDL_MEMBER)
#undef MIBO_SDL_MEMBER
};

// SDL2's shared library and the Debian package that holds it.
inline constexpr const char* kSdlLibraryName = "libSDL2-2.0.so.0";
inline constexpr const char* kSdlPackage = "libsdl2-2.0-0";

// Loads the library (soname, normally kSdlLibraryName) and every function; false with a
// message naming the library and its package when that fails.
bool loadSdlLibrary(const char* soname, SdlLibrary& sdl, std::string& error);

}  // namespace mibo
