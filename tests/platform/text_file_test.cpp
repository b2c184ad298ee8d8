// DOS text files: the line reader every parser uses, and the line appender.
#include "platform/text_file.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "platform/line_stops.h"
#include "support/test_support.h"

namespace mibo {
namespace {

// Bytes from a string, handed out at most `step` at a time, then optionally a failure.
class StringSource : public ByteSource {
 public:
  StringSource(std::string bytes, std::size_t step, bool failAtEnd = false)
      : bytes_(std::move(bytes)), step_(step), failAtEnd_(failAtEnd) {}
  long read(char* buffer, std::size_t size) override {
    if (pos_ >= bytes_.size()) return failAtEnd_ ? -1 : 0;
    const std::size_t n = std::min({size, step_, bytes_.size() - pos_});
    std::memcpy(buffer, bytes_.data() + pos_, n);
    pos_ += n;
    return static_cast<long>(n);
  }

 private:
  std::string bytes_;
  std::size_t step_;
  bool failAtEnd_;
  std::size_t pos_ = 0;
};

// Every line a reader hands over, until it stops.
std::vector<std::string> readAll(DosLineReader& reader) {
  std::vector<std::string> lines;
  LineBuffer buf;
  while (reader.next(buf)) {
    EXPECT_EQ(buf.text[buf.length], '\0');
    lines.emplace_back(buf.view());
    if (lines.size() > 100) break;
  }
  return lines;
}

// The lines of the given bytes, read in chunks of `step` bytes.
std::vector<std::string> linesOf(const std::string& bytes, std::size_t step) {
  DosLineReader reader(std::make_unique<StringSource>(bytes, step));
  auto lines = readAll(reader);
  EXPECT_FALSE(reader.readError());
  return lines;
}

using Lines = std::vector<std::string>;

TEST(DosLineReader, LinesAsMsDosTextModeGaveThem) {
  const std::string a255(255, 'a');
  const std::string b600(600, 'b');
  struct Case {
    const char* what;
    std::string bytes;
    Lines want;
  };
  const Case cases[] = {
      {"CR LF", "A\r\nB\r\n", {"A\n", "B\n"}},
      {"bare LF", "A\nB\n", {"A\n", "B\n"}},
      {"lone CR stays", "A\rB\r\n", {"A\rB\n"}},
      {"CR CR LF", "A\r\r\n", {"A\r\n"}},
      {"empty lines", "\r\n\r\n", {"\n", "\n"}},
      {"no final line end", "A\r\nlast", {"A\n", "last\n"}},
      {"Ctrl-Z in the middle",
       "A\r\n\x1A"
       "B\r\n",
       {"A\n"}},
      {"Ctrl-Z inside a line",
       "AB\x1A"
       "CD\r\n",
       {"AB\n"}},
      {"Ctrl-Z after CR", "AB\r\x1A", {"AB\r\n"}},
      {"only Ctrl-Z", "\x1A", {}},
      {"empty file", "", {}},
      {"NUL bytes", std::string("A\0B\r\n", 5), {std::string("A\0B\n", 4)}},
      {"invalid Shift-JIS", "\x82\r\n\xFF\xFE\x80\r\n", {"\x82\n", "\xFF\xFE\x80\n"}},
      {"600-byte line",
       b600 + "\r\nC\r\n",
       {std::string(255, 'b'), std::string(255, 'b'), std::string(90, 'b') + "\n", "C\n"}},
      {"254 bytes and CR LF fit", std::string(254, 'a') + "\r\n", {std::string(254, 'a') + "\n"}},
      {"255 bytes and CR LF", a255 + "\r\n", {a255, "\n"}},
      {"255 bytes at the end", a255, {a255, "\n"}},
      {"255 bytes then Ctrl-Z", a255 + "\x1A", {a255, "\n"}},
  };
  for (const Case& c : cases) {
    for (std::size_t step : {std::size_t{1}, std::size_t{3}, std::size_t{4096}}) {
      EXPECT_EQ(linesOf(c.bytes, step), c.want) << c.what << ", " << step << " a read";
    }
  }
}

TEST(DosLineReader, ReadErrorIsReportedAndEndsTheFile) {
  DosLineReader reader(std::make_unique<StringSource>("A\r\nB", 4096, true));
  LineBuffer buf;
  ASSERT_TRUE(reader.next(buf));
  EXPECT_EQ(buf.view(), "A\n");
  EXPECT_FALSE(reader.readError());
  EXPECT_FALSE(reader.next(buf));  // "B" was cut by the error: not handed over
  EXPECT_TRUE(reader.readError());
  EXPECT_FALSE(reader.next(buf));
  EXPECT_TRUE(reader.readError());

  DosLineReader atOnce(std::make_unique<StringSource>("", 4096, true));
  EXPECT_FALSE(atOnce.next(buf));
  EXPECT_TRUE(atOnce.readError());
}

TEST(OpenDosTextFile, ReadsAFileButNotADirectoryOrMissingOne) {
  test::TempDir dir;
  const std::string path = dir.write("log.txt", "one\r\ntwo");
  auto reader = openDosTextFile(path);
  ASSERT_NE(reader, nullptr);
  EXPECT_EQ(readAll(*reader), (Lines{"one\n", "two\n"}));
  EXPECT_FALSE(reader->readError());

  EXPECT_EQ(openDosTextFile(dir.path().string()), nullptr);
  EXPECT_EQ(openDosTextFile((dir.path() / "missing.txt").string()), nullptr);
  EXPECT_EQ(openDosTextFile(""), nullptr);
}

TEST(OpenDosTextFile, AFifoDoesNotHangTheProgram) {
  test::TempDir dir;
  const std::string path = (dir.path() / "fifo").string();
  ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
  EXPECT_EQ(openDosTextFile(path), nullptr);
}

TEST(LineBuffer, AssignKeepsAtMost255BytesAndAtReadsZeroPastTheEnd) {
  LineBuffer buf;
  buf.assign(std::string(300, 'x'));
  EXPECT_EQ(buf.length, 255U);
  EXPECT_EQ(buf.text[255], '\0');
  buf.assign("ab\n");
  EXPECT_EQ(buf.at(0), 'a');
  EXPECT_EQ(buf.at(2), '\n');
  EXPECT_EQ(buf.at(3), 0);
  EXPECT_EQ(buf.at(100000), 0);
}

// Appender.

TEST(AppendDosLine, FixesUpTheEndOfTheFileSoTheLineStandsAlone) {
  struct Case {
    const char* what;
    std::string before;
    std::string after;
  };
  const Case cases[] = {
      {"plain", "A\r\n", "A\r\nX\r\n"},
      {"empty file", "", "X\r\n"},
      {"trailing Ctrl-Z", "A\r\n\x1A", "A\r\nX\r\n"},
      {"Ctrl-Z, CR and LF after it", "A\r\n\x1A\x1A\r\n\x1A", "A\r\nX\r\n"},
      {"only Ctrl-Z", "\x1A", "X\r\n"},
      {"no final line end", "A", "A\r\nX\r\n"},
      {"no line end before Ctrl-Z", "A\x1A", "A\r\nX\r\n"},
      {"ends in CR", "A\r", "A\r\nX\r\n"},
      {"ends in bare LF", "A\n", "A\nX\r\n"},
  };
  for (const Case& c : cases) {
    test::TempDir dir;
    const std::string path = dir.write("mibo.dat", c.before);
    EXPECT_EQ(appendDosLine(path, "X"), AppendResult::Ok) << c.what;
    EXPECT_EQ(dir.read("mibo.dat"), c.after) << c.what;
    // Every reader sees the line on its own.
    auto reader = openDosTextFile(path);
    ASSERT_NE(reader, nullptr);
    const Lines lines = readAll(*reader);
    ASSERT_FALSE(lines.empty()) << c.what;
    EXPECT_EQ(lines.back(), "X\n") << c.what;
  }
}

TEST(AppendDosLine, CreatesAMissingFile) {
  test::TempDir dir;
  const std::string path = (dir.path() / "mibo.dat").string();
  EXPECT_EQ(appendDosLine(path, "26/04    TM     120 NOON\n"), AppendResult::Ok);
  EXPECT_EQ(appendDosLine(path, "26/04    FM     -30 PC-VAN"), AppendResult::Ok);
  EXPECT_EQ(dir.read("mibo.dat"), "26/04    TM     120 NOON\r\n26/04    FM     -30 PC-VAN\r\n");
}

TEST(AppendDosLine, RefusesWhenACtrlZWouldHideTheLine) {
  test::TempDir dir;
  const std::string before =
      "A\r\n\x1A"
      "B\r\n";
  const std::string path = dir.write("mibo.dat", before);
  EXPECT_EQ(appendDosLine(path, "X"), AppendResult::HiddenByEof);
  EXPECT_EQ(dir.read("mibo.dat"), before);
}

TEST(AppendDosLine, RefusesALineThatWouldSplitOrHideOthers) {
  test::TempDir dir;
  const std::string path = dir.write("mibo.dat", "A\r\n");
  EXPECT_EQ(appendDosLine(path, "X\nY"), AppendResult::BadLine);
  EXPECT_EQ(appendDosLine(path, "X\x1AY"), AppendResult::BadLine);
  EXPECT_EQ(dir.read("mibo.dat"), "A\r\n");
}

TEST(AppendDosLine, UnwritablePlacesAreReported) {
  test::TempDir dir;
  dir.write("plain", "x");
  std::filesystem::create_directory(dir.path() / "adir");
  const std::string places[] = {
      (dir.path() / "no-such-dir" / "mibo.dat").string(),
      (dir.path() / "adir").string(),
      (dir.path() / "plain" / "mibo.dat").string(),
      "",
  };
  for (const std::string& place : places) {
    EXPECT_EQ(appendDosLine(place, "X"), AppendResult::CannotOpen) << place;
  }
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "no-such-dir"));
  EXPECT_EQ(dir.read("plain"), "x");
}

