// The screen as a PNG: the file holds exactly the composed picture, failures leave no
// trace, and the real program's start screen shows frame, columns, divider, graph lines,
// glyphs and a reverse cell where the screen's geometry puts them.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "platform/console_kit.h"
#include "platform/sjis.h"
#include "present/compositor.h"
#include "present/font.h"
#include "present/presenter.h"
#include "support/png_picture.h"
#include "support/test_support.h"

namespace mibo::test {

namespace {

// A small screen drawn through the kit: a frame, a graph line and a few texts.
Screen sampleScreen() {
  Screen screen;
  PlaneKit kit(screen);
  kit.SetScreenMode(85);
  kit.ClearScreen(0);
  kit.SetCursorVisible(0);
  kit.SetPalette(0, 3 + 256 * 1 + 65536 * 9);
  kit.SetPalette(8, 15 + 256 * 7);
  kit.SetPalette(9, 256 * 15 + 65536 * 15);
  kit.SetDrawColour(8);
  kit.FillBox(kFilledBox, 0, 0, 639, 399);
  kit.SetDrawColour(0);
  kit.FillBox(kFilledBox, 4, 16, 635, 383);
  kit.SetDrawColour(9);
  kit.MoveTo(330, 383);
  kit.LineTo(630, 83);
  kit.SetTextColour(6);
  kit.Locate(2, 3);
  kit.PutString(sjis("合計 \\123").c_str());
  kit.SetTextColour(13);
  kit.Locate(25, 56);
  kit.PutString("[HELP]");
  return screen;
}

TEST(ScreenPng, FileHoldsExactlyTheComposedPicture) {
  TempDir dir;
  const std::string path = (dir.path() / "screen.png").string();
  const Screen screen = sampleScreen();
  std::string error;
  ASSERT_TRUE(writeScreenPng(screen, path, error)) << error;
  const PngPicture picture = readPngFile(path);
  ASSERT_EQ(picture.width, 640);
  ASSERT_EQ(picture.height, 400);
  EXPECT_TRUE(picture.storedAsRgb);
  const RgbImage expected = composeScreen(screen);
  EXPECT_TRUE(picture.pixels == expected.pixels);
  // A few pixels worked out by hand, so the comparison is not only with itself.
  EXPECT_EQ(picture.at(0, 0), (Rgb8{255, 119, 0}));      // frame: 15, 7, 0
  EXPECT_EQ(picture.at(200, 300), (Rgb8{51, 17, 153}));  // background: 3, 1, 9
  EXPECT_EQ(picture.at(630, 83), (Rgb8{0, 255, 255}));   // entry 9 on the line: 0, 15, 15
  // No temporary file is left next to the picture.
  int files = 0;
  for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
    (void)entry;
    ++files;
  }
  EXPECT_EQ(files, 1);
}

TEST(ScreenPng, ReplacesAnOlderPicture) {
  TempDir dir;
  const std::string path = dir.write("screen.png", "old contents");
  std::string error;
  ASSERT_TRUE(writeScreenPng(sampleScreen(), path, error)) << error;
  EXPECT_EQ(readPngFile(path).width, 640);
}

TEST(ScreenPng, FailuresAreReportedAndLeaveNothingBehind) {
  TempDir dir;
  std::filesystem::create_directory(dir.path() / "taken");
  dir.write("taken/keep.txt", "mine");
  struct Case {
    std::string path;
    const char* what;
  };
  const Case cases[] = {
      {(dir.path() / "missing" / "screen.png").string(), "directory does not exist"},
      {(dir.path() / "taken").string(), "a directory stands there"},
  };
  for (const Case& c : cases) {
    std::string error;
    EXPECT_FALSE(writeScreenPng(sampleScreen(), c.path, error)) << c.what;
    EXPECT_NE(error.find(c.path), std::string::npos) << c.what << ": " << error;
  }
  EXPECT_EQ(dir.read("taken/keep.txt"), "mine");
  int files = 0;
  for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
    (void)entry;
    ++files;
  }
  EXPECT_EQ(files, 1);  // only the directory "taken"
}

// The fixture of the start-screen tests: colours, a 20th-of-the-month closing day, a
// yen graph up to 1000, the title in reverse white, and one program with two calls.
void writeStartFixture(const TempDir& dir) {
  dir.writeSjis("mibo.cfg",
                "#C_DAY\n20\n#GRAPHMAX\n1000\n#GRAPHMX2\n120\n#GRAPHTYPE\n1\n"
                "#WORDCOLOR\n7\n#SPECIALPARAMETER\n6\n#TITLECOLOR\n15\n"
                "#WINDOWTITLECOLOR\n5\n#BACKCOLOR\n0,0,4\n#WINDOWCOLOR\n8,8,15\n"
                "#GRAPHCOLOR1\n15,15,0\n#GRAPHCOLOR2\n0,15,15\n"
                "@TERM(1,10,19,28,35,0,0,20,/-)\nterm.log\n");
  // 5 January lies in the period before (21 Dec - 20 Jan), 25 January in the shown one.
  dir.writeSjis("term.log",
                "94/01/05 10:00:00 00:05:00    800 MYNET\n"
                "94/01/25 10:00:00 00:05:00    500 MYNET\n");
}

