// Reading text files the way MS-DOS text mode handed them to a program: CR LF reduced
// to a line feed, reads of at most 255 bytes, Ctrl-Z as the end of the file.
#include "platform/text_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/line_stops.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace mibo {

namespace {

// Bytes of an open file descriptor, closed with the source.
class FdSource : public ByteSource {
 public:
  explicit FdSource(int fd) : fd_(fd) {}
  ~FdSource() override { ::close(fd_); }
  FdSource(const FdSource&) = delete;
  FdSource& operator=(const FdSource&) = delete;

  // One read(2), retried when a signal interrupts it.
  long read(char* buffer, std::size_t size) override {
    while (true) {
      const ssize_t n = ::read(fd_, buffer, size);
      if (n >= 0) return static_cast<long>(n);
      if (errno != EINTR) return -1;
    }
  }

 private:
  int fd_;
};

// How many bytes from start on are neither CR, LF nor Ctrl-Z, looking at most at size.
std::size_t ordinaryBytes(const char* start, std::size_t size) {
  std::size_t i = 0;
#if defined(__SSE2__)
  // Sixteen bytes a step: logs are read again at every change of period.
  const __m128i lf = _mm_set1_epi8('\n');
  const __m128i cr = _mm_set1_epi8('\r');
  const __m128i eof = _mm_set1_epi8(kCtrlZ);
  for (; i + 16 <= size; i += 16) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(start + i));
    const __m128i hit = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(v, lf), _mm_cmpeq_epi8(v, cr)),
                                     _mm_cmpeq_epi8(v, eof));
    const int mask = _mm_movemask_epi8(hit);
    if (mask != 0) return i + static_cast<std::size_t>(__builtin_ctz(static_cast<unsigned>(mask)));
  }
#endif
  for (; i < size; ++i) {
    const char c = start[i];
    if (c == '\n' || c == '\r' || c == kCtrlZ) break;
  }
  return i;
}

}  // namespace

void LineBuffer::assign(std::string_view bytes) {
  length = std::min(bytes.size(), kCapacity - 1);
  bytes.copy(text, length);
  text[length] = '\0';
}

void DosLineReader::restart(std::unique_ptr<ByteSource> source) {
  source_ = std::move(source);
  words_ = 0;
  chunkLength_ = 0;
  chunkPos_ = 0;
  chunkStart_ = 0;
  eof_ = false;
  error_ = false;
  ctrlZ_ = false;
  midLine_ = false;
  plain_ = true;
}

bool DosLineReader::fill() {
  if (eof_) return false;
  const long n = source_ ? source_->read(chunk_, kChunk) : 0;
  if (n < 0) {
    error_ = true;
    eof_ = true;
    return false;
  }
  if (n == 0) {
    eof_ = true;
    return false;
  }
  chunkStart_ += static_cast<std::uint64_t>(chunkLength_);
  chunkLength_ = std::min(n, static_cast<long>(kChunk));
  chunkPos_ = 0;
  markChunk();
  return true;
}

void DosLineReader::markChunk() {
  const auto length = static_cast<std::size_t>(chunkLength_);
  words_ = (length + 63) / 64;
  std::memset(chunk_ + length, 0, words_ * 64 + 1 - length);
  markLineStops(chunk_, words_, stops_, fastestStopScan());
  // Bytes past the end of a short read are left over from before: they stop nothing.
  if (const std::size_t tail = length % 64; tail != 0) {
    stops_[words_ - 1] &= (std::uint64_t{1} << tail) - 1;
  }
}

int DosLineReader::peekByte() {
  if (eof_) return -1;
  if (chunkPos_ >= chunkLength_ && !fill()) return -1;
  const int b = static_cast<unsigned char>(chunk_[chunkPos_]);
  if (b == kCtrlZ) {
    // Nothing after a Ctrl-Z is ever read.
    eof_ = true;
    ctrlZ_ = true;
    return -1;
  }
  return b;
}

int DosLineReader::takeByte() {
  const int b = peekByte();
  if (b < 0) return -1;
  ++chunkPos_;
  if (b == '\r' && peekByte() == '\n') {
    ++chunkPos_;
    return '\n';
  }
  return b;
}

bool DosLineReader::nextPiece(LineBuffer& buf) {
  const bool got = carefulPiece(buf);
  plain_ = !error_ && !eof_ && !midLine_;
  return got;
}

bool DosLineReader::carefulPiece(LineBuffer& buf) {
  buf.length = 0;
  buf.text[0] = '\0';
  if (error_) return false;
  std::size_t length = 0;
  bool lineEnd = false;
  while (length < kMaxPiece) {
    // Ordinary bytes go over in one copy; only CR, LF and Ctrl-Z need a closer look.
    if (!eof_ && chunkPos_ < chunkLength_) {
      const char* start = chunk_ + chunkPos_;
      const std::size_t avail =
          std::min(static_cast<std::size_t>(chunkLength_ - chunkPos_), kMaxPiece - length);
      const std::size_t plain = ordinaryBytes(start, avail);
      std::memcpy(buf.text + length, start, plain);
      length += plain;
      chunkPos_ += static_cast<long>(plain);
      if (length >= kMaxPiece) break;
      // The usual line end, CR LF within the chunk, without the byte-by-byte path.
      if (plain + 1 <
              static_cast<std::size_t>(chunkLength_ - (chunkPos_ - static_cast<long>(plain))) &&
          start[plain] == '\r' && start[plain + 1] == '\n') {
        chunkPos_ += 2;
        buf.text[length++] = '\n';
        lineEnd = true;
        break;
      }
    }
    const int b = takeByte();
    if (b < 0) break;
    buf.text[length++] = static_cast<char>(b);
    if (b == '\n') {
      lineEnd = true;
      break;
    }
  }
  if (error_) return false;
  if (length == 0) {
    if (!midLine_) return false;
    // The file ended right after a full 255-byte piece: its line end comes alone.
    buf.text[length++] = '\n';
    lineEnd = true;
  } else if (!lineEnd && length < kMaxPiece) {
    // The last line had no line end; it is handed over like every other.
    buf.text[length++] = '\n';
    lineEnd = true;
  }
  midLine_ = !lineEnd;
  buf.length = length;
  buf.text[length] = '\0';
  return true;
}

int openRegularFile(const std::string& path, struct stat& st) {
  if (path.empty()) return -1;
  if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return -1;
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  if (fd < 0) return -1;
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return -1;
  }
  // O_NONBLOCK stays: it changes nothing for a regular file's reads, and every loading
  // opens each log.
  return fd;
}

std::unique_ptr<DosLineReader> openDosTextFile(const std::string& path) {
  struct stat st {};
  const int fd = openRegularFile(path, st);
  if (fd < 0) return nullptr;
  return std::make_unique<DosLineReader>(std::make_unique<FdSource>(fd));
}

}  // namespace mibo