TEST(AppendDosLine, DirectoryWithoutWritePermissionIsReported) {
  test::TempDir dir;
  namespace fs = std::filesystem;
  const fs::path locked = dir.path() / "locked";
  fs::create_directory(locked);
  const auto readAndEnter = fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                            fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec;
  fs::permissions(dir.path(), readAndEnter, fs::perm_options::add);
  fs::permissions(locked, readAndEnter);
  // In a child, and as an ordinary user when run by the superuser, whom no permission binds.
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) ::_exit(100);
    ::_exit(static_cast<int>(appendDosLine((locked / "mibo.dat").string(), "X")));
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), static_cast<int>(AppendResult::CannotOpen));
  EXPECT_FALSE(fs::exists(locked / "mibo.dat"));
}

// Writes half of what it is given, as a full disk would.
long halfWrite(int fd, const char* data, std::size_t size, long long offset) {
  const ssize_t n = ::pwrite(fd, data, size / 2, static_cast<off_t>(offset));
  return static_cast<long>(n);
}

// Writes nothing and fails as a full disk does.
long noSpace(int, const char*, std::size_t, long long) {
  errno = ENOSPC;
  return -1;
}

TEST(AppendDosLine, AShortWriteIsUndone) {
  const std::string befores[] = {"A\r\n", "A\r\n\x1A\x1A\x1A\x1A\r\n", "A"};
  for (const std::string& before : befores) {
    for (AppendWriteFunction write : {&halfWrite, &noSpace}) {
      test::TempDir dir;
      const std::string path = dir.write("mibo.dat", before);
      EXPECT_EQ(appendDosLine(path, "a rather long line of text", write),
                AppendResult::WriteFailed);
      EXPECT_EQ(dir.read("mibo.dat"), before);
    }
  }
}

