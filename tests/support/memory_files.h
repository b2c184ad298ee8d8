// Files held in memory for the reader tests: the context opens them by path, and
// one may report a read error after its bytes.
#pragma once

#include <algorithm>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "state/context.h"

namespace mibo::test {

// Bytes handed out in small reads, then the end or a read error.
class MemorySource : public ByteSource {
 public:
  MemorySource(std::string bytes, bool errorAtEnd)
      : bytes_(std::move(bytes)), errorAtEnd_(errorAtEnd) {}
  // Hands out at most seven bytes a call, so lines arrive in several reads.
  long read(char* buffer, std::size_t size) override {
    if (pos_ >= bytes_.size()) return errorAtEnd_ ? -1 : 0;
    const std::size_t n = std::min({size, bytes_.size() - pos_, std::size_t{7}});
    bytes_.copy(buffer, n, pos_);
    pos_ += n;
    return static_cast<long>(n);
  }

 private:
  std::string bytes_;
  bool errorAtEnd_;
  std::size_t pos_ = 0;
};

// Bytes read by position, as a log is: reads give the end past the bytes, or a read error
// from errorFrom on (-1: never). Its identity is that of one unchanging file per path.
class MemoryRandomAccessFile : public RandomAccessFile {
 public:
  MemoryRandomAccessFile(const std::string& path, std::string bytes, long errorFrom = -1)
      : bytes_(std::move(bytes)), errorFrom_(errorFrom) {
    identity_.device = 1;
    identity_.inode = std::hash<std::string>{}(path);
    identity_.size = bytes_.size();
  }
  long readAt(std::uint64_t offset, char* buffer, std::size_t size) const override {
    std::uint64_t limit = bytes_.size();
    if (errorFrom_ >= 0) {
      limit = std::min<std::uint64_t>(limit, static_cast<std::uint64_t>(errorFrom_));
      if (offset >= limit) return -1;
    }
    if (offset >= limit) return 0;
    const auto n = static_cast<std::size_t>(std::min<std::uint64_t>(size, limit - offset));
    std::memcpy(buffer, bytes_.data() + offset, n);
    return static_cast<long>(n);
  }
  const FileIdentity& identity() const override { return identity_; }
  bool settled() const override { return true; }

 private:
  std::string bytes_;
  long errorFrom_;
  FileIdentity identity_;
};

// A set of in-memory files the context opens instead of the disk, line by line and (the
// logs) by position; records each attempt.
struct MemoryFiles {
  struct File {
    std::string bytes;
    bool errorAtEnd = false;
  };
  std::map<std::string, File> files;
  std::vector<std::string> attempts;

  // Makes ctx open these files (the object must outlive the context's use of it).
  void install(Context& ctx) {
    ctx.openFile = [this](const std::string& path) -> std::unique_ptr<DosLineReader> {
      attempts.push_back(path);
      const auto it = files.find(path);
      if (it == files.end()) return nullptr;
      return std::make_unique<DosLineReader>(
          std::make_unique<MemorySource>(it->second.bytes, it->second.errorAtEnd));
    };
    ctx.openLog = [this](const std::string& path) -> std::unique_ptr<RandomAccessFile> {
      attempts.push_back(path);
      const auto it = files.find(path);
      if (it == files.end()) return nullptr;
      const File& file = it->second;
      return std::make_unique<MemoryRandomAccessFile>(
          path, file.bytes, file.errorAtEnd ? static_cast<long>(file.bytes.size()) : -1);
    };
  }
};

// A fresh context on the heap (it is too large for a comfortable stack frame).
inline std::unique_ptr<Context> freshContext() {
  return std::make_unique<Context>();
}

// Text with '\n' line ends turned into CR LF, as files written on MS-DOS have them.
inline std::string crlf(const std::string& text) {
  std::string out;
  for (char c : text) {
    if (c == '\n') out += '\r';
    out += c;
  }
  return out;
}

}  // namespace mibo::test
