// DOS text files: the line reader every parser uses.
#include "platform/text_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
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
  // A step of 0 would make read return 0 while bytes remain, which the caller takes for the end,
  // so it has to be at least 1.
  StringSource(std::string bytes, std::size_t step, bool failAtEnd = false)
      : bytes_(std::move(bytes)), step_(step), failAtEnd_(failAtEnd) {}
  long read(char* buffer, std::size_t size) override {
    // All bytes are handed out before the failure shows, and every later call gives the same
    // answer: -1 for an error, 0 for a plain end.
    if (pos_ >= bytes_.size()) return failAtEnd_ ? -1 : 0;
    // The smallest of three limits wins: room in the buffer, the step, and what is left. Ten bytes
    // with a step of 4 come as 4, 4 and 2.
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
    // The byte after the text has to be a NUL, even for a full line of 255 bytes. The check uses
    // the length, since a line may hold NULs of its own.
    EXPECT_EQ(buf.text[buf.length], '\0');
    // The text is copied into a string because the next call reuses the same buffer.
    lines.emplace_back(buf.view());
    // Stops a reader that never reports the end from looping forever. The 101 lines gathered by
    // then match no expected list, so the test still fails.
    if (lines.size() > 100) break;
  }
  return lines;
}

// The lines of the given bytes, read in chunks of `step` bytes.
std::vector<std::string> linesOf(const std::string& bytes, std::size_t step) {
  DosLineReader reader(std::make_unique<StringSource>(bytes, step));
  auto lines = readAll(reader);
  // Checked only after draining, as an error would show up no earlier than the read that meets it.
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
  // A line holds at most 255 bytes including its "\n", so 600 bytes split into 255, 255 and 90
  // plus the line end. A CR is dropped only directly before LF. Ctrl-Z ends the file, and an
  // unfinished last line gets a "\n"; if 255 bytes already fill the buffer, that "\n" comes as a
  // line of its own.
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
    // Single-byte reads part every CR from its LF and 3-byte reads move the breaks about, while
    // 4096 exceeds the longest input. The lines may not depend on where a read ends.
    for (std::size_t step : {std::size_t{1}, std::size_t{3}, std::size_t{4096}}) {
      EXPECT_EQ(linesOf(c.bytes, step), c.want) << c.what << ", " << step << " a read";
    }
  }
}

TEST(DosLineReader, ReadErrorIsReportedAndEndsTheFile) {
  // The first read can deliver all four bytes, and the failure comes only with the read after it.
  // The complete line "A\n" therefore has to be handed over before the error is reported.
  DosLineReader reader(std::make_unique<StringSource>("A\r\nB", 4096, true));
  LineBuffer buf;
  ASSERT_TRUE(reader.next(buf));
  EXPECT_EQ(buf.view(), "A\n");
  EXPECT_FALSE(reader.readError());
  EXPECT_FALSE(reader.next(buf));  // "B" was cut by the error: not handed over
  EXPECT_TRUE(reader.readError());
  // A further call must neither bring back "B" nor clear the error.
  EXPECT_FALSE(reader.next(buf));
  EXPECT_TRUE(reader.readError());

  // With no bytes before the failure there is no line either; only readError tells this from an
  // empty file.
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

  // A null result is the only sign of failure here, the same for a directory, a missing file and
  // an empty path.
  EXPECT_EQ(openDosTextFile(dir.path().string()), nullptr);
  EXPECT_EQ(openDosTextFile((dir.path() / "missing.txt").string()), nullptr);
  EXPECT_EQ(openDosTextFile(""), nullptr);
}

// Nothing ever opens the other end of this FIFO, and an ordinary blocking open for reading waits
// until a writer appears.
TEST(OpenDosTextFile, AFifoDoesNotHangTheProgram) {
  test::TempDir dir;
  const std::string path = (dir.path() / "fifo").string();
  ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
  EXPECT_EQ(openDosTextFile(path), nullptr);
}

TEST(OpenDosTextFile, DevicesAndLinksToThemAreNoFiles) {
  test::TempDir dir;
  const std::string text = dir.write("real.txt", "one\r\n");
  // The target is the first argument and the link the second.
  std::filesystem::create_symlink("/dev/zero", dir.path() / "zero");
  std::filesystem::create_symlink(text, dir.path() / "link.txt");
  // The last entry is a link, so the refusal has to depend on what the path leads to. /dev/zero
  // would otherwise supply bytes without end.
  const std::vector<std::string> devices = {"/dev/zero", "/dev/full", "/dev/null", "/dev/tty",
                                            (dir.path() / "zero").string()};
  for (const std::string& path : devices) {
    EXPECT_EQ(openDosTextFile(path), nullptr) << path;
  }
  // A link to a regular file is that file.
  auto reader = openDosTextFile((dir.path() / "link.txt").string());
  ASSERT_NE(reader, nullptr);
  EXPECT_EQ(readAll(*reader), Lines{"one\n"});
}

TEST(LineBuffer, AssignKeepsAtMost255BytesAndAtReadsZeroPastTheEnd) {
  LineBuffer buf;
  // Of the 300 bytes 255 are kept, which leaves index 255 for the closing NUL.
  buf.assign(std::string(300, 'x'));
  EXPECT_EQ(buf.length, 255U);
  EXPECT_EQ(buf.text[255], '\0');
  buf.assign("ab\n");
  EXPECT_EQ(buf.at(0), 'a');
  EXPECT_EQ(buf.at(2), '\n');
  // Index 3 is just past the new text and held an x before, so a leftover of the longer line must
  // not show through.
  EXPECT_EQ(buf.at(3), 0);
  EXPECT_EQ(buf.at(100000), 0);
}

}  // namespace
}  // namespace mibo

namespace mibo {
namespace {

// Every way of marking stops gives the marks of the plain byte test, on bytes dense with
// line ends, CRs and Ctrl-Zs, and across the word and chunk edges.
TEST(LineStops, EveryScanMarksWhatTheBytesSay) {
  constexpr std::size_t kWords = 64;
  // The 64 words cover 4096 bytes, and 64 more follow them. Those are filled at random too, but
  // have no place in the expected marks.
  alignas(64) char chunk[kWords * 64 + 64] = {};
  // The fixed seed gives the same bytes on every run, so a failure can be repeated.
  std::mt19937 engine(5);
  const char alphabet[] = {'\n', '\r', 0x1A, 'a', ' ', '\x81', '\0', '\t'};
  for (int round = 0; round < 50; ++round) {
    // Two of the eight characters are stops, so about one byte in four is marked. CR is among the
    // others and must stay unmarked.
    for (char& c : chunk) c = alphabet[engine() % sizeof alphabet];
    std::uint64_t want[kWords];
    for (std::size_t w = 0; w < kWords; ++w) {
      want[w] = 0;
      for (std::size_t k = 0; k < 64; ++k) {
        const std::size_t i = w * 64 + k;
        const bool stop = chunk[i] == '\n' || chunk[i] == 0x1A;
        // Bit k of word w stands for byte w * 64 + k, so a stop at byte 70 sets bit 6 of word 1.
        // The 1 has to be 64 bits wide, or shifts past 31 would be undefined.
        if (stop) want[w] |= std::uint64_t{1} << k;
      }
    }
    for (StopScan how : {StopScan::Bytes, StopScan::Sse2, StopScan::Avx2}) {
      // A scan that canScan turns down is skipped, so a run proves only the scans it accepts.
      if (!canScan(how)) continue;
      // Cleared for each scan, so that marks left by the one before cannot make a scan pass.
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
