// The text plane as plain UTF-8 lines.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/console_kit.h"
#include "platform/sjis.h"
#include "present/presenter.h"

namespace mibo {
namespace {

TEST(TextDump, TwentyFiveLinesOfEightyColumnsAsShown) {
  Screen screen;
  PlaneKit kit(screen);
  kit.Locate(1, 6);
  kit.PutString(sjis(" MIBO! Ver.1.02c ").c_str());
  kit.Locate(2, 10);
  kit.PutString(sjis("通話料金基本データ").c_str());
  kit.Locate(3, 1);
  kit.PutString("C:\\LOG");
  kit.Locate(4, 79);
  kit.PutString(sjis("漢").c_str());  // lead byte at 79, trail at 80: whole
  kit.Locate(5, 80);
  kit.PutString(sjis("字").c_str());  // lead byte at 80: cut, trail on row 6: cut
  // Column comes first here, row second, both from 1, unlike Locate(row, column); the control byte
  // comes out as the '?' that starts lines[6].
  screen.text.at(1, 7).byte = 0x07;

  const std::string dump = textPlaneToUtf8(screen);
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < dump.size()) {
    const std::size_t end = dump.find('\n', start);
    // Must stop the test: with npos, end + 1 wraps to 0 and the loop would start over forever.
    ASSERT_NE(end, std::string::npos) << "last line without its line feed";
    lines.push_back(dump.substr(start, end - start));
    start = end + 1;
  }
  ASSERT_EQ(lines.size(), 25U);
  EXPECT_EQ(lines[0], std::string(5, ' ') + " MIBO! Ver.1.02c " + std::string(58, ' '));
  // Widths count columns, not characters: 9 blanks, 9 characters of two columns each and 53 blanks
  // make 80.
  EXPECT_EQ(lines[1], std::string(9, ' ') + "通話料金基本データ" + std::string(53, ' '));
  // The backslash byte 0x5C comes out as a yen sign, still one column wide.
  EXPECT_EQ(lines[2], "C:¥LOG" + std::string(74, ' '));
  EXPECT_EQ(lines[3], std::string(78, ' ') + "漢");
  // Each half of the cut character leaves one blank, so both rows keep 80 columns.
  EXPECT_EQ(lines[4], std::string(80, ' '));
  EXPECT_EQ(lines[5], std::string(80, ' '));
  EXPECT_EQ(lines[6], "?" + std::string(79, ' '));
  EXPECT_EQ(lines[24], std::string(80, ' '));
}

}  // namespace
}  // namespace mibo
