// The window presenter: the composed screen in an SDL2 window, its keys read as the
// PC-98's. A library of its own, so that the rest of the program does without SDL2.
#pragma once

#include <memory>

#include "present/presenter.h"

namespace mibo {

// A window showing the composed screen (SDL2).
std::unique_ptr<Presenter> makeWindowPresenter(const Screen& screen, DosConsole& console);

}  // namespace mibo
