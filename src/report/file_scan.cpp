// The byte-level look at a file for `mibo --check`: one pass over the bytes as they lie
// on disk, with the line ends counted the way the program's text reading counts them.
#include "report/file_scan.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <bitset>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string_view>
#include <vector>

#include "platform/sjis.h"
#include "platform/text_file.h"

namespace mibo {

namespace {

// The longest line content one read takes whole; the line feed makes 255.
constexpr std::int64_t kWholeLine = 254;

class Scanner {
 public:
  explicit Scanner(FileBytes& out) : out_(out) {}

  void feed(std::string_view bytes) {
    for (const char c : bytes) byte(static_cast<unsigned char>(c));
    out_.size += static_cast<std::int64_t>(bytes.size());
  }

  void finish() {
    if (!stopped_) {
      endOfText();
    } else if (textOnLineAfterZ_) {
      ++out_.linesAfterCtrlZ;
    }
    if (utf8Pending_ > 0) out_.validUtf8 = false;
    if (sjisLead_ != 0) ++out_.sjisInvalid;
    countUndefinedCodes();
    if (out_.nonAscii == 0) out_.validUtf8 = true;
  }

 private:
  void byte(unsigned char b) {
    if (stopped_) {
      afterCtrlZ(b);
      return;
    }
    if (b == kCtrlZ) {
      out_.ctrlZLine = out_.lines + 1;
      endOfText();
      stopped_ = true;
      return;
    }
    lineEnds(b);
    if (b >= 0x80) ++out_.nonAscii;
    utf8(b);
    sjis(b);
  }

  // After the Ctrl-Z only line ends and further Ctrl-Zs are harmless.
  void afterCtrlZ(unsigned char b) {
    if (b == '\n') {
      if (textOnLineAfterZ_) ++out_.linesAfterCtrlZ;
      textOnLineAfterZ_ = false;
      return;
    }
    if (b == '\r' || b == kCtrlZ) return;
    out_.textAfterCtrlZ = true;
    textOnLineAfterZ_ = true;
  }

  void lineEnds(unsigned char b) {
    if (b == '\n') {
      // CR LF is one line end; a CR before it is not content.
      endLine(lineLength_ - (previousCr_ ? 1 : 0));
      previousCr_ = false;
      return;
    }
    if (previousCr_) loneCr();
    previousCr_ = b == '\r';
    ++lineLength_;
  }

  void loneCr() {
    if (out_.loneCr++ == 0) out_.firstLoneCrLine = out_.lines + 1;
  }

  void endLine(std::int64_t content) {
    ++out_.lines;
    if (content > kWholeLine) {
      if (out_.longLines++ == 0) out_.firstLongLine = out_.lines;
    }
    if (content > out_.longestLine) out_.longestLine = content;
    lineLength_ = 0;
  }

  // The end of what the program reads: a last line without its line end counts too.
  void endOfText() {
    if (previousCr_) loneCr();
    previousCr_ = false;
    if (lineLength_ > 0) endLine(lineLength_);
  }

  void utf8(unsigned char b) {
    if (utf8Pending_ > 0) {
      if (b < utf8Low_ || b > utf8High_) {
        out_.validUtf8 = false;
        utf8Pending_ = 0;
      } else {
        --utf8Pending_;
        utf8Low_ = 0x80;
        utf8High_ = 0xBF;
        return;
      }
    }
    if (b < 0x80) return;
    utf8Low_ = 0x80;
    utf8High_ = 0xBF;
    if (b >= 0xC2 && b <= 0xDF) {
      utf8Pending_ = 1;
    } else if (b >= 0xE0 && b <= 0xEF) {
      utf8Pending_ = 2;
      if (b == 0xE0) utf8Low_ = 0xA0;   // no overlong forms
      if (b == 0xED) utf8High_ = 0x9F;  // no surrogates
    } else if (b >= 0xF0 && b <= 0xF4) {
      utf8Pending_ = 3;
      if (b == 0xF0) utf8Low_ = 0x90;
      if (b == 0xF4) utf8High_ = 0x8F;
    } else {
      out_.validUtf8 = false;
    }
  }

