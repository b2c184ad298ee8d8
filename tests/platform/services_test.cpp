// The BIOS and console stand-ins, and the clock.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <string>

#include "platform/bios.h"
#include "platform/clock.h"
#include "platform/dos_console.h"
#include "platform/sjis.h"
#include "support/test_support.h"

namespace mibo {
namespace {

// The high byte of ax selects the function. An unknown one, such as 0xFF, returns ax unchanged.
// Each call is recorded in order with its inputs and its result, so a test can check afterwards
// what the program asked for.
TEST(Bios, DefaultsAnswerAsAPlainMachineAndEveryCallIsRecorded) {
  Bios bios;
  const std::uint16_t init = bios.int18(0x0300);
  const std::uint16_t query = bios.int18(0x1810, 0x5454);
  const std::uint16_t sense = bios.int18(0x0B00, 0xC0A3);
  const std::uint16_t other = bios.int18(0xFF02, 0x1234);
  EXPECT_EQ(init, 0x0300);
  // Both bits of 0x88 must be set in the high byte for the extension to count as present, so the
  // test compares with the mask and not with zero.
  EXPECT_NE((query >> 8) & 0x88, 0x88);  // no resident extension
  EXPECT_NE(sense & 0x50, 0x50);         // the two text-mode bits are not both set
  EXPECT_EQ(sense >> 8, 0x0B);
  EXPECT_EQ(other, 0xFF02);
  ASSERT_EQ(bios.calls().size(), 4U);
  EXPECT_EQ(bios.calls()[0].ax, 0x0300);
  EXPECT_EQ(bios.calls()[1].ax, 0x1810);
  EXPECT_EQ(bios.calls()[1].bx, 0x5454);
  EXPECT_EQ(bios.calls()[1].returnedAx, query);
  EXPECT_EQ(bios.calls()[2].bx, 0xC0A3);
  EXPECT_EQ(bios.calls()[2].returnedAx, sense);
  EXPECT_EQ(bios.calls()[3].bx, 0x1234);
}

TEST(Bios, TestsCanSetTheAnswers) {
  Bios bios;
  bios.extensionAnswer = 0x88;
  bios.textModeByte = 0x5A;
  // extensionAnswer replaces the high byte and the low byte stays: 0x1810 gives 0x8810. The sense
  // call on the next line does the opposite, keeping 0x0B and putting textModeByte in the low
  // byte.
  EXPECT_EQ(bios.int18(0x1810, 0x5454), 0x8810);
  EXPECT_EQ(bios.int18(0x0B00, 0xC0A3), 0x0B5A);
  // Setting the mode changes what the next sense reads.
  EXPECT_EQ(bios.int18(0x0A0A), 0x0A0A);
  // The call before this stored its low byte 0x0A as the text mode in place of 0x5A, so the sense
  // now returns 0x0B0A.
  EXPECT_EQ(bios.int18(0x0B00), 0x0B0A);
  EXPECT_EQ(bios.calls().back().returnedAx, 0x0B0A);
}

// Everything written to a temporary file so far.
std::string contents(std::FILE* file) {
  // C requires a flush or a reposition between writing to a stream and reading from it.
  std::fflush(file);
  std::rewind(file);
  std::string text;
  char chunk[256];
  // Reading goes on to the end of the file, where C allows the stream to be written again. A test
  // can therefore look at the contents, let the console write more and look again.
  std::size_t n = 0;
  while ((n = std::fread(chunk, 1, sizeof chunk, file)) > 0) text.append(chunk, n);
  return text;
}

// A temporary file closed at the end of the scope.
struct TempFile {
  // Declare this before the DosConsole that uses it. Locals are destroyed in reverse order, so a
  // console that writes its held messages on destruction still finds the file open.
  std::FILE* file = std::tmpfile();
  ~TempFile() {
    if (file != nullptr) std::fclose(file);
  }
};

TEST(DosConsole, ConvertsToTheCodeset) {
  const std::string message = sjis(".CFGファイルがありません\n");
  struct Case {
    const char* codeset;
    std::string want;
  };
  const Case cases[] = {
      {"UTF-8", ".CFGファイルがありません\n"},
      {"EUC-JP",
       ".CFG\xa5\xd5\xa5\xa1\xa5\xa4\xa5\xeb\xa4\xac\xa4\xa2\xa4\xea\xa4\xde\xa4\xbb"
       "\xa4\xf3\n"},
      {"SHIFT_JIS", message},
      // ASCII cannot carry the message: it goes out as UTF-8.
      {"ANSI_X3.4-1968", ".CFGファイルがありません\n"},
  };
  for (const Case& c : cases) {
    TempFile out;
    ASSERT_NE(out.file, nullptr);
    DosConsole console(out.file, c.codeset);
    console.write(message);
    EXPECT_EQ(contents(out.file), c.want) << c.codeset;
    // The transcript keeps the Shift-JIS bytes as they were given, whatever codeset the output is
    // converted to.
    EXPECT_EQ(console.transcript(), message);
  }
  TempFile out;
  DosConsole ascii(out.file, "ANSI_X3.4-1968");
  // Plain ASCII text has the same bytes in UTF-8, so this message comes out alike with or without
  // the fallback.
  ascii.write("Read Error\n");
  EXPECT_EQ(contents(out.file), "Read Error\n");
}

TEST(DosConsole, TheUsersCodesetFromTheLocaleOrFromItsName) {
  struct Case {
    const char* lcAll;
    const char* lcCtype;
    const char* lang;
    std::string codeset;
  };
  // LC_ALL goes before LANG, so ja_JP.eucJP wins over C.UTF-8. For a locale that cannot be loaded,
  // the codeset is the part of the name after the dot and before an @: ja_JP.SJIS@sjis gives SJIS.
  const Case cases[] = {
      {"C.UTF-8", nullptr, nullptr, "UTF-8"},
      {nullptr, nullptr, "C", "ANSI_X3.4-1968"},
      {nullptr, nullptr, nullptr, "ANSI_X3.4-1968"},
      // Locales not installed here: their names still say what the terminal reads.
      {"ja_JP.eucJP", nullptr, "C.UTF-8", "eucJP"},
      {"", "ja_JP.SJIS@sjis", nullptr, "SJIS"},
      {nullptr, nullptr, "xx_YY.ISO-8859-15", "ISO-8859-15"},
      {nullptr, nullptr, "xx_YY", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.lcAll ? c.lcAll : "-") + " " + (c.lcCtype ? c.lcCtype : "-") + " " +
                 (c.lang ? c.lang : "-"));
    // All three variables are controlled in each case, so the settings of the machine that runs
    // the tests cannot decide the result.
    test::ScopedEnv all("LC_ALL", c.lcAll);
    test::ScopedEnv ctype("LC_CTYPE", c.lcCtype);
    test::ScopedEnv lang("LANG", c.lang);
    EXPECT_EQ(userCodeset(), c.codeset);
  }
}

TEST(DosConsole, HeldMessagesComeOutInOrderOnRelease) {
  TempFile out;
  DosConsole console(out.file, "UTF-8");
  console.write("one\n");
  console.hold();
  EXPECT_TRUE(console.held());
  console.write("two\n");
  console.write(sjis("三\n"));
  // Messages written while the console is held do not reach the file before release(), which then
  // writes them in their original order.
  EXPECT_EQ(contents(out.file), "one\n");
  console.release();
  EXPECT_FALSE(console.held());
  EXPECT_EQ(contents(out.file), "one\ntwo\n三\n");
  EXPECT_EQ(console.transcript(), "one\ntwo\n" + sjis("三\n"));
}

TEST(DosConsole, HeldMessagesAreNotLostWhenTheConsoleGoes) {
  TempFile out;
  {
    // The inner scope destroys the console without a release() while the file is still open, so
    // the destructor has to write the held message.
    DosConsole console(out.file, "UTF-8");
    console.hold();
    console.write("Read Error\n");
  }
  EXPECT_EQ(contents(out.file), "Read Error\n");
}

TEST(DosConsole, FunctionKeyLineAndControlBytesNeverReachTheTerminal) {
  TempFile out;
  DosConsole console(out.file, "UTF-8");
  console.showFunctionKeyLine();
  EXPECT_TRUE(console.functionKeyLineShown());
  EXPECT_EQ(console.transcript(), "\x1b[>1l");
  console.write("\x1b[>1l");
  // The literal is split after \x07 because 'b' is a hexadecimal digit and would otherwise become
  // part of the escape.
  console.write(
      "a\x07"
      "b\x1b[2Jc\td\r\n");
  console.write("e\rf\x7f\n");
  // Traced through: 0x07, 0x1B, the lone CR and 0x7F each become '?', the tab stays and CR LF
  // becomes LF. Of the second sequence just the escape byte is replaced, so [2J remains as
  // harmless text. The function key sequence leaves no trace at all.
  EXPECT_EQ(contents(out.file), "a?b?[2Jc\td\ne?f?\n");
}

TEST(ParseIsoDate, OnlyRealCalendarDates) {
  struct Case {
    const char* text;
    bool valid;
  };
  // 1900 is no leap year because it divides by 100 but not by 400, while 2000 is one. The form is
  // strict as well: 2026-+1-01 has the right length, but a number parser that takes a sign would
  // accept it, so each digit has to be checked.
  const Case cases[] = {
      {"2026-02-28", true}, {"2026-02-29", false},  {"2024-02-29", true},   {"1900-02-29", false},
      {"2000-02-29", true}, {"2026-02-30", false},  {"2026-04-30", true},   {"2026-04-31", false},
      {"2026-12-31", true}, {"2026-13-01", false},  {"2026-00-10", false},  {"2026-01-00", false},
      {"1996-07-15", true}, {"0000-01-01", false},  {"2026-1-01", false},   {"2026/01/01", false},
      {"20260101", false},  {" 2026-01-01", false}, {"2026-01-01x", false}, {"abcd-ef-gh", false},
      {"", false},          {"2026-+1-01", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(parseIsoDate(c.text).has_value(), c.valid) << c.text;
  }
  const auto date = parseIsoDate("1996-07-15");
  ASSERT_TRUE(date.has_value());
  EXPECT_EQ(date->year, 1996);
  EXPECT_EQ(date->month, 7);
  EXPECT_EQ(date->day, 15);
}

TEST(SystemClock, FixedDateAndTimeOfDayFormat) {
  SystemClock clock(CivilDate{1997, 3, 21});
  const CivilDate today = clock.today();
  EXPECT_EQ(today.year, 1997);
  EXPECT_EQ(today.month, 3);
  EXPECT_EQ(today.day, 21);

  const std::string time = clock.timeOfDay();
  // An ASSERT, because the fixed positions read below exist only in a string of this length. The
  // fixed date does not fix the time of day, so just its form and ranges are checked.
  ASSERT_EQ(time.size(), 8U) << time;
  EXPECT_EQ(time[2], ':');
  EXPECT_EQ(time[5], ':');
  const int hours = std::stoi(time.substr(0, 2));
  const int minutes = std::stoi(time.substr(3, 2));
  const int seconds = std::stoi(time.substr(6, 2));
  EXPECT_TRUE(hours >= 0 && hours < 24) << time;
  EXPECT_TRUE(minutes >= 0 && minutes < 60) << time;
  // A time may show 60 seconds during a leap second.
  EXPECT_TRUE(seconds >= 0 && seconds < 61) << time;

  SystemClock host;
  const CivilDate now = host.today();
  // Without a fixed date the clock gives the host's date, which cannot be known here. Writing it
  // in padded form and parsing it again checks that it is a real calendar date.
  EXPECT_TRUE(parseIsoDate([&] {
                char text[16];
                std::snprintf(text, sizeof text, "%04d-%02d-%02d", now.year, now.month, now.day);
                return std::string(text);
              }())
                  .has_value());
}

TEST(SystemClock, SleepLetsTimePass) {
  SystemClock clock;
  const auto start = std::chrono::steady_clock::now();
  clock.sleepMilliseconds(30);
  // A negative time must return at once. Converted to unsigned 32 bits, -5 would be a wait of
  // almost 50 days.
  clock.sleepMilliseconds(-5);
  const auto elapsed = std::chrono::steady_clock::now() - start;
  // Just the lower bound is checked, since a busy machine may wake the thread late. The steady
  // clock keeps changes to the system time out of the measurement.
  EXPECT_GE(elapsed, std::chrono::milliseconds(30));
}

}  // namespace
}  // namespace mibo
