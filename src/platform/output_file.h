// A file written where the user said: standard output, or a path. A regular file (or a
// new one) is either replaced whole once the writing is done or truncated in place; a
// symbolic link is followed to its target, which is written, never the link replaced; a
// FIFO or a character device is written straight into; anything else is refused.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>

namespace mibo {

class OutputFile {
 public:
  // What becomes of a regular file at the path.
  enum class Regular {
    ReplaceWhenDone,  // a temporary file beside it takes its place when complete
    Truncate,         // emptied and written in place
  };
  OutputFile() = default;
  // Without a commit, a replacement is dropped and the file stays as it was.
  ~OutputFile();
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;

  // Standard output; a terminal is refused when binary output would reach it.
  bool openStandardOutput(bool refuseTerminal, std::string& error);
  // The path ("-" is standard output too); false with the path and the reason.
  bool open(const std::string& path, Regular regular, std::string& error,
            bool refuseTerminal = false);
  // The stream to write to, for writers that want one; null before open.
  std::FILE* stream() const { return file_; }
  // Writes bytes; false once any write has failed (the reason comes with commit).
  bool write(std::string_view bytes);
  // Ends the writing: everything flushed, a replacement put in place; false with the
  // path (or "standard output") and the reason when any of it was not written.
  bool commit(std::string& error);

 private:
  void fail(int error);
  std::string shownName() const;
  std::FILE* file_ = nullptr;
  bool standardOutput_ = false;
  std::string path_;       // as given
  std::string target_;     // the file written: the path with its links followed
  std::string temporary_;  // the replacement being written, when there is one
  int error_ = 0;
};

}  // namespace mibo