TEST(AppendDosLine, AFailedFirstWriteLeavesNoNewFile) {
  test::TempDir dir;
  const auto path = dir.path() / "mibo.dat";
  EXPECT_EQ(appendDosLine(path.string(), "line", &halfWrite), AppendResult::WriteFailed);
  EXPECT_FALSE(std::filesystem::exists(path));
}

TEST(AppendDosLine, AFileSizeLimitIsAFailureNotTheEndOfTheProcess) {
  test::TempDir dir;
  const std::string path = dir.write("mibo.dat", "A\r\n");
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    struct rlimit limit {};
    limit.rlim_cur = 8;
    limit.rlim_max = 8;
    if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) ::_exit(100);
    const AppendResult result = appendDosLine(path, "a line longer than the limit");
    ::_exit(static_cast<int>(result));
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status)) << "killed by signal " << WTERMSIG(status);
  EXPECT_EQ(WEXITSTATUS(status), static_cast<int>(AppendResult::WriteFailed));
  EXPECT_EQ(dir.read("mibo.dat"), "A\r\n");
}

}  // namespace
}  // namespace mibo

namespace mibo {
namespace {

// Every way of marking stops gives the marks of the plain byte test, on bytes dense with
// line ends, lone CRs and Ctrl-Zs, and across the word and chunk edges.
TEST(LineStops, EveryScanMarksWhatTheBytesSay) {
  constexpr std::size_t kWords = 64;
  alignas(64) char chunk[kWords * 64 + 64] = {};
  std::mt19937 engine(5);
  const char alphabet[] = {'\n', '\r', 0x1A, 'a', ' ', '\x81', '\0', '\t'};
  for (int round = 0; round < 50; ++round) {
    for (char& c : chunk) c = alphabet[engine() % sizeof alphabet];
    std::uint64_t want[kWords];
    for (std::size_t w = 0; w < kWords; ++w) {
      want[w] = 0;
      for (std::size_t k = 0; k < 64; ++k) {
        const std::size_t i = w * 64 + k;
        const bool stop =
            chunk[i] == '\n' || chunk[i] == 0x1A || (chunk[i] == '\r' && chunk[i + 1] != '\n');
        if (stop) want[w] |= std::uint64_t{1} << k;
      }
    }
    for (StopScan how : {StopScan::Bytes, StopScan::Sse2, StopScan::Avx2}) {
      if (!canScan(how)) continue;
      std::uint64_t got[kWords] = {};
      markLineStops(chunk, kWords, got, how);
      for (std::size_t w = 0; w < kWords; ++w) {
        ASSERT_EQ(got[w], want[w]) << "scan " << static_cast<int>(how) << " word " << w;
      }
    }
  }
}

}  // namespace
}  // namespace mibo
