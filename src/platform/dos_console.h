// Stand-in for the MS-DOS console: the program's few messages for standard output, in
// Shift-JIS, converted to the user's codeset; held while a presenter owns the terminal.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

namespace mibo {

// The PC-98 console control that shows the function-key line again.
inline constexpr std::string_view kShowFunctionKeyLine = "\x1b[>1l";

class DosConsole {
 public:
  // codeset: what to convert to; empty means the codeset of the user's locale.
  explicit DosConsole(std::FILE* out = stdout, std::string codeset = {})
      : out_(out), codeset_(std::move(codeset)) {}
  // Writes whatever is still held, so no message is lost.
  ~DosConsole();
  DosConsole(const DosConsole&) = delete;
  DosConsole& operator=(const DosConsole&) = delete;

  // Writes Shift-JIS bytes (converted) now, or later while held. CR LF goes out as a
  // line feed; other control bytes but line feed and tab show as '?'.
  void write(std::string_view sjis);
  // The function-key line sequence: a PC-98 console control with no meaning on a host
  // terminal, so it is only recorded.
  void showFunctionKeyLine();
  // While held, messages wait; releasing writes them out in order.
  void hold();
  void release();
  bool held() const { return held_; }
  // Everything ever written, as Shift-JIS, for tests.
  const std::string& transcript() const { return transcript_; }
  bool functionKeyLineShown() const { return functionKeyLineShown_; }
  // The errno of the first write that did not go out in full, 0 while every one did.
  int writeError() const { return writeError_; }

 private:
  void emit(std::string_view sjis);
  std::FILE* out_;
  std::string codeset_;
  bool held_ = false;
  bool functionKeyLineShown_ = false;
  int writeError_ = 0;
  std::vector<std::string> pending_;
  std::string transcript_;
};

// The codeset of the user's locale (LC_ALL, LC_CTYPE, LANG), without touching the
// program's own locale; for a locale that is not installed, the codeset its name gives;
// empty when nothing says.
std::string userCodeset();

// Shift-JIS text in the given codeset (empty: the user's locale); UTF-8 when that
// codeset cannot represent all of it.
std::string toUserCodeset(std::string_view sjis, const std::string& codeset = {});

}  // namespace mibo
