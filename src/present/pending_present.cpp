// Scaffolding until the presenters land; deleted by their authors.
#include "present/presenter.h"

namespace mibo {
std::unique_ptr<Presenter> makeTerminalPresenter(const Screen&, DosConsole&) { return nullptr; }
std::unique_ptr<Presenter> makeWindowPresenter(const Screen&, DosConsole&) { return nullptr; }
std::string textPlaneToUtf8(const Screen&) { return {}; }
bool writeScreenPng(const Screen&, const std::string&, std::string& error) {
  error = "not available";
  return false;
}
}  // namespace mibo