  void sjis(unsigned char b) {
    if (sjisLead_ != 0) {
      if (b >= 0x40 && b <= 0xFC && b != 0x7F) {
        ++out_.sjisDouble;
        if (sjisLead_ >= 0xE0) ++out_.sjisRareRows;
        codes_.set(static_cast<std::size_t>(sjisLead_) << 8 | b);
        sjisLead_ = 0;
        return;
      }
      // The lead stands alone; the byte after it starts afresh.
      ++out_.sjisInvalid;
      sjisLead_ = 0;
    }
    if (isLeadByte(b)) {
      sjisLead_ = b;
    } else if (b == 0x80 || b == 0xA0 || b >= 0xFD) {
      ++out_.sjisInvalid;
    }
  }

  // Double-byte codes in the right ranges that CP932 still leaves undefined count as
  // bytes that form no character. Each distinct code is converted once.
  void countUndefinedCodes() {
    if (codes_.none()) return;
    std::string probe;
    std::vector<std::size_t> order;
    for (std::size_t code = 0; code < codes_.size(); ++code) {
      if (!codes_.test(code)) continue;
      probe.push_back(static_cast<char>(code >> 8));
      probe.push_back(static_cast<char>(code & 0xFF));
      probe.push_back('\n');
      order.push_back(code);
    }
    const std::string converted = sjisToUtf8(probe);
    std::size_t start = 0;
    std::size_t i = 0;
    while (start < converted.size() && i < order.size()) {
      std::size_t end = converted.find('\n', start);
      if (end == std::string::npos) end = converted.size();
      if (converted.compare(start, end - start, "\xEF\xBF\xBD") == 0) ++out_.sjisInvalid;
      start = end + 1;
      ++i;
    }
  }

  FileBytes& out_;
  bool stopped_ = false;
  bool textOnLineAfterZ_ = false;
  bool previousCr_ = false;
  std::int64_t lineLength_ = 0;
  int utf8Pending_ = 0;
  unsigned char utf8Low_ = 0x80;
  unsigned char utf8High_ = 0xBF;
  unsigned char sjisLead_ = 0;
  std::bitset<65536> codes_;
};

}  // namespace

bool FileBytes::looksUtf8() const {
  if (nonAscii == 0 || !validUtf8) return false;
  // Japanese Shift-JIS text lives mostly in the rows below E0h; UTF-8 read as Shift-JIS
  // falls apart or lands in the rows above.
  return sjisInvalid > 0 || sjisRareRows * 2 > sjisDouble;
}

FileBytes scanFileBytes(const std::string& path) {
  FileBytes out;
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  if (fd < 0) {
    out.openErrno = errno;
    return out;
  }
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    // A device could be read for ever, a pipe would be emptied.
    out.notRegular = true;
    ::close(fd);
    return out;
  }
  out.opened = true;
  Scanner scanner(out);
  std::vector<char> buffer(65536);
  for (;;) {
    const ssize_t n = ::read(fd, buffer.data(), buffer.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      out.readError = true;
      out.readErrno = errno;
      break;
    }
    if (n == 0) break;
    scanner.feed(std::string_view(buffer.data(), static_cast<std::size_t>(n)));
  }
  ::close(fd);
  scanner.finish();
  return out;
}

FileBytes scanBytes(const std::string& bytes) {
  FileBytes out;
  out.opened = true;
  Scanner scanner(out);
  scanner.feed(bytes);
  scanner.finish();
  return out;
}

std::string fullPath(const std::string& path) {
  std::error_code ec;
  const std::filesystem::path absolute = std::filesystem::absolute(path, ec);
  if (ec) return path;
  return absolute.lexically_normal().string();
}

std::string whyNotOpened(const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) {
    return errno == ENOENT || errno == ENOTDIR ? "" : std::strerror(errno);
  }
  if (S_ISDIR(st.st_mode)) return "a directory";
  if (!S_ISREG(st.st_mode)) return "not a regular file";
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  if (fd >= 0) {
    ::close(fd);
    return "";
  }
  return std::string("unreadable (") + std::strerror(errno) + ")";
}

}  // namespace mibo
