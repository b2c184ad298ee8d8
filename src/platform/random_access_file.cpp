// Reading a file by position, and whether its identity can tell a later change.
#include "platform/random_access_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace mibo {

namespace {

std::int64_t nanoseconds(const timespec& t) {
  return static_cast<std::int64_t>(t.tv_sec) * 1000000000 + t.tv_nsec;
}

// File systems that keep times in nanoseconds from the kernel's clock. Elsewhere (FAT's
// two seconds, a server's clock over the network) a change may leave the times as they
// were, so nothing read there is taken again.
bool keepsFineTimes(long type) {
  switch (static_cast<unsigned long>(type)) {
    case 0xEF53UL:      // ext2/3/4: only those with room for nanoseconds, seen below
    case 0x01021994UL:  // tmpfs
    case 0x58465342UL:  // xfs
    case 0x9123683EUL:  // btrfs
    case 0xF2F52010UL:  // f2fs
    case 0x2FC12FC1UL:  // zfs
    case 0x794C7630UL:  // overlayfs, whose times are those of the file system beneath
      return true;
    default:
      return false;
  }
}

// How far apart two writes must be for the second to move the times: the kernel stamps
// files from its coarse clock, a tick at a time. Twice that, for safety.
std::int64_t timestampGranularityNs() {
  timespec res{};
  std::int64_t tick = 4000000;
  if (clock_getres(CLOCK_REALTIME_COARSE, &res) == 0) tick = nanoseconds(res);
  return std::max<std::int64_t>(2 * tick, 10000000);
}

class FdFile : public RandomAccessFile {
 public:
  FdFile(int fd, const FileIdentity& identity, bool settled)
      : fd_(fd), identity_(identity), settled_(settled) {}
  ~FdFile() override { ::close(fd_); }
  FdFile(const FdFile&) = delete;
  FdFile& operator=(const FdFile&) = delete;

  long readAt(std::uint64_t offset, char* buffer, std::size_t size) const override {
    if (offset > static_cast<std::uint64_t>(INT64_MAX)) return 0;
    while (true) {
      const ssize_t n = ::pread(fd_, buffer, size, static_cast<off_t>(offset));
      if (n >= 0) return static_cast<long>(n);
      if (errno != EINTR) return -1;
    }
  }
  const FileIdentity& identity() const override { return identity_; }
  bool settled() const override { return settled_; }

 private:
  int fd_;
  FileIdentity identity_;
  bool settled_;
};

}  // namespace

std::unique_ptr<RandomAccessFile> openRandomAccessFile(const std::string& path) {
  if (path.empty()) return nullptr;
  // The moment of reading is taken before anything of the file is looked at.
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  struct stat st {};
  const int fd = openRegularFile(path, st);
  if (fd < 0) return nullptr;

  FileIdentity identity;
  identity.device = static_cast<std::uint64_t>(st.st_dev);
  identity.inode = static_cast<std::uint64_t>(st.st_ino);
  identity.size = static_cast<std::uint64_t>(st.st_size);
  identity.modifiedNs = nanoseconds(st.st_mtim);
  identity.changedNs = nanoseconds(st.st_ctim);
  struct statfs fs {};
  // ext2 and ext3 keep whole seconds under the same magic: a status-change time with
  // nanoseconds shows the room for them.
  const bool fine = ::fstatfs(fd, &fs) == 0 && keepsFineTimes(static_cast<long>(fs.f_type)) &&
                    st.st_ctim.tv_nsec != 0;
  const std::int64_t before = nanoseconds(now) - timestampGranularityNs();
  const bool settled = fine && identity.modifiedNs < before && identity.changedNs < before;
  return std::make_unique<FdFile>(fd, identity, settled);
}

long RangeSource::read(char* buffer, std::size_t size) {
  if (pos_ >= end_) return 0;
  const std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(size, end_ - pos_));
  const long got = file_.readAt(pos_, buffer, n);
  if (got > 0) pos_ += static_cast<std::uint64_t>(got);
  return got;
}

}  // namespace mibo
