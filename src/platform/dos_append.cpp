// Appending one line to a DOS text file so that every reader sees it, whole and on its
// own line, so that a failure leaves the file as it was and is reported, and so that
// several processes appending at once never lose or mix a line.
//
// The lock is an fcntl write lock on the whole file: it reaches the server on NFS, the
// kernel drops it with the last descriptor when its holder dies (even by SIGKILL), and
// it leaves nothing behind on disk. Where the kernel has them it is an open file
// description lock, owned by this one open rather than by the process, so that closing
// another descriptor of the same file elsewhere in the program cannot drop it.
#include "platform/dos_append.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

#include "platform/text_file.h"

namespace mibo {

namespace {

// The real write: one pwrite, retried only when a signal came before any byte went out.
long systemWrite(int fd, const char* data, std::size_t size, long long offset) {
  while (true) {
    const ssize_t n = ::pwrite(fd, data, size, static_cast<off_t>(offset));
    if (n >= 0) return static_cast<long>(n);
    if (errno != EINTR) return -1;
  }
}

// A file-size limit must fail the write, not kill the program.
void ignoreFileSizeSignal() {
  struct sigaction action {};
  action.sa_handler = SIG_IGN;
  sigemptyset(&action.sa_mask);
  sigaction(SIGXFSZ, &action, nullptr);
}

// What the scan of the existing content found.
struct Content {
  long long size = 0;         // bytes in the file
  long long cut = -1;         // offset of the first Ctrl-Z, -1 when there is none
  bool textAfterEof = false;  // something other than Ctrl-Z, CR, LF after it
  char lastKept = '\n';       // last byte before the cut ('\n' for an empty file)
  std::string tail;           // the bytes from the cut on (only Ctrl-Z, CR, LF)
};

// Reads the whole file once; false on a read error.
bool scanContent(int fd, Content& content) {
  char chunk[4096];
  long long offset = 0;
  while (true) {
    const ssize_t n = ::pread(fd, chunk, sizeof chunk, static_cast<off_t>(offset));
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    if (n == 0) break;
    for (ssize_t i = 0; i < n; ++i) {
      const char b = chunk[i];
      if (content.cut < 0) {
        if (b == kCtrlZ) {
          content.cut = offset + i;
          content.tail.push_back(b);
        } else {
          content.lastKept = b;
        }
      } else {
        if (b != kCtrlZ && b != '\r' && b != '\n') content.textAfterEof = true;
        if (!content.textAfterEof) content.tail.push_back(b);
      }
    }
    offset += n;
  }
  content.size = offset;
  return true;
}

// Puts the file back as it was before the append (best effort: it is already failing).
void undo(int fd, const Content& content) {
  if (content.cut >= 0 && !content.tail.empty()) {
    systemWrite(fd, content.tail.data(), content.tail.size(), content.cut);
  }
  if (::ftruncate(fd, static_cast<off_t>(content.size)) != 0) {
    // Nothing more can be done; the caller reports the failure it already has.
  }
}

// Makes the creation of a file durable by syncing the directory that holds it, where
// the directory can be opened and synced.
void syncDirectoryOf(const std::string& path) {
  std::filesystem::path dir = std::filesystem::path(path).parent_path();
  if (dir.empty()) dir = ".";
  const int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  if (::fsync(fd) != 0) {
    // Nothing more can be done: the file itself is synced.
  }
  ::close(fd);
}

// Opens the file for reading and writing, creating it when missing.
int openForAppend(const std::string& path, bool& created) {
  created = false;
  for (int attempt = 0; attempt < 2; ++attempt) {
    int fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd >= 0 || errno != ENOENT) return fd;
    fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY | O_NONBLOCK, 0666);
    if (fd >= 0) {
      created = true;
      return fd;
    }
    if (errno != EEXIST) return -1;
  }
  return -1;
}

using Clock = std::chrono::steady_clock;

// Takes the write lock on the whole file, waiting for another holder until the deadline;
// false when it could not be had. Polled rather than blocking, so the wait has an end
// whatever the holder does.
bool lockWholeFile(int fd, Clock::time_point deadline) {
  struct flock lock {};
  lock.l_type = F_WRLCK;
  lock.l_whence = SEEK_SET;
#ifdef F_OFD_SETLK
  int command = F_OFD_SETLK;
#else
  int command = F_SETLK;
#endif
  auto pause = std::chrono::milliseconds(1);
  while (true) {
    if (::fcntl(fd, command, &lock) == 0) return true;
    if (errno == EINTR) continue;
#ifdef F_OFD_SETLK
    // A kernel without open file description locks: the process's own lock will do, as
    // only one thread appends.
    if (errno == EINVAL && command == F_OFD_SETLK) {
      command = F_SETLK;
      continue;
    }
#endif
    if (errno != EACCES && errno != EAGAIN) return false;
    const auto now = Clock::now();
    if (now >= deadline) return false;
    std::this_thread::sleep_for(std::min<Clock::duration>(pause, deadline - now));
    pause = std::min(pause * 2, std::chrono::milliseconds(20));
  }
}

