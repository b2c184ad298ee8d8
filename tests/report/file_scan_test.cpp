// The byte-level look at a file: encodings, line ends, long lines and Ctrl-Z, each
// agreeing with what the program's own text reading does with the same bytes.
#include "report/file_scan.h"

#include <gtest/gtest.h>

#include "platform/sjis.h"
#include "platform/text_file.h"
#include "support/memory_files.h"

namespace mibo {
namespace {

TEST(FileScan, TellsUtf8FromShiftJis) {
  struct Case {
    const char* name;
    std::string bytes;
    bool looksUtf8;
  };
  const Case cases[] = {
      {"ASCII", "TITLE:NIFTY\r\n", false},
      {"Shift-JIS kana and kanji", sjis("TITLE:ニフティサーブ\r\nTITLE:日経ＭＩＸ\r\n"), false},
      {"Shift-JIS half-width kana", sjis("TITLE:ﾆﾌﾃｨ\r\n"), false},
      {"UTF-8 kana", "TITLE:ニフティサーブ\r\n", true},
      {"UTF-8 kanji", "TITLE:日経ＭＩＸ\n", true},
      {"UTF-8 kana at the very end", "TITLE:ネット", true},
      // Two-byte UTF-8 whose bytes are all half-width kana in Shift-JIS cannot be told.
      {"UTF-8 accents that read as half-width kana", "caf\xC3\xA9\n", false},
      {"neither", "\x82\xA0\xFF\xFE\n", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(scanBytes(c.bytes).looksUtf8(), c.looksUtf8) << c.name;
  }
}

// The pieces the program's reader hands over for the bytes.
std::vector<std::string> readerPieces(const std::string& bytes) {
  DosLineReader reader(std::make_unique<test::MemorySource>(bytes, false));
  std::vector<std::string> pieces;
  LineBuffer line;
  while (reader.next(line)) pieces.emplace_back(line.view());
  return pieces;
}

TEST(FileScan, LongLinesAreThoseTheReaderCutsIntoPieces) {
  for (const char* end : {"\n", "\r\n"}) {
    for (std::size_t length = 250; length <= 260; ++length) {
      const std::string bytes = "short\n" + std::string(length, 'x') + end + "tail\n";
      const FileBytes scan = scanBytes(bytes);
      const bool cut = readerPieces(bytes).size() > 3;
      EXPECT_EQ(scan.longLines > 0, cut) << length;
      EXPECT_EQ(scan.lines, 3) << length;
      if (cut) {
        EXPECT_EQ(scan.firstLongLine, 2);
        EXPECT_EQ(scan.longestLine, static_cast<std::int64_t>(length));
      }
    }
  }
  // A last line without its line end is read like the others.
  EXPECT_EQ(scanBytes(std::string(255, 'x')).longLines, 1);
  EXPECT_EQ(scanBytes(std::string(254, 'x')).longLines, 0);
}

TEST(FileScan, LoneCarriageReturnsAreTheOnesTheReaderKeeps) {
  const std::string cases[] = {"a\rb\rc\r", "a\r\nb\r\n", "a\r\r\nb\n", "\r", "a\rb\n\r\n\r"};
  for (const std::string& bytes : cases) {
    std::int64_t kept = 0;
    for (const std::string& piece : readerPieces(bytes)) {
      kept += static_cast<std::int64_t>(std::count(piece.begin(), piece.end(), '\r'));
    }
    EXPECT_EQ(scanBytes(bytes).loneCr, kept) << bytes;
  }
  const FileBytes scan = scanBytes("one\r\ntwo\rthree\r");
  EXPECT_EQ(scan.loneCr, 2);
  EXPECT_EQ(scan.firstLoneCrLine, 2);
}

TEST(FileScan, TextAfterACtrlZIsNamed) {
  struct Case {
    std::string bytes;
    bool textAfter;
    int ctrlZLine;
    int linesAfter;
    int lines;
  };
  const Case cases[] = {
      {"a\r\nb\r\n\x1a", false, 3, 0, 2},
      {"a\r\nb\r\n\x1a\x1a\r\n", false, 3, 0, 2},
      {"a\r\n\x1a"
       "b\r\nc\r\n",
       true, 2, 2, 1},
      {"a\x1a"
       "b",
       true, 1, 1, 1},
      {"a\r\nb", false, 0, 0, 2},
  };
  for (const Case& c : cases) {
    const FileBytes scan = scanBytes(c.bytes);
    EXPECT_EQ(scan.textAfterCtrlZ, c.textAfter) << c.bytes;
    EXPECT_EQ(scan.ctrlZLine, c.ctrlZLine) << c.bytes;
    EXPECT_EQ(scan.linesAfterCtrlZ, c.linesAfter) << c.bytes;
    EXPECT_EQ(scan.lines, c.lines) << c.bytes;
  }
}

}  // namespace
}  // namespace mibo