TEST(ScreenPng, StartScreenOfTheProgram) {
  TempDir dir;
  writeStartFixture(dir);
  const std::string command = "cd '" + dir.path().string() +
                              "' && '" MIBO_BINARY
                              "' --keys=Q --today=1994-02-05 --png=start.png > out.txt 2>&1";
  ASSERT_EQ(std::system(command.c_str()), 0) << dir.read("out.txt");
  const PngPicture picture = readPngFile((dir.path() / "start.png").string());
  ASSERT_EQ(picture.width, 640);
  ASSERT_EQ(picture.height, 400);

  const Rgb8 back{0, 0, 68};         // #BACKCOLOR 0,0,4
  const Rgb8 window{136, 136, 255};  // #WINDOWCOLOR 8,8,15
  const Rgb8 graph1{255, 255, 0};    // #GRAPHCOLOR1 15,15,0
  const Rgb8 graph2{0, 255, 255};    // #GRAPHCOLOR2 0,15,15
  const Rgb8 white{255, 255, 255};
  const Rgb8 yellow{255, 255, 0};

  EXPECT_EQ(picture.at(0, 0), window);
  for (int y = 167; y <= 170; ++y) {
    for (int x = 4; x <= 317; ++x) ASSERT_EQ(picture.at(x, y), window) << x << "," << y;
  }
  EXPECT_EQ(picture.at(4, 166), back);
  EXPECT_EQ(picture.at(317, 171), back);

  // Both columns' corners, and the frame just outside them.
  struct Point {
    int x;
    int y;
    Rgb8 colour;
  };
  const Point edges[] = {
      {4, 16, back},      {3, 16, window},  {4, 15, window},   {317, 383, back}, {318, 383, window},
      {317, 384, window}, {323, 16, back},  {322, 16, window}, {635, 383, back}, {636, 383, window},
      {635, 384, window}, {200, 300, back}, {600, 300, back},
  };
  for (const Point& p : edges) EXPECT_EQ(picture.at(p.x, p.y), p.colour) << p.x << "," << p.y;

  // Shown period 21 Jan - 20 Feb: last index 30, so day index i at x 330 + 10 i; 500 yen
  // on 25 January (index 4) is 150 pixels high: (370, 233). Today, 5 February, is index
  // 15: the line ends at (480, 383). The period before (21 Dec - 20 Jan, last index 30)
  // has 800 yen on 5 January (index 15): 240 high, (480, 143), and runs on to (630, 383).
  const Point graph[] = {
      {370, 233, graph1}, {360, 383, graph1}, {480, 383, graph1}, {480, 143, graph2},
      {630, 383, graph2}, {485, 383, back},   {330, 383, graph1},
  };
  for (const Point& p : graph) EXPECT_EQ(picture.at(p.x, p.y), p.colour) << p.x << "," << p.y;

  // "合" of "合計" at columns 3-4 of row 4 in #SPECIALPARAMETER (6, yellow).
  const FontGlyph* glyph = findGlyph(U'\u5408');
  ASSERT_NE(glyph, nullptr);
  int strokes = 0;
  for (int dy = 0; dy < 16; ++dy) {
    for (int dx = 0; dx < 16; ++dx) {
      const bool stroke = ((glyph->rows[dy] >> (15 - dx)) & 1) != 0;
      strokes += stroke ? 1 : 0;
      ASSERT_EQ(picture.at(16 + dx, 48 + dy), stroke ? yellow : back) << dx << "," << dy;
    }
  }
  EXPECT_GT(strokes, 20);

  // The title in #TITLECOLOR 15, reverse white: column 6 is a blank, filled white;
  // column 7 is the M, its strokes open to the frame below.
  const FontGlyph* m = findGlyph(U'M');
  ASSERT_NE(m, nullptr);
  for (int dy = 0; dy < 16; ++dy) {
    for (int dx = 0; dx < 8; ++dx) {
      ASSERT_EQ(picture.at(40 + dx, dy), white) << "blank " << dx << "," << dy;
      const bool stroke = ((m->rows[dy] >> (15 - dx)) & 1) != 0;
      ASSERT_EQ(picture.at(48 + dx, dy), stroke ? window : white) << "M " << dx << "," << dy;
    }
  }
}

TEST(ScreenPng, DashWritesThePictureToStandardOutput) {
  TempDir dir;
  writeStartFixture(dir);
  const std::string run =
      "cd '" + dir.path().string() + "' && '" MIBO_BINARY "' --keys=Q --today=1994-02-05 ";
  ASSERT_EQ(std::system((run + "--png=file.png > /dev/null 2>&1").c_str()), 0);
  ASSERT_EQ(std::system((run + "--png=- > piped.png 2> err.txt").c_str()), 0)
      << dir.read("err.txt");
  const PngPicture file = readPngFile((dir.path() / "file.png").string());
  const PngPicture piped = readPngFile((dir.path() / "piped.png").string());
  ASSERT_EQ(piped.width, 640);
  EXPECT_TRUE(piped.pixels == file.pixels);
}

