// Scaffolding until the terminal presenter lands; deleted by its author.
#include "present/presenter.h"

namespace mibo {
std::unique_ptr<Presenter> makeTerminalPresenter(const Screen&, DosConsole&) { return nullptr; }
std::string textPlaneToUtf8(const Screen&) { return {}; }
}  // namespace mibo
