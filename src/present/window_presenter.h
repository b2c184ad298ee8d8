// The window presenter: the composed screen in an SDL2 window, its keys read as the
// PC-98's. SDL2 is loaded only when the window opens, so mibo links no SDL2.
#pragma once

#include <memory>

#include "present/presenter.h"

namespace mibo {

// A window showing the composed screen. Its start() loads SDL2 (sdlLibrary, or SDL2's
// usual library name when null) and fails with a message naming the library and its
// Debian package when that cannot be loaded.
std::unique_ptr<Presenter> makeWindowPresenter(const Screen& screen, DosConsole& console,
                                               const char* sdlLibrary = nullptr);

}  // namespace mibo