TEST(ScreenPng, WithoutLibpngThePictureFailsNamingItAndTheTextScreenIsWritten) {
  TempDir dir;
  writeStartFixture(dir);
  // ASan wants to be loaded first; the preloaded stand-in has no sanitizer of its own.
  const std::string command = "cd '" + dir.path().string() + "' && env LD_PRELOAD='" +
                              MIBO_HIDE_LIBRARY_PRELOAD +
                              "' MIBO_HIDE_LIBRARY=libpng"
                              " ASAN_OPTIONS=verify_asan_link_order=0:detect_leaks=1 '" MIBO_BINARY
                              "' --keys=Q --today=1994-02-05 --png=start.png --screen=end.txt"
                              " > out.txt 2> err.txt";
  const int status = std::system(command.c_str());
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << status;
  EXPECT_NE(dir.read("err.txt").find(
                "--png: --png needs libpng (libpng16.so.16, Debian package libpng16-16): "),
            std::string::npos)
      << dir.read("err.txt");
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "start.png"));
  EXPECT_NE(dir.read("end.txt").find(" MIBO! Ver.1.02c "), std::string::npos);
}

}  // namespace
// The chart of periods from the real program, on the demo: each period's column has the
// telephone colour up to where its telephone total puts it and another colour (a net's
// fee, or the background) right above, on the scale the figures make.
TEST(PngProcess, TheChartOfPeriodsStandsWhereTheReportsFiguresSay) {
  TempDir dir;
  const std::string in = "cd '" + dir.path().string() + "' && env LANG=C LC_ALL=C ";
  ASSERT_EQ(std::system((in + "'" MIBO_GEN_BINARY "' --demo --today=2026-12-20 --out=. "
                              ">/dev/null")
                            .c_str()),
            0);
  ASSERT_EQ(std::system((in + "'" MIBO_BINARY "' --today=2026-12-20 --report=png "
                              "--period=-3..0 >chart.png && '" MIBO_BINARY
                              "' --today=2026-12-20 --report=csv --period=-3..0 >chart.csv")
                            .c_str()),
            0);
  const PngPicture picture = readPngFile((dir.path() / "chart.png").string());
  ASSERT_EQ(picture.width, 640);
  ASSERT_EQ(picture.height, 400);
  // The telephone totals and the nets' fees, from the CSV's columns.
  std::istringstream csv(dir.read("chart.csv"));
  std::string line;
  std::getline(csv, line);
  std::vector<std::string> header;
  std::stringstream fields(line.substr(0, line.size() - 1));
  for (std::string f; std::getline(fields, f, ',');) header.push_back(f);
  std::vector<std::int64_t> telephone;
  std::vector<std::int64_t> highest;
  while (std::getline(csv, line)) {
    std::stringstream values(line.substr(0, line.size() - 1));
    std::vector<std::string> v;
    for (std::string f; std::getline(values, f, ',');) v.push_back(f);
    std::int64_t sum = 0;
    for (std::size_t c = 0; c < header.size() && c < v.size(); ++c) {
      const bool fee = header[c].rfind("nets.", 0) == 0 && header[c].size() > 4 &&
                       header[c].substr(header[c].size() - 4) == ".fee";
      if (header[c] == "telephone.total") telephone.push_back(std::stoll(v[c]));
      if (header[c] == "telephone.total" || fee) sum += std::max<std::int64_t>(0, std::stoll(v[c]));
    }
    highest.push_back(sum);
  }
  ASSERT_EQ(telephone.size(), 4u);
  std::int64_t top = *std::max_element(highest.begin(), highest.end());
  // The scale as the chart rounds it: up to a multiple of 1, 2 or 5 times a power of ten,
  // in at most five steps.
  std::int64_t step = 1;
  for (std::int64_t power = 1; step == 1 && power < 1000000000; power *= 10) {
    for (const std::int64_t f : {1, 2, 5}) {
      if (top <= f * power * 5) {
        step = f * power;
        break;
      }
    }
  }
  top = (top + step - 1) / step * step;
  const Rgb8 background = picture.at(300, 60);
  const Rgb8 phone = picture.at(100, 366);
  EXPECT_NE(phone, background);
  for (std::size_t i = 0; i < telephone.size(); ++i) {
    const int x = 72 + static_cast<int>(i) * 560 / 4 + 560 / 8;
    const int y = 367 - static_cast<int>((telephone[i] * 303 + top / 2) / top);
    EXPECT_EQ(picture.at(x, 366), phone) << i;
    EXPECT_EQ(picture.at(x, y), phone) << i;
    EXPECT_NE(picture.at(x, y - 1), phone) << i;
    const int stackTop = 367 - static_cast<int>((highest[i] * 303 + top / 2) / top);
    EXPECT_NE(picture.at(x, stackTop), background) << i;
    EXPECT_EQ(picture.at(x, stackTop - 2), background) << i;
  }
}

}  // namespace mibo::test
