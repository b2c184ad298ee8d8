// Writing where the user said without replacing what is not a regular file: links are
// followed by hand so that a replacement lands beside the target, not over the link.
#include "platform/output_file.h"

#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace mibo {

namespace {

// As many links as the kernel follows in one path.
constexpr int kMaxLinks = 40;

std::string directoryOf(const std::string& path) {
  const auto slash = path.rfind('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// The path with every symbolic link at its end followed; false with errno set for a
// loop of links.
bool followLinks(const std::string& path, std::string& target) {
  target = path;
  for (int i = 0; i < kMaxLinks; ++i) {
    struct stat st {};
    if (::lstat(target.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return true;
    char link[PATH_MAX];
    const ssize_t length = ::readlink(target.c_str(), link, sizeof link);
    if (length < 0) return true;
    std::string next(link, static_cast<std::size_t>(length));
    if (next.empty() || next[0] != '/') next = directoryOf(target) + next;
    target = next;
  }
  errno = ELOOP;
  return false;
}

// What a node that is never written is, for the message.
const char* refusedKind(mode_t mode) {
  if (S_ISBLK(mode)) return "a block device";
  if (S_ISSOCK(mode)) return "a socket";
  return "not a regular file, FIFO or character device";
}

}  // namespace

OutputFile::~OutputFile() {
  if (file_ != nullptr && !standardOutput_) std::fclose(file_);
  if (!temporary_.empty()) ::unlink(temporary_.c_str());
}

bool OutputFile::openStandardOutput(bool refuseTerminal, std::string& error) {
  if (refuseTerminal && ::isatty(STDOUT_FILENO) == 1) {
    error = "standard output is a terminal: give a file, or send it through a pipe";
    return false;
  }
  standardOutput_ = true;
  file_ = stdout;
  return true;
}

bool OutputFile::open(const std::string& path, Regular regular, std::string& error,
                      bool refuseTerminal) {
  if (path == "-") return openStandardOutput(refuseTerminal, error);
  path_ = path;
  const auto failed = [&](int reason) {
    error = "cannot write " + path + ": " + std::strerror(reason);
    return false;
  };
  if (!followLinks(path, target_)) return failed(errno);
  struct stat st {};
  const bool exists = ::stat(target_.c_str(), &st) == 0;
  if (!exists && errno != ENOENT) return failed(errno);
  int fd = -1;
  if (exists && (S_ISFIFO(st.st_mode) || S_ISCHR(st.st_mode))) {
    fd = ::open(target_.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return failed(errno);
    if (refuseTerminal && ::isatty(fd) == 1) {
      ::close(fd);
      error = "cannot write " + path + ": it is a terminal";
      return false;
    }
  } else if (exists && S_ISDIR(st.st_mode)) {
    return failed(EISDIR);
  } else if (exists && !S_ISREG(st.st_mode)) {
    error =
        "cannot write " + path + ": it is " + refusedKind(st.st_mode) + ", which is never written";
    return false;
  } else if (regular == Regular::Truncate) {
    fd = ::open(target_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOCTTY | O_CLOEXEC, 0666);
    if (fd < 0) return failed(errno);
  } else {
    temporary_ = directoryOf(target_) + ".mibo-XXXXXX";
    fd = ::mkstemp(temporary_.data());
    if (fd < 0) {
      temporary_.clear();
      return failed(errno);
    }
    // mkstemp makes the file private; the replacement keeps the old file's permissions,
    // a new one gets the usual ones.
    mode_t mode = 0;
    if (exists) {
      mode = st.st_mode & 07777;
    } else {
      const mode_t mask = ::umask(0);
      ::umask(mask);
      mode = static_cast<mode_t>(0666 & ~mask);
    }
    ::fchmod(fd, mode);
  }
  file_ = ::fdopen(fd, "wb");
  if (file_ == nullptr) {
    const int reason = errno;
    ::close(fd);
    return failed(reason);
  }
  return true;
}

void OutputFile::fail(int error) {
  if (error_ == 0) error_ = error != 0 ? error : EIO;
}

bool OutputFile::write(std::string_view bytes) {
  if (file_ == nullptr) {
    fail(EBADF);
    return false;
  }
  if (error_ != 0) return false;
  errno = 0;
  if (std::fwrite(bytes.data(), 1, bytes.size(), file_) != bytes.size()) fail(errno);
  return error_ == 0;
}

std::string OutputFile::shownName() const {
  return standardOutput_ ? std::string("to standard output") : path_;
}

bool OutputFile::commit(std::string& error) {
  if (file_ == nullptr) {
    error = "cannot write " + shownName() + ": " + std::strerror(EBADF);
    return false;
  }
  errno = 0;
  if (std::fflush(file_) != 0 || std::ferror(file_) != 0) fail(errno);
  if (!standardOutput_) {
    if (!temporary_.empty() && error_ == 0 && ::fsync(::fileno(file_)) != 0) fail(errno);
    errno = 0;
    if (std::fclose(file_) != 0) fail(errno);
    file_ = nullptr;
    if (!temporary_.empty() && error_ == 0) {
      if (std::rename(temporary_.c_str(), target_.c_str()) != 0) {
        fail(errno);
      } else {
        temporary_.clear();
      }
    }
  }
  if (error_ != 0) {
    error = "cannot write " + shownName() + ": " + std::strerror(error_);
    return false;
  }
  return true;
}

}  // namespace mibo
