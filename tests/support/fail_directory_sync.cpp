// Preloaded into mibo by the tests of a directory that cannot be synced: with
// MIBO_FAIL_DIRECTORY_SYNC set, every fsync of a directory fails with EIO, as on a file
// system that refuses it; every other fsync goes through.
#include <dlfcn.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdlib>

extern "C" int fsync(int fd) {
  using Sync = int (*)(int);
  static const Sync next = reinterpret_cast<Sync>(::dlsym(RTLD_NEXT, "fsync"));
  struct stat st {};
  if (std::getenv("MIBO_FAIL_DIRECTORY_SYNC") != nullptr && ::fstat(fd, &st) == 0 &&
      S_ISDIR(st.st_mode)) {
    errno = EIO;
    return -1;
  }
  if (next == nullptr) {
    errno = ENOSYS;
    return -1;
  }
  return next(fd);
}
