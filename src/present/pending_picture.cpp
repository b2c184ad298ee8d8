// Scaffolding until the window and PNG presenters land; deleted by their author.
#include "present/presenter.h"

namespace mibo {
std::unique_ptr<Presenter> makeWindowPresenter(const Screen&, DosConsole&) { return nullptr; }
bool writeScreenPng(const Screen&, const std::string&, std::string& error) {
  error = "not available";
  return false;
}
}  // namespace mibo
