// Reading the main configuration: keys and value lines, colours, program lines.
#include <gtest/gtest.h>

#include "config/config.h"
#include "platform/sjis.h"
#include "support/memory_files.h"

namespace mibo {
namespace {

// Reads the given text (UTF-8 with '\n', stored as Shift-JIS with CR LF) as mibo.cfg.
// `read` gets what the reader met.
std::unique_ptr<Context> readConfig(const std::string& utf8, bool readError = false,
                                    FileRead* read = nullptr) {
  // The context comes first because both the files and the reader work on it; a fresh one per call
  // keeps settings of one case from showing up in the next.
  auto ctx = test::freshContext();
  test::MemoryFiles files;
  files.files["mibo.cfg"] = {test::crlf(sjis(utf8)), readError};
  files.install(*ctx);
  const FileRead result = readMainConfig(*ctx);
  // An empty text still makes a file that exists, so this holds for the "" case too. A test for a
  // missing file has to set up its own context instead of calling this helper.
  EXPECT_TRUE(result.found);
  if (read != nullptr) *read = result;
  // `files` is a local that ends with this function while the context lives on in the caller, so
  // the opener is cleared before returning. A test that wants to read a second file must install
  // its own files again.
  ctx->openFile = nullptr;
  return ctx;
}

// Sets every key to a value other than 0, so a key stored in the wrong field or not stored at all
// shows up. Some values are shifted on the way in, and the expectations below hold the stored
// form.
TEST(ReadMainConfig, EveryKeyOfAFullFile) {
  auto ctx = readConfig(
      "; my settings\n"
      "#C_DAY\n20\n#TELBASE\n1800\n#FEETARGET\n150000\n#TELEJAWSTYPE\n3\n"
      "#GRAPHMAX\n3000\n#GRAPHMX2\n600\n#GRAPHTYPE\n2\n#WORDCOLOR\n7\n"
      "#SPECIALPARAMETER\n6\n#TITLECOLOR\n5\n#WINDOWTITLECOLOR\n13\n"
      "#BACKCOLOR\n0,0,2\n#WINDOWCOLOR\n7,7,7\n#GRAPHCOLOR1\n15,0,0\n#GRAPHCOLOR2\n15,8,0\n"
      "@TERM(1,10,19,28,35,0,0,20,/-)\nA:\\LOG\\TERM.LOG\n");
  const MainSettings& s = ctx->config.settings;
  // The file gives the closing day and the setting holds the day after it: 20 + 1 = 21.
  EXPECT_EQ(s.periodStartDay, 21);
  EXPECT_EQ(s.telBase, 1800);
  EXPECT_EQ(s.feeTarget, 150000);
  // Stored less one: 3 in the file becomes 2.
  EXPECT_EQ(s.teleJawsType, 2);
  EXPECT_EQ(s.graphMax[0], 3000);
  EXPECT_EQ(s.graphMax[1], 600);
  EXPECT_EQ(s.graphType, 2);
  EXPECT_EQ(s.wordColor, 7);
  EXPECT_EQ(s.specialParameter, 6);
  EXPECT_EQ(s.titleColor, 5);
  EXPECT_EQ(s.windowTitleColor, 13);
  // Rows follow the palette index: #BACKCOLOR is 0, #WINDOWCOLOR 1, #GRAPHCOLOR1 2 and
  // #GRAPHCOLOR2 3. The order of the keys in the text has no part in it.
  const std::int16_t expected[4][3] = {{0, 0, 2}, {7, 7, 7}, {15, 0, 0}, {15, 8, 0}};
  for (std::size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(s.paletteSettings[i].red, expected[i][0]) << i;
    EXPECT_EQ(s.paletteSettings[i].green, expected[i][1]) << i;
    EXPECT_EQ(s.paletteSettings[i].blue, expected[i][2]) << i;
  }
  // An assertion that stops the test, since the checks after it would otherwise look at an entry
  // that was not filled.
  ASSERT_EQ(ctx->config.softwareCount, 1);
  const SoftwareEntry& e = ctx->config.softwareTable[0];
  EXPECT_EQ(e.name, "TERM");
  // Columns count from 1 in the file and from 0 in the entry, so 1,10,19,28,35 become
  // 0,9,18,27,34. The three values after them, 0,0,20, are taken unshifted.
  EXPECT_EQ(e.dateColumn, 0);
  EXPECT_EQ(e.timeColumn, 9);
  EXPECT_EQ(e.durationColumn, 18);
  EXPECT_EQ(e.chargeColumn, 27);
  EXPECT_EQ(e.destinationColumn, 34);
  EXPECT_EQ(e.destinationTrim, 0);
  EXPECT_EQ(e.timeIsEnd, 0);
  EXPECT_EQ(e.keyLength, 20);
  // The ninth value has two meanings: text such as "/-" gives the date separators and leaves this
  // at 0, while a number gives the month name column.
  EXPECT_EQ(e.monthNameColumn, 0);
  // Both strings are built with an explicit length of 5, because unused separator bytes are NUL
  // and a plain C string would end at the first of them.
  EXPECT_EQ(std::string(e.dateSeparators.data(), 5), std::string("/-\0\0\0", 5));
  EXPECT_EQ(e.logPath, "A:\\LOG\\TERM.LOG");
  EXPECT_EQ(ctx->console.transcript(), "");
}

// Each row checks all three settings, so a key that writes into a neighbour's field fails as well.
// For the start day, 0 means the key was not taken and 1 means it was taken with the value 0. In
// the "  20" row the three characters are two blanks and the 2, giving 2 + 1 = 3.
TEST(ReadMainConfig, ValueLinesOfSingleKeys) {
  struct Case {
    const char* text;
    std::int16_t periodStartDay, teleJawsType;
    std::int32_t feeTarget;
  };
  const Case cases[] = {
      {"#C_DAY\n20\n", 21, 0, 0},
      {"#C_DAY\n0\n", 1, 0, 0},
      {"#C_DAY\n  20\n", 3, 0, 0},  // only three characters are looked at
      {"#C_DAY\nabc\n", 1, 0, 0},   // not a number: 0
      {"#C_DAYS\n9\n", 10, 0, 0},   // a key matches when the line begins with it
      {"#c_day\n9\n", 0, 0, 0},     // letter case counts
      {";#C_DAY\n20\n", 0, 0, 0},   // a comment
      {" #C_DAY\n20\n", 0, 0, 0},   // not at column 0
      {"#TELEJAWSTYPE\n1\n", 0, 0, 0},
      {"#TELEJAWSTYPE\n5\n", 0, 4, 0},
      {"#TELEJAWSTYPE\n", 0, 0, 0},  // a key on the last line is ignored
      {"#FEETARGET\n150000\n", 0, 0, 150000},
      {"#FEETARGET\n12345678\n", 0, 0, 123456},  // six characters
      {"", 0, 0, 0},
  };
  for (const auto& c : cases) {
    auto ctx = readConfig(c.text);
    EXPECT_EQ(ctx->config.settings.periodStartDay, c.periodStartDay) << c.text;
    EXPECT_EQ(ctx->config.settings.teleJawsType, c.teleJawsType) << c.text;
    EXPECT_EQ(ctx->config.settings.feeTarget, c.feeTarget) << c.text;
  }
}

// The line after a key is first used as its value and then compared with the keys further down the
// table. Here "#TELBASE" has no digits, so the closing day reads as 0 and is stored as 1; the same
// line then counts as a key and takes 1800.
TEST(ReadMainConfig, AValueLineThatIsALaterKeyIsTakenAsThatKey) {
  auto ctx = readConfig("#C_DAY\n#TELBASE\n1800\n");
  EXPECT_EQ(ctx->config.settings.periodStartDay, 1);
  EXPECT_EQ(ctx->config.settings.telBase, 1800);

  // Chains run on through the table, here to the graph colour at its end.
  ctx = readConfig("#C_DAY\n#WORDCOLOR\n#GRAPHCOLOR2\n15,8,0\n#TITLECOLOR\n4\n");
  // Each key of the chain gets the next key line as its value: #C_DAY reads 0 and stores 1,
  // #WORDCOLOR reads 0, and #GRAPHCOLOR2 gets the real colour. #TITLECOLOR then starts afresh as
  // an ordinary key line.
  EXPECT_EQ(ctx->config.settings.periodStartDay, 1);
  EXPECT_EQ(ctx->config.settings.wordColor, 0);
  EXPECT_EQ(ctx->config.settings.paletteSettings[3].red, 15);
  EXPECT_EQ(ctx->config.settings.paletteSettings[3].green, 8);
  EXPECT_EQ(ctx->config.settings.titleColor, 4);
}

// The comparison does not go back up the table. #TELBASE uses up the "#C_DAY" line as a value
// without digits, and a start day of 0 instead of 1 shows that #C_DAY was not taken.
TEST(ReadMainConfig, AValueLineThatIsAnEarlierKeyIsNot) {
  auto ctx = readConfig("#TELBASE\n#C_DAY\n20\n#GRAPHMAX\n900\n");
  EXPECT_EQ(ctx->config.settings.telBase, 0);
  EXPECT_EQ(ctx->config.settings.periodStartDay, 0);  // "20" is an ordinary line
  EXPECT_EQ(ctx->config.settings.graphMax[0], 900);
}

// The '@' line is used up as the value of #TELBASE and gives 0, so "log.txt" is not taken as a log
// path either.
TEST(ReadMainConfig, AValueLineIsNeverReadAsAProgramLine) {
  auto ctx = readConfig("#TELBASE\n@TERM(1,2,3,4,5,0,0,9,/)\nlog.txt\n");
  EXPECT_EQ(ctx->config.softwareCount, 0);
  EXPECT_EQ(ctx->config.settings.telBase, 0);
}

TEST(ReadMainConfig, GraphColourDigitsOtherThanOneAndTwoChangeNothing) {
  auto ctx = readConfig("#GRAPHCOLOR3\n15,8,0\n#GRAPHCOLOR0\n1,1,1\n#GRAPHCOLOR\n2,2,2\n");
  for (const auto& t : ctx->config.settings.paletteSettings) {
    // The colours in the text have no negative parts, so the sum is 0 only if all three parts are
    // still 0.
    EXPECT_EQ(t.red + t.green + t.blue, 0);
  }
  // The inert key line does not swallow the line after it.
  ctx = readConfig("#GRAPHCOLOR9\n#C_DAY\n10\n");
  EXPECT_EQ(ctx->config.settings.periodStartDay, 11);
}

// Covers the parts of a program line one by one. The name runs up to the '(' with its blanks kept,
// a key length of 30 is held to 25, and values after the ninth are ignored. Column values not
// reached count as 0 and are then stored less one, which gives -1.
TEST(ReadMainConfig, ProgramLines) {
  struct Case {
    const char* line;
    const char* name;
    std::int16_t dateColumn, destinationColumn, destinationTrim, timeIsEnd, keyLength,
        monthNameColumn;
    const char* separators;  // five bytes
  };
  // In the second row the ninth value 12 is a number, so it becomes the month name column
  // unshifted and all separator bytes stay NUL. In the third row "./-:_x" has six characters, of
  // which five fit.
  const Case cases[] = {
      {"@TERM(1,10,19,28,35,0,0,30,/-)", "TERM", 0, 34, 0, 0, 25, 0, "/-\0\0\0"},
      {"@TERM(1,10,19,28,35,0,0,20,12)", "TERM", 0, 34, 0, 0, 20, 12, "\0\0\0\0\0"},
      {"@LOG (3,1,1,1,40,1,1,8,./-:_x)", "LOG ", 2, 39, 1, 1, 8, 0, "./-:_"},
      {"@X(1,2,3,4,5,6,7,8,9,10,11)", "X", 0, 4, 6, 7, 8, 9, "\0\0\0\0\0"},
      {"@X(1,2,3", "X", 0, -1, 0, 0, 0, 0, "\0\0\0\0\0"},             // values not reached stay 0
      {"@X", "X", -1, -1, 0, 0, 0, 0, "\0\0\0\0\0"},                  // no layout at all
      {"@X(1,2,3,4,5,0,0,9,)", "X", 0, 4, 0, 0, 9, 0, "\0\0\0\0\0"},  // empty ninth value
  };
  for (const auto& c : cases) {
    auto ctx = readConfig(std::string(c.line) + "\n/var/log/term.log\n");
    ASSERT_EQ(ctx->config.softwareCount, 1) << c.line;
    const SoftwareEntry& e = ctx->config.softwareTable[0];
    EXPECT_EQ(e.name, c.name) << c.line;
    EXPECT_EQ(e.dateColumn, c.dateColumn) << c.line;
    EXPECT_EQ(e.destinationColumn, c.destinationColumn) << c.line;
    EXPECT_EQ(e.destinationTrim, c.destinationTrim) << c.line;
    EXPECT_EQ(e.timeIsEnd, c.timeIsEnd) << c.line;
    EXPECT_EQ(e.keyLength, c.keyLength) << c.line;
    EXPECT_EQ(e.monthNameColumn, c.monthNameColumn) << c.line;
    EXPECT_EQ(std::string(e.dateSeparators.data(), 5), std::string(c.separators, 5)) << c.line;
    EXPECT_EQ(e.logPath, "/var/log/term.log") << c.line;
  }
}

TEST(ReadMainConfig, DisplayFieldsAreCutAtACharacterBoundary) {
  // "ab" and nine two-byte characters: 20 bytes, cut to 19 would split the ninth.
  auto ctx = readConfig("@abあいうえおかきくけ(1,2,3,4,5,0,0,9,/年月日)\nlog\n");
  ASSERT_EQ(ctx->config.softwareCount, 1);
  const SoftwareEntry& e = ctx->config.softwareTable[0];
  EXPECT_EQ(e.name, sjis("abあいうえおかきく"));
  // The size counts Shift-JIS bytes: 2 for "ab" plus 8 times 2 makes 18. The ninth character would
  // need bytes 19 and 20, one more than the limit.
  EXPECT_EQ(e.name.size(), 18u);
  // '/' and two two-byte characters fill the five bytes; the third would not fit.
  EXPECT_EQ(std::string(e.dateSeparators.data(), 5), sjis("/年月"));
}

TEST(ReadMainConfig, ALogPathIsHeldWholeHoweverLong) {
  // 11 + 300 + 9 = 320 characters in one line. If the reader split it, the remainder would be
  // taken for further lines.
  const std::string path = "/home/user/" + std::string(300, 'p') + "/term.log";
  auto ctx = readConfig("@T(1,2,3,4,5,0,0,9,/)\n" + path + "\n#C_DAY\n4\n");
  ASSERT_EQ(ctx->config.softwareCount, 1);
  EXPECT_EQ(ctx->config.softwareTable[0].logPath, path);
  EXPECT_EQ(ctx->config.settings.periodStartDay, 5);  // the line after the path is read
}

// "@B" is the last line of the file, so no path follows it. The count stays at 1: an entry is
// counted only once its path line has been read.
TEST(ReadMainConfig, AProgramLineWithoutAPathLineIsIgnored) {
  auto ctx = readConfig("@A(1,2,3,4,5,0,0,9,/)\nlogA\n@B(1,2,3,4,5,0,0,9,/)");
  ASSERT_EQ(ctx->config.softwareCount, 1);
  EXPECT_EQ(ctx->config.softwareTable[0].name, "A");
}

// P0 to P9 fill the table; P10 and P11 are read and dropped together with their path lines.
TEST(ReadMainConfig, OnlyTenProgramsAreKept) {
  std::string text;
  for (int i = 0; i < 12; ++i) {
    text += "@P" + std::to_string(i) + "(1,2,3,4,5,0,0,9,/)\n";
    // The path of a passed-over program is not read as a key line either.
    text += i == 10 ? "#C_DAY\n" : "log" + std::to_string(i) + "\n";
  }
  text += "#TELBASE\n700\n";
  auto ctx = readConfig(text);
  EXPECT_EQ(ctx->config.softwareCount, 10);
  EXPECT_EQ(ctx->config.softwareTable[9].name, "P9");
  EXPECT_EQ(ctx->config.softwareTable[9].logPath, "log9");
  // P10's path line is "#C_DAY". Taken as a key it would read the "@P11" line as 0 and store 1, so
  // 0 shows it was used up as a path.
  EXPECT_EQ(ctx->config.settings.periodStartDay, 0);
  EXPECT_EQ(ctx->config.settings.telBase, 700);
}

TEST(ReadMainConfig, NoProgramLineGivesNoPrograms) {
  auto ctx = readConfig("#C_DAY\n20\n;@TERM(1,2,3,4,5,0,0,9,/)\n");
  EXPECT_EQ(ctx->config.softwareCount, 0);
}

// The text stops right after the key #TELBASE, with the error in place of its value. The settings
// and the program read before it are kept, and the error goes to the caller through `read`, with
// nothing written to the console.
TEST(ReadMainConfig, AReadErrorIsReportedAndTheValuesReadStand) {
  FileRead read;
  auto ctx = readConfig("#C_DAY\n20\n@T(1,2,3,4,5,0,0,9,/)\nlog\n#TELBASE\n", true, &read);
  EXPECT_TRUE(read.readError);
  EXPECT_EQ(ctx->console.transcript(), "");
  EXPECT_EQ(ctx->config.settings.periodStartDay, 21);
  EXPECT_EQ(ctx->config.softwareCount, 1);
}

TEST(ReadMainConfig, AMissingFileIsReportedToTheCaller) {
  auto ctx = test::freshContext();
  test::MemoryFiles files;
  files.install(*ctx);
  const FileRead read = readMainConfig(*ctx);
  EXPECT_FALSE(read.found);
  EXPECT_FALSE(read.readError);
  // One attempt with the bare name and one for each of the eleven search entries. Empty entries
  // are not skipped, so the count does not depend on PATH.
  EXPECT_EQ(files.attempts.size(), 12u);
  EXPECT_EQ(ctx->console.transcript(), "");
}

TEST(ReadMainConfig, TheOptionsFileNameIsTheOneRead) {
  auto ctx = test::freshContext();
  test::MemoryFiles files;
  // Both files exist with different values, so the value read tells which one was opened.
  files.files["mibo.cfg"] = {"#TELBASE\r\n1\r\n"};
  files.files["my.cfg"] = {"#TELBASE\r\n2\r\n"};
  files.install(*ctx);
  ctx->options.configFileName = "my.cfg";
  EXPECT_TRUE(readMainConfig(*ctx).found);
  EXPECT_EQ(ctx->config.settings.telBase, 2);
}

}  // namespace
}  // namespace mibo
