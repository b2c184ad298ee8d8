// What text-plane cells look like: yen sign, placeholders, kana, pairs and cut halves.
#include "platform/display.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/console_kit.h"
#include "platform/sjis.h"

namespace mibo {
namespace {

// A plane whose row 1 starts with the given bytes (the rest blank), a lead byte and the
// trail byte after it written together as the kit writes them.
TextPlane planeWith(const std::string& bytes) {
  TextPlane plane;
  for (std::size_t i = 0; i < bytes.size() && i < 80; ++i) {
    const auto byte = static_cast<std::uint8_t>(bytes[i]);
    const int column = static_cast<int>(i) + 1;
    if (i + 1 < bytes.size() && i + 1 < 80 && isLeadByte(byte) &&
        isTrailByte(static_cast<std::uint8_t>(bytes[i + 1]))) {
      plane.putPair(column, 1, byte, static_cast<std::uint8_t>(bytes[i + 1]), 7);
      ++i;
    } else {
      plane.put(column, 1, byte, 7);
    }
  }
  return plane;
}

TEST(DisplayRow, SingleBytesAsShown) {
  struct Case {
    const char* what;
    std::string bytes;
    CellKind kind;
    char32_t codePoint;
  };
  const Case cases[] = {
      {"letter", "A", CellKind::Single, U'A'},
      {"backslash is yen", "\\", CellKind::Single, U'\u00A5'},
      {"tilde", "~", CellKind::Single, U'~'},
      {"space", " ", CellKind::Blank, U' '},
      {"NUL", std::string(1, '\0'), CellKind::Single, kControlPlaceholder},
      {"line feed", "\n", CellKind::Single, kControlPlaceholder},
      {"escape", "\x1b", CellKind::Single, kControlPlaceholder},
      {"1F", "\x1f", CellKind::Single, kControlPlaceholder},
      {"DEL", "\x7f", CellKind::Single, kControlPlaceholder},
      {"half-width A1", "\xa1", CellKind::Single, U'\uFF61'},
      {"half-width B1", "\xb1", CellKind::Single, U'\uFF71'},
      {"half-width DF", "\xdf", CellKind::Single, U'\uFF9F'},
      {"80 alone", "\x80", CellKind::Blank, U' '},
      {"A0 alone", "\xa0", CellKind::Blank, U' '},
      {"FD alone", "\xfd", CellKind::Blank, U' '},
      {"lead then blank", "\x82 ", CellKind::Blank, U' '},
  };
  for (const Case& c : cases) {
    const DisplayRow row = displayRow(planeWith(c.bytes), 1);
    EXPECT_EQ(row[0].kind, c.kind) << c.what;
    EXPECT_EQ(row[0].codePoint, c.codePoint) << c.what;
  }
}

TEST(DisplayRow, DoubleByteCharacterSpansTwoCells) {
  TextPlane plane = planeWith(sjis("あ円"));
  plane.at(1, 1).colour = 4;
  plane.at(2, 1).colour = 4;
  const DisplayRow row = displayRow(plane, 1);
  EXPECT_EQ(row[0].kind, CellKind::LeftHalf);
  EXPECT_EQ(row[1].kind, CellKind::RightHalf);
  EXPECT_EQ(row[0].codePoint, U'あ');
  EXPECT_EQ(row[1].codePoint, U'あ');
  EXPECT_EQ(row[0].colour, 4);
  EXPECT_EQ(row[2].kind, CellKind::LeftHalf);
  EXPECT_EQ(row[2].codePoint, U'円');
  EXPECT_EQ(row[4].kind, CellKind::Blank);
}

TEST(DisplayRow, A5CTrailByteIsPartOfItsCharacterNotAYenSign) {
  // ソ is 83 5C and 表 is 95 5C.
  const DisplayRow row = displayRow(planeWith(sjis("ソ表\\")), 1);
  EXPECT_EQ(row[0].codePoint, U'ソ');
  EXPECT_EQ(row[1].kind, CellKind::RightHalf);
  EXPECT_EQ(row[2].codePoint, U'表');
  EXPECT_EQ(row[3].kind, CellKind::RightHalf);
  EXPECT_EQ(row[4].codePoint, U'\u00A5');
}

TEST(DisplayRow, HalfOfAnOverwrittenCharacterIsBlank) {
  Screen screen;
  PlaneKit kit(screen);
  kit.Locate(1, 1);
  kit.PutString(sjis("あいう").c_str());  // 82 A0 82 A2 82 A4
  kit.Locate(1, 1);
  kit.PutString("X");  // lead of あ gone: its A0 half is left alone
  kit.Locate(1, 4);
  kit.PutString("1");  // trail of い gone: its lead byte has no partner
  const DisplayRow row = displayRow(screen.text, 1);
  EXPECT_EQ(row[0].codePoint, U'X');
  EXPECT_EQ(row[1].kind, CellKind::Blank);
  EXPECT_EQ(row[2].kind, CellKind::Blank);
  EXPECT_EQ(row[3].codePoint, U'1');
  EXPECT_EQ(row[4].kind, CellKind::LeftHalf);
  EXPECT_EQ(row[4].codePoint, U'う');
}

TEST(DisplayRow, AnOrphanedHalfIsBlankWhateverByteItHolds) {
  // A connection time with three-digit hours, then one with two: the 秒 (95 62) of the
  // longer text loses its lead at column 38, and its trail 62 would read as 'b'.
  Screen screen;
  PlaneKit kit(screen);
  kit.Locate(8, 25);
  kit.PutString(sjis("113時間46分43秒").c_str());
  kit.Locate(8, 25);
  kit.PutString(sjis("16時間14分 9秒").c_str());
  EXPECT_EQ(screen.text.at(39, 8).byte, 0x62);  // the plane keeps the byte as written
  const DisplayRow row = displayRow(screen.text, 8);
  EXPECT_EQ(row[36].kind, CellKind::LeftHalf);
  EXPECT_EQ(row[36].codePoint, U'秒');
  EXPECT_EQ(row[38].kind, CellKind::Blank);
  EXPECT_EQ(displayRowUtf8(screen.text, 8).substr(24), "16時間14分 9秒 " + std::string(41, ' '));

  // Orphaned halves that the bytes alone would show as kana or pair with a neighbour.
  struct Case {
    const char* what;
    const char* first;  // written at column 1
    int column;
    const char* then;   // written over it at the column
    std::string shown;  // columns 1-4
  };
  const Case cases[] = {
      {"a trail that reads as kana", "\x83\xb1", 1, "A", "A   "},
      {"a lone lead byte beside an old trail", "\x83\x40", 1, "\x82", "    "},
      {"a pair over one trail and the next lead", "\x82\xa0\x82\xa0", 2, "\x83\x41", " ア "},
      {"a pair over one lead and the next trail", "\x95\x62\x95\x62", 2, "\x82\xa0", " あ "},
      {"a trail that is a lead byte", "\x95\x95", 1, "Z", "Z   "},
  };
  for (const Case& c : cases) {
    Screen written;
    PlaneKit writer(written);
    writer.Locate(1, 1);
    writer.PutString(c.first);
    writer.Locate(1, c.column);
    writer.PutString(c.then);
    EXPECT_EQ(displayRowUtf8(written.text, 1).substr(0, c.shown.size()), c.shown) << c.what;
  }
}

TEST(DisplayRow, OnlyHalvesWrittenTogetherPair) {
  // The bytes 82 A0 side by side, but written as two characters of their own.
  TextPlane plane;
  plane.put(1, 1, 0x82, 7);
  plane.put(2, 1, 0xA0, 7);
  // A lead of one pair beside the trail of another.
  plane.putPair(5, 1, 0x82, 0xA2, 7);
  plane.putPair(3, 1, 0x82, 0xA0, 7);
  plane.putPair(4, 1, 0x82, 0xA4, 7);  // 3 Lead, 4 Lead, 5 Trail, 6 Trail
  const DisplayRow row = displayRow(plane, 1);
  EXPECT_EQ(row[0].kind, CellKind::Blank);
  EXPECT_EQ(row[1].kind, CellKind::Blank);
  EXPECT_EQ(row[2].kind, CellKind::Blank);
  EXPECT_EQ(row[3].kind, CellKind::LeftHalf);
  EXPECT_EQ(row[3].codePoint, U'う');
  EXPECT_EQ(row[4].kind, CellKind::RightHalf);
  EXPECT_EQ(row[5].kind, CellKind::Blank);
}

TEST(DisplayRow, LeadByteAtColumn80IsBlank) {
  TextPlane plane;
  plane.at(80, 1).byte = 0x82;
  plane.at(1, 2).byte = 0xA0;
  EXPECT_EQ(displayRow(plane, 1)[79].kind, CellKind::Blank);
  EXPECT_EQ(displayRow(plane, 2)[0].kind, CellKind::Blank);
}

TEST(DisplayRow, CodesWithoutACharacterShowAsGeta) {
  // 85 40 is unassigned in CP932; F0 40 is a user-defined character.
  for (const std::string& bytes : {std::string("\x85\x40"), std::string("\xf0\x40")}) {
    const DisplayRow row = displayRow(planeWith(bytes), 1);
    EXPECT_EQ(row[0].kind, CellKind::LeftHalf);
    EXPECT_EQ(row[0].codePoint, kUnmappedWide);
    EXPECT_EQ(row[1].kind, CellKind::RightHalf);
  }
}

TEST(DisplayRow, RowsOutsideTheScreenAreBlank) {
  const TextPlane plane = planeWith("ABC");
  for (int row : {0, 26, -3}) {
    for (const DisplayCell& cell : displayRow(plane, row)) {
      EXPECT_EQ(cell.kind, CellKind::Blank);
    }
  }
}

TEST(DisplayRowUtf8, EightyColumnsWithWideCharactersOnce) {
  // Columns 1-2 あ, 3 A, 4 yen, 5 the placeholder, 6-79 blank, 80 Z.
  TextPlane plane = planeWith(sjis("あA\\") + "\x01");
  plane.at(80, 1).byte = 'Z';
  const std::string want = std::string("あA¥?") + std::string(74, ' ') + "Z";
  EXPECT_EQ(displayRowUtf8(plane, 1), want);
  EXPECT_EQ(displayRowUtf8(plane, 2), std::string(80, ' '));
}

TEST(Utf8Of, EncodesEveryLength) {
  EXPECT_EQ(utf8Of(U'A'), "A");
  EXPECT_EQ(utf8Of(U'\u00A5'), "\xC2\xA5");
  EXPECT_EQ(utf8Of(U'円'), "\xE5\x86\x86");
  EXPECT_EQ(utf8Of(U'\U0001F600'), "\xF0\x9F\x98\x80");
  EXPECT_EQ(utf8Of(static_cast<char32_t>(0xD800)), "\xEF\xBF\xBD");
  EXPECT_EQ(utf8Of(static_cast<char32_t>(0x110000)), "\xEF\xBF\xBD");
}

}  // namespace
}  // namespace mibo