// True when the path still names the open file, whose state it gives: while this call
// waited for the lock, an append that failed on the file it had just created may have
// removed it.
bool stillAtPath(int fd, const std::string& path, struct stat& open) {
  struct stat named {};
  return ::fstat(fd, &open) == 0 && open.st_nlink > 0 && ::stat(path.c_str(), &named) == 0 &&
         named.st_dev == open.st_dev && named.st_ino == open.st_ino;
}

// The append itself, on an open regular file held under the lock; undoes its own
// changes on failure. The directory is synced too when the file may be new.
AppendResult appendOpen(int fd, const std::string& path, std::string_view line,
                        AppendWriteFunction write, bool syncDirectory) {
  Content content;
  if (!scanContent(fd, content)) return AppendResult::Unreadable;
  if (content.textAfterEof) return AppendResult::HiddenByEof;

  const long long at = content.cut >= 0 ? content.cut : content.size;
  std::string data;
  if (at > 0 && content.lastKept == '\r') {
    data = "\n";
  } else if (at > 0 && content.lastKept != '\n') {
    data = "\r\n";
  }
  data.append(line);
  data.append("\r\n");

  const long written = write(fd, data.data(), data.size(), at);
  if (written < 0 || static_cast<std::size_t>(written) != data.size()) {
    undo(fd, content);
    return AppendResult::WriteFailed;
  }
  const long long end = at + static_cast<long long>(data.size());
  if (end < content.size && ::ftruncate(fd, static_cast<off_t>(end)) != 0) {
    undo(fd, content);
    return AppendResult::WriteFailed;
  }
  if (::fsync(fd) != 0) {
    undo(fd, content);
    return AppendResult::SyncFailed;
  }
  // The line is in the file and on the disk; only the name of a file created moments
  // ago may not be yet. A directory that cannot be synced (one the user may not read)
  // does not take the line back: every later reading sees it, and a failure reported
  // now would have the user enter it twice.
  if (syncDirectory) syncDirectoryOf(path);
  return AppendResult::Ok;
}

}  // namespace

AppendResult appendDosLine(const std::string& path, std::string_view line) {
  return appendDosLine(path, line, systemWrite);
}

AppendResult appendDosLine(const std::string& path, std::string_view line,
                           AppendWriteFunction write, std::chrono::milliseconds lockWait) {
  ignoreFileSizeSignal();
  if (!line.empty() && line.back() == '\n') line.remove_suffix(1);
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  if (line.find('\n') != std::string_view::npos || line.find(kCtrlZ) != std::string_view::npos) {
    return AppendResult::BadLine;
  }
  if (path.empty()) return AppendResult::CannotOpen;
  if (write == nullptr) write = systemWrite;

  const auto deadline = Clock::now() + lockWait;
  while (true) {
    // A device, FIFO or socket is refused before it is opened: opening some of them
    // already does something.
    struct stat named {};
    if (::stat(path.c_str(), &named) == 0 && !S_ISREG(named.st_mode)) {
      return AppendResult::CannotOpen;
    }
    bool created = false;
    const int fd = openForAppend(path, created);
    if (fd < 0) return AppendResult::CannotOpen;
    // What was opened is checked again: the name may have changed since.
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
      ::close(fd);
      return AppendResult::CannotOpen;
    }
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags >= 0) ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);

    if (!lockWholeFile(fd, deadline)) {
      ::close(fd);
      return AppendResult::NotLocked;
    }
    // The fresh look, under the lock.
    struct stat locked {};
    if (!stillAtPath(fd, path, locked)) {
      ::close(fd);
      if (Clock::now() >= deadline) return AppendResult::NotLocked;
      continue;
    }
    // An empty file may be one another process has just created and whose name it has
    // not yet made durable.
    const bool wasEmpty = locked.st_size == 0;
    const AppendResult result = appendOpen(fd, path, line, write, created || wasEmpty);
    // A file this call created and could not fill is taken away again, still under the
    // lock, unless another append got to it first.
    if (result != AppendResult::Ok && created && wasEmpty) ::unlink(path.c_str());
    ::close(fd);
    return result;
  }
}

}  // namespace mibo
