// Text files as MS-DOS text mode saw them: CR LF to LF, at most 255 bytes a read,
// Ctrl-Z ends the file.
#pragma once

#include <sys/stat.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>

namespace mibo {

// The byte that ends a text file for MS-DOS text mode: nothing after it is read.
constexpr char kCtrlZ = 0x1A;

// The buffer every line of every text file is read into; parsers address it by 0-based
// column. `text` is zero-terminated after `length` bytes; the line feed is kept.
struct LineBuffer {
  static constexpr std::size_t kCapacity = 256;
  char text[kCapacity] = {};
  std::size_t length = 0;

  // The byte at a 0-based column, or 0 past the end of the line.
  unsigned char at(std::size_t column) const {
    return column < length && column < kCapacity ? static_cast<unsigned char>(text[column]) : 0;
  }
  void assign(std::string_view bytes);
  // Holds a whole line: its content (at most 254 bytes) and the line feed.
  void setLine(std::string_view content) {
    std::memcpy(text, content.data(), content.size());
    text[content.size()] = '\n';
    text[content.size() + 1] = '\0';
    length = content.size() + 1;
  }
  std::string_view view() const { return {text, length}; }
};

// Raw bytes of a file; tests implement it to inject faults.
class ByteSource {
 public:
  virtual ~ByteSource() = default;
  // Fills up to size bytes; returns the count, 0 at the end, -1 on a read error.
  virtual long read(char* buffer, std::size_t size) = 0;
};

class DosLineReader {
 public:
  explicit DosLineReader(std::unique_ptr<ByteSource> source) : source_(std::move(source)) {}
  // Reads another source from its start, as a new reader would, keeping the buffers.
  void restart(std::unique_ptr<ByteSource> source);
  // Reads the next line (or the next 255-byte piece) into buf; false at the end of the
  // file or on a read error. A last line without a line end gets one.
  bool next(LineBuffer& buf) {
    bool whole = false;
    forWholeLines([&](const char* text, std::size_t length) {
      buf.setLine(std::string_view(text, length));
      whole = true;
      return false;
    });
    return whole || nextPiece(buf);
  }
  // The fastest reading: hands the whole lines that follow in the reader's buffer, one
  // after another, to use(text, length) (the bytes before the line end, at most 254,
  // valid during the call) until use returns false or a line needs the careful path: one
  // not ending in LF or CR LF, one holding a Ctrl-Z, a longer one, or one past the
  // buffer. Then nextPiece reads the next line or piece into a buffer.
  template <class Use>
  void forWholeLines(Use&& use) {
    if (!plain_ || chunkPos_ >= chunkLength_) return;
    const char* chunk = chunk_;
    const std::size_t words = words_;
    auto pos = static_cast<std::size_t>(chunkPos_);
    std::size_t word = pos / 64;
    std::uint64_t bits = stops_[word] & (~std::uint64_t{0} << (pos % 64));
    for (;;) {
      if (bits == 0) {
        // The buffer ends, or the line is too long to be whole.
        do {
          if (++word >= words || word * 64 > pos + kMaxPiece) {
            chunkPos_ = static_cast<long>(pos);
            return;
          }
          bits = stops_[word];
        } while (bits == 0);
      }
      const std::size_t stop = word * 64 + static_cast<std::size_t>(__builtin_ctzll(bits));
      bits &= bits - 1;
      if (chunk[stop] != '\n') break;
      const std::size_t end = stop > pos && chunk[stop - 1] == '\r' ? stop - 1 : stop;
      if (end - pos >= kMaxPiece) break;
      const char* text = chunk + pos;
      const std::size_t length = end - pos;
      pos = stop + 1;
      if (!use(text, length)) break;
    }
    chunkPos_ = static_cast<long>(pos);
  }
  // Reads the next line or piece into buf the careful way, byte by byte, as next() would;
  // false at the end. Handles pieces, lone CRs, Ctrl-Z, refills and the end.
  bool nextPiece(LineBuffer& buf);
  // True when the stream reported a read error (the caller prints "Read Error").
  bool readError() const { return error_; }
  // True when a Ctrl-Z ended the text.
  bool endedByCtrlZ() const { return ctrlZ_; }
  // Where a byte that forWholeLines handed over lies, counted from the source's start.
  std::uint64_t offsetOf(const char* text) const {
    return chunkStart_ + static_cast<std::uint64_t>(text - chunk_);
  }
  // Where the next byte to read lies, counted from the source's start: once a Ctrl-Z
  // ended the text, where the Ctrl-Z lies.
  std::uint64_t offset() const { return chunkStart_ + static_cast<std::uint64_t>(chunkPos_); }

 private:
  static constexpr std::size_t kChunk = 65536;
  static constexpr std::size_t kWords = kChunk / 64;
  static constexpr std::size_t kMaxPiece = LineBuffer::kCapacity - 1;

  bool carefulPiece(LineBuffer& buf);
  bool fill();
  // Marks the chunk's stops, 64 bytes to a word: every LF and every Ctrl-Z.
  void markChunk();
  int peekByte();
  int takeByte();
  std::unique_ptr<ByteSource> source_;
  // A word more than a read fills: the marks of the last word read past the end. Neither
  // array is cleared up front (markChunk clears the rest of the last word), so a small
  // file costs only the pages it fills.
  alignas(64) char chunk_[kChunk + 64];
  std::uint64_t stops_[kWords];
  std::size_t words_ = 0;
  long chunkLength_ = 0;
  long chunkPos_ = 0;
  std::uint64_t chunkStart_ = 0;  // where the chunk lies in the source
  bool eof_ = false;              // end of the bytes, a Ctrl-Z, or a read error
  bool error_ = false;
  bool ctrlZ_ = false;
  bool midLine_ = false;  // the last piece handed over ended without a line feed
  bool plain_ = true;     // none of the three above
};

// Opens a file for reading as MS-DOS did: nullptr when it cannot be opened or is no
// regular file after following symbolic links (a directory, a device, a FIFO).
std::unique_ptr<DosLineReader> openDosTextFile(const std::string& path);

// A descriptor open for reading on path when it is a regular file after following
// links, -1 otherwise; st holds what fstat said of the open file. A device (/dev/zero
// never ends), a FIFO or a socket counts as not there: it is looked at before the open,
// which a device could notice, and opened without blocking, so that a FIFO put in its
// place meanwhile cannot hang the open.
int openRegularFile(const std::string& path, struct stat& st);

}  // namespace mibo
