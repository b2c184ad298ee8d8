// Stand-in for the MS-DOS console: the program's few messages for standard output, in
// Shift-JIS, converted to the user's codeset; held while a presenter owns the terminal.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>

namespace mibo {

class DosConsole {
 public:
  explicit DosConsole(std::FILE* out = stdout) : out_(out) {}
  // Writes Shift-JIS bytes (converted) now, or later while held.
  void write(std::string_view sjis);
  // While held, messages wait; releasing writes them out in order.
  void hold();
  void release();
  bool held() const { return held_; }
  // Everything ever written, as Shift-JIS, for tests.
  const std::string& transcript() const { return transcript_; }

 private:
  std::FILE* out_;
  bool held_ = false;
  std::string pending_;
  std::string transcript_;
};

}  // namespace mibo
