// Files read by position, several places at once, and what tells one version of a file
// from the next: so that a log read before need not be read again while it is unchanged.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "platform/text_file.h"

namespace mibo {

// Where a file lives, its size and its modification and status-change times (ns).
struct FileIdentity {
  std::uint64_t device = 0;
  std::uint64_t inode = 0;
  std::uint64_t size = 0;
  std::int64_t modifiedNs = 0;
  std::int64_t changedNs = 0;
  bool operator==(const FileIdentity&) const = default;
};

class RandomAccessFile {
 public:
  virtual ~RandomAccessFile() = default;
  // Up to size bytes from offset into buffer: the count, 0 at the end, -1 on a read
  // error. Safe to call from several threads at once.
  virtual long readAt(std::uint64_t offset, char* buffer, std::size_t size) const = 0;
  // The file as it was when opened.
  virtual const FileIdentity& identity() const = 0;
  // True when any later change of the file is bound to show in its identity: its times
  // lie further back than the file system's timestamp granularity from the moment it
  // was opened, on a file system whose timestamps can be trusted to that degree. A file
  // written just before it was opened may be written again within the same tick.
  virtual bool settled() const = 0;
};

// Opens a regular file (after following symbolic links) for reading by position;
// nullptr when it cannot be opened or is no regular file, as openDosTextFile.
std::unique_ptr<RandomAccessFile> openRandomAccessFile(const std::string& path);

// The bytes of a file from `begin` up to `end` (or to the file's end), in reads of at
// most the size asked, for a DosLineReader.
class RangeSource : public ByteSource {
 public:
  static constexpr std::uint64_t kToTheEnd = ~std::uint64_t{0};
  RangeSource(const RandomAccessFile& file, std::uint64_t begin, std::uint64_t end = kToTheEnd)
      : file_(file), pos_(begin), end_(end) {}
  long read(char* buffer, std::size_t size) override;

 private:
  const RandomAccessFile& file_;
  std::uint64_t pos_;
  std::uint64_t end_;
};

}  // namespace mibo
