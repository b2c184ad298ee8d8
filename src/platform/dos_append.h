// Appending one whole, durable line to a DOS text file (the adjustment file).
#pragma once

#include <chrono>
#include <cstddef>
#include <string>
#include <string_view>

namespace mibo {

enum class AppendResult {
  Ok,
  CannotOpen,   // missing directory, no permission, a directory in its place
  Unreadable,   // the existing content could not be examined
  HiddenByEof,  // a Ctrl-Z followed by other text would hide the line
  WriteFailed,  // short write, full disk or size limit; the file is as it was
  SyncFailed,   // the file could not be made durable; it is as it was
  BadLine,      // the line itself holds a line feed or a Ctrl-Z
  NotLocked,    // another process held the file's lock past the wait, or no lock works
};

// How long an append waits for another process's append to the same file. Appends take
// milliseconds each; only a holder that hangs makes anyone wait this long.
inline constexpr std::chrono::milliseconds kAppendLockWait{5000};

// Appends one line with CR LF, creating the file when missing. The line is given
// without its line end (a trailing LF or CR LF is taken off). When the file holds a
// Ctrl-Z, everything from the first one on is cut away if only Ctrl-Z, CR and LF
// follow it; otherwise the append is refused. A last line without a line end gets one
// first. Fix-up and line go out in one write, undone if it falls short; the file is
// synced before Ok is returned, and its directory too when the file may be new (a
// directory that cannot be synced, such as one the user may not read, still gives Ok:
// the line is in the file and stays there). The file must be
// a regular one (after symbolic links). All of it, from the look at the file's end to
// the sync or the undo, happens under an exclusive lock on the file, so appends from
// several processes at once follow one another; readers take no lock and see a line
// either whole or not at all.
AppendResult appendDosLine(const std::string& path, std::string_view line);

// The write the appender makes (pwrite's contract: bytes written or -1 with errno).
// Tests pass their own to see a short write undone, and a shorter wait for the lock.
using AppendWriteFunction = long (*)(int fd, const char* data, std::size_t size, long long offset);
AppendResult appendDosLine(const std::string& path, std::string_view line,
                           AppendWriteFunction write,
                           std::chrono::milliseconds lockWait = kAppendLockWait);

}  // namespace mibo
