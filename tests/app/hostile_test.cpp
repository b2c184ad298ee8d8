// Bad input through the real program: each case builds a directory of files that a user
// could have, runs mibo on it with scripted keys that visit the views, and checks that
// the run ends normally and in time, that the screen dump is whole, that it shows what
// the case calls for, and that no file changed except by the one line a confirmed
// correction appends.
//
// The common fixture: closing day 20 and today 5 February 1994, so the shown period is
// '94/1/21-'94/2/20 (31 days, 16 elapsed) and the one before '93/12/21-'94/1/20. Two
// programs share one layout: TERM reads term.log, which each case fills with its bad
// input, and GOOD reads good.log with a weekday daytime call of 2000 yen (30 minutes,
// to MYNET) and a weekday 20:00 call of 1000 yen (30 minutes, to OTHER): 3000 yen in
// one hour. The net MyNet bills MYNET at 10 yen a minute (the 30-minute call bills 31
// minutes: 310 yen). The adjustment file holds one line of a period that is never shown.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "app/app.h"
#include "platform/keys.h"
#include "support/child_runs.h"
#include "support/test_support.h"

namespace mibo {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using hostile::dumpAt;
using hostile::readBytes;
using hostile::writeBytes;

// The settings of the fixture, each line ended the MS-DOS way.
std::string settings(const std::string& closingDay = "20", const std::string& extra = "") {
  return "#C_DAY\r\n" + closingDay +
         "\r\n#GRAPHMAX\r\n1000\r\n#GRAPHMX2\r\n120\r\n#GRAPHTYPE\r\n1\r\n"
         "#WORDCOLOR\r\n7\r\n#SPECIALPARAMETER\r\n6\r\n#TITLECOLOR\r\n3\r\n"
         "#WINDOWTITLECOLOR\r\n5\r\n" +
         extra;
}

// A program line of the fixture's layout and its log path.
std::string program(const std::string& name, const std::string& log) {
  return "@" + name + "(1,10,19,28,35,0,0,20,/-)\r\n" + log + "\r\n";
}

// One log line in the fixture's layout (date, time, duration, six-column charge, name).
std::string call(const std::string& date, const std::string& time, const std::string& duration,
                 long charge, const std::string& name) {
  char amount[16];
  std::snprintf(amount, sizeof amount, "%6ld", charge);
  return date + " " + time + " " + duration + " " + amount + " " + name + "\r\n";
}

// A net block with a title, one name and further lines (each ended by CR LF).
std::string net(const std::string& title, const std::string& name, const std::string& lines) {
  return "#START\r\nTITLE:" + title + "\r\nNAME1:" + name + "\r\n" + lines + "#END\r\n";
}

const std::string kGoodLog = call("94/01/24", "10:00:00", "00:30:00", 2000, "MYNET") +
                             call("94/02/01", "20:00:00", "00:30:00", 1000, "OTHER");
const std::string kOldAdjustment = "93/01    TM     100 NOON\r\n";

// Keys that open every view with up to five nets, step through earlier periods and come
// back to the current one, which ends in the start view (the net list).
const std::string kVisit = "B S N I M 1 TAB H LEFT RET ROLLDOWN ROLLUP KP*";

// A text expected at a position of the screen dump.
struct Expect {
  int column;
  int row;
  std::string text;
};

struct Case {
  Case(std::string n, std::function<void(const fs::path&)> s, std::string k, std::vector<Expect> e)
      : name(std::move(n)), setup(std::move(s)), keys(std::move(k)), expects(std::move(e)) {}
  // A confirmed correction appends this line to the file (relative to the case).
  Case& appending(std::string line, std::string file = "mibo.dat") {
    appended = std::move(line);
    appendedTo = std::move(file);
    return *this;
  }
  // More arguments, after the headless ones.
  Case& withArgs(std::vector<std::string> a) {
    args = std::move(a);
    return *this;
  }
  // Another --today.
  Case& on(std::string date) {
    today = std::move(date);
    return *this;
  }
  // PATH of twenty elements (see twentyElements) instead of one empty directory.
  Case& withTwentyPathElements() {
    twentyPathElements = true;
    return *this;
  }
  // The program ends before it shows a screen, with this on standard output, status 1
  // and the line that errFor gives (from the case's directory and the empty PATH one) on
  // standard error.
  Case& endingWith(std::string stdoutText,
                   std::function<std::string(const fs::path&, const fs::path&)> errText) {
    screenShown = false;
    out = std::move(stdoutText);
    status = 1;
    errFor = std::move(errText);
    return *this;
  }

  std::string name;
  std::function<void(const fs::path&)> setup;  // changes the fixture files
  std::string keys;
  std::vector<Expect> expects;
  std::vector<std::string> args;  // more arguments (file options)
  std::string today = "1994-02-05";
  bool twentyPathElements = false;
  std::string appended;  // bytes a confirmed correction appends
  std::string appendedTo = "mibo.dat";
  bool screenShown = true;  // false when the program ends before the screen
  std::string out;          // everything on standard output
  int status = 0;
  std::function<std::string(const fs::path&, const fs::path&)> errFor;  // unset: nothing
};

// The lines of the best-ten list as shown for an ASCII name.
std::string bestTenRow(int place, const std::string& name, long charge) {
  char text[64];
  std::snprintf(text, sizeof text, "%2d", place);
  std::string row = std::string(text) + "位 " + name + std::string(25 - name.size(), ' ');
  std::snprintf(text, sizeof text, " %5ld", charge);
  return row + text + "円";
}

// A row of the per-program list for an ASCII name.
std::string programRow(const std::string& name, long charge, int h, int m, int s) {
  char text[64];
  std::snprintf(text, sizeof text, "%-10s：%6ld円：%2d時間%2d分%2d秒", name.c_str(), charge, h, m,
                s);
  return text;
}

// A fee row of the net list for an ASCII title of at most 20 bytes.
std::string netRow(const std::string& title, long fee) {
  char text[64];
  std::snprintf(text, sizeof text, "%-20s%6ld円", title.c_str(), fee);
  return text;
}

// The period total of row 4 as shown.
std::string totalOf(long yen) {
  char text[32];
  std::snprintf(text, sizeof text, "%6ld 円", yen);
  return text;
}

// Deterministic bytes of a binary file, without Ctrl-Z so that all of it is read.
std::string binaryBytes(std::size_t count) {
  std::string bytes;
  std::uint32_t state = 12345;
  while (bytes.size() < count) {
    state = state * 1103515245U + 12345U;
    const auto b = static_cast<char>((state >> 16) & 0xFFU);
    if (b != 0x1A) bytes.push_back(b);
  }
  return bytes;
}

// A relative path of exactly `length` characters ending in the file name, made of
// directory names of a hundred letters at most.
std::string longPath(char letter, const std::string& fileName, std::size_t length) {
  std::string path;
  const std::size_t tail = fileName.size() + 1;
  while (path.size() + tail < length) {
    const std::size_t room = length - tail - path.size();
    // Leave room for the '/' after each directory name.
    std::size_t part = std::min<std::size_t>(100, room > 1 ? room - 1 : 1);
    if (room - part == 1) --part;  // never leave a one-character gap before the name
    path += std::string(part, letter) + "/";
  }
  return path + fileName;
}

// PATH of twenty elements: element k (1-based) is dir/pk, except that every third one
// is empty.
std::string twentyElements(const fs::path& dir) {
  std::string value;
  for (int k = 1; k <= 20; ++k) {
    if (k > 1) value += ':';
    if (k % 3 != 0) value += (dir / ("p" + std::to_string(k))).string();
  }
  return value;
}

// Names the differing files of two snapshots; empty when they are equal.
std::string snapshotDifference(const std::map<std::string, std::string>& expected,
                               const std::map<std::string, std::string>& actual) {
  std::string out;
  for (const auto& [name, bytes] : expected) {
    const auto it = actual.find(name);
    if (it == actual.end()) {
      out += " missing:" + name;
    } else if (it->second != bytes) {
      out += " changed:" + name + " (" + std::to_string(bytes.size()) + " -> " +
             std::to_string(it->second.size()) + " bytes)";
    }
  }
  for (const auto& [name, bytes] : actual) {
    if (expected.find(name) == expected.end()) out += " new:" + name;
  }
  return out;
}

// The common fixture in a directory: configuration, nets, adjustments and both logs.
void writeFixture(const fs::path& dir) {
  writeBytes(dir / "mibo.cfg",
             settings() + program("TERM", "term.log") + program("GOOD", "good.log"));
  writeBytes(dir / "mibo.bil", net("MyNet", "MYNET", "FEE0:10/1\r\nC_DAY:\r\n"));
  writeBytes(dir / "mibo.dat", kOldAdjustment);
  writeBytes(dir / "term.log", "");
  writeBytes(dir / "good.log", kGoodLog);
}

std::vector<Case> hostileCases() {
  std::vector<Case> cases;

  cases.push_back(Case("a log line of 100000 bytes",
                       [](const fs::path& d) {
                         // A call whose name runs on for 100000 bytes counts without a name;
                         // the rest of the line, read in pieces, is no call.
                         writeBytes(d / "term.log",
                                    "94/01/25 10:00:00 00:10:00    500 " +
                                        std::string(100000, 'A') + "\r\n" +
                                        call("94/01/26", "10:00:00", "00:10:00", 700, "MYNET"));
                       },
                       kVisit + " S",
                       {{30, 4, totalOf(4200)},
                        {3, 16, programRow("TERM", 1200, 0, 20, 0)},
                        {3, 17, programRow("GOOD", 3000, 1, 0, 0)}}));

  cases.push_back(Case("a log with NUL bytes and invalid Shift-JIS",
                       [](const fs::path& d) {
                         using namespace std::string_literals;
                         writeBytes(
                             d / "term.log",
                             // A zero byte ends the name; one in the time makes the line no call.
                             "94/01/25 10:00:00 00:10:00    500 AB\0CD\r\n"s + "94/01/26 10\0"s +
                                 "00:00 00:10:00    900 MYNET\r\n" +
                                 "94/01/27 10:00:00 00:10:00    300 \x81 X\xFF\xFE\x80\r\n" +
                                 "94/01/28 10:00:00 00:10:00    200 \x82\r\n" +
                                 std::string(12, '\0') + "\r\n");
                       },
                       kVisit + " N",
                       {{30, 4, totalOf(4000)},
                        {2, 14, bestTenRow(1, "MYNET", 2000)},
                        {2, 15, bestTenRow(2, "OTHER", 1000)},
                        {2, 16, bestTenRow(3, "AB", 500)},
                        // Bytes that form no character show as blanks.
                        {2, 17, " 4位   X" + std::string(22, ' ') + "   300円"},
                        {2, 18, " 5位 " + std::string(25, ' ') + "   200円"}}));

  const std::vector<Expect> onlyGood = {{30, 4, totalOf(3000)},
                                        {3, 16, programRow("TERM", 0, 0, 0, 0)},
                                        {3, 17, programRow("GOOD", 3000, 1, 0, 0)}};
  cases.push_back(Case(
      "a binary file as a log",
      [](const fs::path& d) { writeBytes(d / "term.log", binaryBytes(65536)); }, kVisit + " S",
      onlyGood));
  cases.push_back(Case(
      "a log that is a directory",
      [](const fs::path& d) {
        fs::remove(d / "term.log");
        writeBytes(d / "term.log" / "inside.txt", "not a log\r\n");
      },
      kVisit + " S", onlyGood));
  cases.push_back(Case(
      "a log that is a dangling symbolic link",
      [](const fs::path& d) {
        fs::remove(d / "term.log");
        fs::create_symlink("vanished.log", d / "term.log");
      },
      kVisit + " S", onlyGood));

  cases.push_back(Case(
      "a configuration with CR-only line ends",
      [](const fs::path& d) {
        // MS-DOS text mode ends lines only at LF: the file is one line, a key line
        // whose value line is missing, so nothing is set and no program is read.
        std::string text = settings() + program("TERM", "term.log") + program("GOOD", "good.log");
        std::string crOnly;
        for (char c : text) {
          if (c != '\n') crOnly += c;
        }
        ASSERT_LT(crOnly.size(), 255U);
        writeBytes(d / "mibo.cfg", crOnly);
      },
      kVisit, {{3, 3, "集計期間  :   '94/ 2/ 0 ～ '94/ 3/-1"}, {30, 4, totalOf(0)}}));

  cases.push_back(Case("a configuration with thirty program lines",
                       [](const fs::path& d) {
                         std::string cfg = settings();
                         for (int k = 1; k <= 30; ++k) {
                           char name[8];
                           std::snprintf(name, sizeof name, "P%02d", k);
                           const std::string log = std::string(name) + ".log";
                           cfg += program(name, log);
                           // Programs past the tenth are not read; their calls must not count.
                           writeBytes(d / log, call("94/02/01", "10:00:00", "00:10:00",
                                                    k <= 10 ? 100L * k : 99999, "DEST"));
                         }
                         writeBytes(d / "mibo.cfg", cfg);
                       },
                       kVisit + " S",
                       {{30, 4, totalOf(5500)},
                        {3, 16, programRow("P01", 100, 0, 10, 0)},
                        {3, 24, programRow("P09", 900, 0, 10, 0)},
                        {3, 25, programRow("P10", 1000, 0, 10, 0)},
                        {56, 25, "[H],[?],[HELP] ヘルプ"}}));

  cases.push_back(
      Case("a net file with thirty blocks",
           [](const fs::path& d) {
             std::string bil;
             std::string log;
             for (int k = 1; k <= 30; ++k) {
               char name[8];
               std::snprintf(name, sizeof name, "N%02d", k);
               bil += net(name, name, "FEE0:" + std::to_string(k) + "/1\r\nC_DAY:\r\n");
               // Five minutes bill six.
               log += call("94/02/01", "10:00:00", "00:05:00", 10, name);
             }
             writeBytes(d / "mibo.bil", bil);
             writeBytes(d / "term.log", log);
           },
           // More than five nets: every net list waits for a key before its second page.
           "SPC B SPC S N I M 1 TAB H LEFT RET SPC ROLLDOWN SPC ROLLUP SPC KP* SPC B SPC",
           {{30, 4, totalOf(3300)},
            {2, 13, netRow("N06", 36)},
            {2, 15, netRow("N07", 42)},
            {2, 21, netRow("N10", 60)},
            {10, 23, std::string(19, ' ')},
            {2, 24, "課金総合計             330円"}}));

  // Closing days that leave no day of the month out: the periods are calendar months.
  const std::string boundaryLog = call("94/01/24", "10:00:00", "00:30:00", 2000, "MYNET") +
                                  call("94/01/31", "10:00:00", "00:10:00", 300, "MYNET") +
                                  call("94/02/01", "20:00:00", "00:30:00", 1000, "OTHER") +
                                  call("94/02/28", "10:00:00", "00:10:00", 400, "OTHER");
  for (const auto& [day, end] : std::vector<std::pair<std::string, std::string>>{
           {"0", "'94/ 3/ 0"}, {"31", "'94/ 2/28"}, {"99", "'94/ 2/28"}}) {
    cases.push_back(Case("#C_DAY " + day,
                         [day = day, boundaryLog](const fs::path& d) {
                           writeBytes(d / "mibo.cfg", settings(day) + program("TERM", "term.log") +
                                                          program("GOOD", "good.log"));
                           writeBytes(d / "good.log", boundaryLog);
                         },
                         kVisit,
                         // 1400 yen in February; 1400 x 28 / 5 = 7840, against 2300 in January.
                         {{3, 3, "集計期間  :   '94/ 2/ 1 ～ " + end},
                          {30, 4, totalOf(1400)},
                          {30, 5, totalOf(7840)},
                          {29, 6, "  340.8 ％"},
                          {10, 14, "('94/ 2/ 1～" + end + ")"}}));
  }

  for (const auto& [top, half] :
       std::vector<std::pair<std::string, std::string>>{{"0", "0"}, {"30000", "15000"}}) {
    cases.push_back(Case("#GRAPHMAX " + top,
                         [top = top](const fs::path& d) {
                           std::string cfg = settings();
                           cfg.replace(cfg.find("1000"), 4, top);
                           writeBytes(d / "mibo.cfg", cfg + program("TERM", "term.log") +
                                                          program("GOOD", "good.log"));
                         },
                         kVisit + " I",
                         {{42, 3, "単位（円）"},
                          {42, 6, top + std::string(5 - top.size(), ' ')},
                          {42, 15, half + std::string(5 - half.size(), ' ')},
                          {42, 24, "0"}}));
  }

  cases.push_back(Case(
      "#TELEJAWSTYPE 9",
      [](const fs::path& d) {
        writeBytes(d / "mibo.cfg", settings("20", "#TELEJAWSTYPE\r\n9\r\n#TELBASE\r\n1800\r\n") +
                                       program("TERM", "term.log") + program("GOOD", "good.log"));
      },
      kVisit + " I",
      // No course: no course line, and the dial charge is the forecast 3000 x 31 / 16.
      {{30, 13, totalOf(0)},
       {1, 15, std::string(40, ' ')},
       {32, 17, "1800 円"},
       {30, 18, totalOf(5812)},
       {30, 19, totalOf(7612)},
       {32, 20, " 228 円"},
       {30, 21, totalOf(7840)}}));

  cases.push_back(
      Case("a net whose every FEE has 0 minutes",
           [](const fs::path& d) {
             // A rule without a unit bills nothing; the base fee still counts.
             writeBytes(d / "mibo.bil",
                        net("Zero", "MYNET",
                            "FEE0:10/0\r\nFEE1:5/0(23:00-08:00)\r\nFEE2:7/0(08:00-23:00)\r\n"
                            "BASEFEE:100\r\nC_DAY:\r\n"));
           },
           kVisit + " B", {{2, 13, netRow("Zero", 100)}, {2, 24, "課金総合計             100円"}}));

  cases.push_back(Case(
      "a tier call beyond the last tier",
      [](const fs::path& d) {
        writeBytes(d / "mibo.bil",
                   net("Tier", "TIERNET", "FEE0:20/1\r\nFEE1:10[0-60]\r\nC_DAY:\r\n"));
        // 50 minutes: 500; 30 more cross the last tier: 10 x 10 + 20 x 10 (its rate
        // goes on); 10 more fit no tier: rule 0, 10 x 20.
        writeBytes(d / "term.log", call("94/01/25", "10:00:00", "00:49:30", 100, "TIERNET") +
                                       call("94/01/26", "10:00:00", "00:29:30", 100, "TIERNET") +
                                       call("94/01/27", "10:00:00", "00:09:30", 100, "TIERNET"));
      },
      kVisit + " B", {{2, 13, netRow("Tier", 1000)}}));

  cases.push_back(Case("150 distinct destinations",
                       [](const fs::path& d) {
                         std::string log;
                         for (int i = 1; i <= 150; ++i) {
                           char name[8];
                           std::snprintf(name, sizeof name, "D%03d", i);
                           log += call("94/02/02", "10:00:00", "00:01:00", i, name);
                         }
                         writeBytes(d / "term.log", log);
                         writeBytes(d / "good.log", "");
                       },
                       kVisit + " N",
                       // 1 + 2 + ... + 150 in the total; the best ten are the ten
                       // dearest of all 150.
                       {{30, 4, totalOf(11325)},
                        {2, 14, bestTenRow(1, "D150", 150)},
                        {2, 15, bestTenRow(2, "D149", 149)},
                        {2, 23, bestTenRow(10, "D141", 141)}}));

  cases.push_back(
      Case("a day with 20 hours of calls",
           [](const fs::path& d) {
             std::string log;
             for (int h = 0; h < 20; ++h) {
               char time[16];
               std::snprintf(time, sizeof time, "%02d:00:00", h);
               log += call("94/02/02", time, "01:00:00", 100, "MYNET");
             }
             writeBytes(d / "term.log", log);
             writeBytes(d / "good.log", "");
           },
           kVisit + " B",
           // Each hour bills 61 minutes: 20 x 61 x 10 yen.
           {{30, 4, totalOf(2000)}, {25, 8, "20時間 0分 0秒"}, {2, 13, netRow("MyNet", 12200)}}));

  const auto hugeCharges = [](const fs::path& d) {
    std::string log;
    for (int i = 0; i < 40; ++i) {
      log += call("94/02/03", "10:00:00", "00:01:00", 999999, "BIGNET");
    }
    writeBytes(d / "term.log", log);
    writeBytes(d / "good.log", "");
  };
  cases.push_back(Case("charges of 999999 on many lines", hugeCharges, kVisit + " N",
                       // Eight digits at column 30 end in column 40: they stay there. The
                       // best-ten figure would pass it: the name's blanks give way.
                       {{3, 4, "合計" + std::string(23, ' ') + "39999960 円"},
                        {2, 14, " 1位 BIGNET" + std::string(17, ' ') + " 39999960円"},
                        {41, 14, "  "}}));
  cases.push_back(Case("charges of 999999 on many lines, in the telephone detail", hugeCharges,
                       kVisit + " I",
                       // 39999960 over 16 of 31 days. "%4d 円" at column 32 with seven
                       // digits would reach column 41: those move to column 31; "%6ld 円" at
                       // column 30 with eight digits ends in column 40 and stays.
                       {{3, 11, "１日当たり平均" + std::string(14, ' ') + "2499997 円"},
                        {3, 18, "ダイヤル通話料予想" + std::string(9, ' ') + "77499922 円"},
                        {3, 20, "消費税" + std::string(22, ' ') + "2324997 円"},
                        {3, 21, "合計" + std::string(23, ' ') + "79824919 円"},
                        {3, 23, "総合計" + std::string(21, ' ') + "39999960 円"}}));

  // More than a hundred million yen: nine digits at column 30 would reach column 41, so
  // they take one blank before their field.
  const auto hundredMillion = [](const fs::path& d) {
    std::string log;
    for (int i = 0; i < 101; ++i) {
      log += call("94/02/03", "10:00:00", "00:01:00", 999999, "BIGNET");
    }
    writeBytes(d / "term.log", log);
    writeBytes(d / "good.log", "");
  };
  cases.push_back(Case("more than a hundred million yen in one period", hundredMillion,
                       kVisit + " S",
                       // 101 x 999999 = 100999899; x 31 / 16 = 195687304.
                       {{3, 4, "合計" + std::string(22, ' ') + "100999899 円"},
                        {3, 5, "今月分予想" + std::string(16, ' ') + "195687304 円"},
                        {3, 16, "TERM     ：100999899円： 1時間41分 0秒"},
                        {41, 16, "  "},
                        {3, 17, programRow("GOOD", 0, 0, 0, 0)}}));
  cases.push_back(Case("more than a hundred million yen, then a period without calls",
                       hundredMillion, kVisit + " ROLLDOWN",
                       // The short figure leaves nothing of the wide one.
                       {{3, 3, "集計期間  :   '93/12/21 ～ '94/ 1/20"},
                        {3, 4, "合計" + std::string(28, ' ') + "0 円  "}}));

  cases.push_back(Case("an adjustment file of 100000 lines",
                       [](const fs::path& d) {
                         std::string dat;
                         dat.reserve(2600000);
                         for (int i = 0; i < 99999; ++i) dat += "93/06    TM     100 NOON\r\n";
                         dat += "94/01    TM     700 NIGHT\r\n";
                         writeBytes(d / "mibo.dat", dat);
                       },
                       kVisit + " E 1 1 5 0 RET Y ROLLDOWN KP*",
                       // 3000 + 700 + 50; the night share (1000 + 700) / 3750.
                       {{30, 4, totalOf(3750)}, {31, 9, " 45.3 ％"}})
                      .appending("94/01    TM      50 NOON\r\n"));

  const std::string longTitle = "Long" + std::string(296, 'L');
  const std::string storedTitle = longTitle.substr(0, 39);
  cases.push_back(
      Case("an adjustment line with a 300-byte title",
           [longTitle](const fs::path& d) {
             writeBytes(d / "mibo.dat", "94/01    FM     500 MyNet" + std::string(275, 'x') +
                                            "\r\n" + "94/01    TM     200 NOON" +
                                            std::string(276, 'y') + "\r\n");
             writeBytes(d / "mibo.bil", net("MyNet", "MYNET", "FEE0:10/1\r\nC_DAY:\r\n") +
                                            net(longTitle, "LONGNET", "FEE0:10/1\r\nC_DAY:\r\n"));
           },
           kVisit + " E 2 2 1 2 3 RET Y ROLLDOWN KP* B",
           // 310 + 500; the long title, kept to 39 bytes, takes the correction of 123.
           {{30, 4, totalOf(3200)},
            {2, 13, netRow("MyNet", 810)},
            {2, 15, storedTitle.substr(0, 31) + "   123円"}})
          .appending("94/01    FM     123 " + storedTitle + "\r\n"));

  const std::string evilTitle =
      "\x1b]0;PWNED\x07"
      "Evil\x1b[2J";
  cases.push_back(
      Case("control bytes in a net title",
           [evilTitle](const fs::path& d) {
             writeBytes(d / "mibo.bil", net(evilTitle, "EVIL", "FEE0:10/1\r\nC_DAY:\r\n") +
                                            net("MyNet", "MYNET", "FEE0:10/1\r\nC_DAY:\r\n"));
             writeBytes(d / "term.log", call("94/02/02", "10:00:00", "00:10:00", 250, "EVIL"));
           },
           kVisit + " E 2 1 5 RET Y B",
           // Control bytes show as '?'; 11 minutes at 10 yen and the correction.
           {{2, 13, netRow("?]0;PWNED?Evil?[2J", 115)}, {2, 15, netRow("MyNet", 310)}})
          .appending("94/01    FM       5 " + evilTitle + "\r\n"));
  cases.push_back(Case("control bytes in a destination name",
                       [](const fs::path& d) {
                         writeBytes(d / "term.log", call("94/02/02", "10:00:00", "00:10:00", 250,
                                                         "EVIL\x1b[31mRED\x1b[0m\x07"));
                       },
                       kVisit + " N", {{2, 16, bestTenRow(3, "EVIL?[31mRED?[0m?", 250)}}));

  const std::string cfgPath = longPath('c', "x.cfg", 300);
  const std::string datPath = longPath('d', "y.dat", 300);
  cases.push_back(Case("-C and -D with 300-character paths",
                       [cfgPath, datPath](const fs::path& d) {
                         writeBytes(d / cfgPath, settings("20", "#TELBASE\r\n1234\r\n") +
                                                     program("TERM", "term.log") +
                                                     program("GOOD", "good.log"));
                         writeBytes(d / datPath, kOldAdjustment);
                         fs::remove(d / "mibo.cfg");
                       },
                       kVisit + " E 1 1 9 RET Y I", {{32, 17, "1234 円"}, {30, 4, totalOf(3009)}})
                      .withArgs({"-C" + cfgPath, "-D" + datPath})
                      .appending("94/01    TM       9 NOON\r\n", datPath));
  cases.push_back(Case("-C with a 300-character path that names nothing",
                       [](const fs::path& d) { fs::remove(d / "mibo.cfg"); }, kVisit, {})
                      .withArgs({"-C" + cfgPath})
                      .endingWith(".CFGファイルがありません\n",
                                  [cfgPath](const fs::path&, const fs::path& empty) {
                                    return "mibo: main configuration file " + cfgPath +
                                           " not found; searched the current directory, " +
                                           fs::path(MIBO_BINARY).parent_path().string() + "/, " +
                                           empty.string() + "/\n";
                                  }));

  cases.push_back(Case("PATH with 20 elements and empty ones",
                       [](const fs::path& d) {
                         fs::remove(d / "mibo.cfg");
                         fs::remove(d / "mibo.bil");
                         fs::remove(d / "mibo.dat");
                         // Each file lies in another element; elements 3, 6 and 9 are empty.
                         writeBytes(d / "p4" / "mibo.bil",
                                    net("PathNet", "MYNET", "FEE0:1/1\r\nC_DAY:\r\n"));
                         writeBytes(d / "p7" / "mibo.dat", "94/01    TM     400 NOON\r\n");
                         writeBytes(d / "p10" / "mibo.cfg",
                                    settings("20", "#FEETARGET\r\n6806\r\n") +
                                        program("TERM", "term.log") + program("GOOD", "good.log"));
                         writeBytes(d / "p11" / "mibo.cfg", settings("10"));
                       },
                       kVisit + " E 1 1 3 RET Y B",
                       // 3000 + 400 + 3; forecast 3403 x 31 / 16 = 6593 against the target 6806.
                       {{3, 3, "集計期間  :   '94/ 1/21 ～ '94/ 2/20"},
                        {30, 4, totalOf(3403)},
                        {29, 7, "   96.8 ％"},
                        {2, 13, netRow("PathNet", 31)}})
                      .withTwentyPathElements()
                      .appending("94/01    TM       3 NOON\r\n", "p7/mibo.dat"));
  cases.push_back(
      Case("PATH with the configuration only in its eleventh element",
           [](const fs::path& d) {
             fs::remove(d / "mibo.cfg");
             for (int k = 11; k <= 20; ++k) {
               writeBytes(d / ("p" + std::to_string(k)) / "mibo.cfg", settings());
             }
           },
           kVisit, {})
          .withTwentyPathElements()
          // The first ten elements, each directory once (the empty ones are /).
          .endingWith(".CFGファイルがありません\n", [](const fs::path& d, const fs::path&) {
            std::string searched =
                "the current directory, " + fs::path(MIBO_BINARY).parent_path().string() + "/";
            for (const char* p : {"p1/", "p2/", "/", "p4/", "p5/", "p7/", "p8/", "p10/"}) {
              searched += ", " + (p[0] == '/' ? std::string(p) : d.string() + "/" + p);
            }
            return "mibo: main configuration file mibo.cfg not found; searched " + searched + "\n";
          }));

  cases.push_back(Case("a 2100-01-01 --today",
                       [](const fs::path& d) {
                         writeBytes(d / "good.log",
                                    call("99/12/01", "10:00:00", "00:10:00", 600, "MYNET") +
                                        call("99/12/25", "10:00:00", "00:10:00", 1000, "MYNET") +
                                        call("00/01/01", "10:00:00", "00:10:00", 500, "OTHER"));
                       },
                       kVisit + " E 1 4 3 0 RET Y",
                       // 1500 + 30 over 31 days, 12 elapsed: 3952, against 600 the period before.
                       {{32, 1, "Today : ' 0/ 1/ 1"},
                        {3, 3, "集計期間  :   '99/12/21 ～ ' 0/ 1/20"},
                        {30, 4, totalOf(1530)},
                        {30, 5, totalOf(3952)},
                        {29, 6, "  658.6 ％"},
                        {31, 10, "  1.9 ％"},
                        {2, 13, netRow("MyNet", 110)},
                        {10, 14, "('99/12/21～' 0/ 1/20)"}})
                      .on("2100-01-01")
                      .appending("99/12    TM      30 MIDNIGHT\r\n"));

  return cases;
}

TEST(HostileInput, EveryCaseEndsNormallyWithAWholeScreenAndNothingLost) {
  const auto cases = hostileCases();
  // The program's own directory is searched too; it must not hold the files.
  ASSERT_FALSE(fs::exists(fs::path(MIBO_BINARY).parent_path() / "mibo.cfg"));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    test::TempDir work;
    const fs::path dir = work.path() / "case";
    writeFixture(dir);
    fs::create_directories(work.path() / "empty");
    c.setup(dir);
    if (::testing::Test::HasFatalFailure()) return;

    const auto before = hostile::snapshotFiles(dir);
    const fs::path screenFile = work.path() / "screen.txt";
    std::vector<std::string> argv = {MIBO_BINARY, "--today=" + c.today, "--keys=" + c.keys,
                                     "--screen=" + screenFile.string()};
    argv.insert(argv.end(), c.args.begin(), c.args.end());
    std::string path = (work.path() / "empty").string();
    if (c.twentyPathElements) path = twentyElements(dir);
    const auto result =
        hostile::runChild(argv, dir, {"PATH=" + path, "LANG=C.UTF-8", "LC_ALL=C.UTF-8"});

    EXPECT_FALSE(result.timedOut);
    EXPECT_EQ(result.termSignal, 0);
    EXPECT_TRUE(result.exited);
    EXPECT_EQ(result.exitStatus, c.status);
    EXPECT_EQ(result.out, c.out);
    EXPECT_EQ(result.err, c.errFor ? c.errFor(dir, work.path() / "empty") : "");

    if (c.screenShown) {
      const std::string dump = readBytes(screenFile);
      EXPECT_EQ(hostile::screenDumpProblem(dump), "");
      for (const Expect& e : c.expects) {
        EXPECT_EQ(dumpAt(dump, e.column, e.row, test::columnsOf(e.text)), e.text)
            << "at column " << e.column << ", row " << e.row << "\n"
            << dump;
      }
    } else {
      EXPECT_FALSE(fs::exists(screenFile));
    }

    auto expected = before;
    if (!c.appended.empty()) expected[c.appendedTo] += c.appended;
    EXPECT_EQ(snapshotDifference(expected, hostile::snapshotFiles(dir)), "");
    if (!c.appended.empty()) {
      EXPECT_EQ(readBytes(dir / c.appendedTo), before.at(c.appendedTo) + c.appended);
    }
  }
}

// A key script that notes the period total on screen whenever a key is asked for, and
// removes a file just before it hands out one chosen key.
class RemovingKeys : public ScriptKeySource {
 public:
  RemovingKeys(std::vector<KeyCode> keys, const Context& ctx, fs::path file, std::size_t at)
      : ScriptKeySource(std::move(keys)), ctx_(ctx), file_(std::move(file)), at_(at) {}
  // Notes the total, removes the file when its key is next, then hands out the key.
  KeyCode readKey() override {
    totals.push_back(test::textAt(ctx_.screen, 30, 4, 9));
    if (totals.size() == at_ + 1) fs::remove(file_);
    return ScriptKeySource::readKey();
  }
  std::vector<std::string> totals;

 private:
  const Context& ctx_;
  fs::path file_;
  std::size_t at_;
};

TEST(HostileInput, ALogThatDisappearsBetweenTwoPeriodChangesCountsNoMore) {
  test::TempDir dir;
  writeBytes(dir.path() / "mibo.cfg",
             settings() + program("TERM", "term.log") + program("GOOD", "good.log"));
  writeBytes(dir.path() / "mibo.bil", net("MyNet", "MYNET", "FEE0:10/1\r\nC_DAY:\r\n"));
  writeBytes(dir.path() / "good.log", kGoodLog);
  // 400 yen in the period before, 800 in the shown one.
  writeBytes(dir.path() / "term.log", call("94/01/10", "10:00:00", "00:10:00", 400, "MYNET") +
                                          call("94/02/02", "10:00:00", "00:10:00", 800, "OTHER"));
  std::vector<KeyCode> keys;
  std::string error;
  ASSERT_TRUE(parseKeyScript("ROLLDOWN ROLLUP S", keys, error)) << error;
  auto ctx = std::make_unique<Context>();
  test::FakeClock clock(CivilDate{1994, 2, 5});
  // The log goes after the first change of period, before the second.
  RemovingKeys source(std::move(keys), *ctx, dir.path() / "term.log", 1);
  ctx->keys = &source;
  ctx->clock = &clock;
  {
    test::ScopedCwd cwd(dir.path());
    EXPECT_EQ(runProgram(*ctx, {"mibo"}), 0);
  }
  const std::vector<std::string> expected = {totalOf(3800), totalOf(400), totalOf(3000),
                                             totalOf(3000)};
  EXPECT_EQ(source.totals, expected);
  EXPECT_EQ(test::textAt(ctx->screenAtEnd, 3, 16, 36), programRow("TERM", 0, 0, 0, 0));
  EXPECT_EQ(test::textAt(ctx->screenAtEnd, 3, 17, 36), programRow("GOOD", 3000, 1, 0, 0));
  // A missing log is no read error.
  EXPECT_EQ(ctx->console.transcript().find("Read Error"), std::string::npos);
}

// The command that runs mibo in a tmux pane once the file "go" exists, so the pane's
// output can be caught from the first byte; its exit status goes to the file "status".
std::string miboInPane(const std::string& arguments) {
  return "while [ ! -e go ]; do sleep 0.05; done; env LANG=C.UTF-8 LC_ALL=C.UTF-8 " +
         hostile::shellQuoted(MIBO_BINARY) + " --today=1994-02-05 " + arguments +
         "; echo $? > status";
}

// Waits for the exit status that miboInPane's command writes.
std::string exitStatusIn(const fs::path& dir) {
  std::string status;
  hostile::waitUntil([&] {
    status = readBytes(dir / "status");
    return !status.empty() && status.back() == '\n';
  });
  return status;
}

TEST(HostileTerminal, ControlBytesFromTheFilesNeverReachTheTerminal) {
  MIBO_REQUIRE_PROGRAM("tmux", "tmux");
  test::TempDir dir;
  writeFixture(dir.path());
  const std::string evilTitle =
      "\x1b]0;PWNED\x07"
      "Evil\x1b[2J";
  writeBytes(dir.path() / "mibo.bil", net(evilTitle, "EVIL", "FEE0:10/1\r\nC_DAY:\r\n"));
  writeBytes(dir.path() / "term.log",
             call("94/02/02", "10:00:00", "00:10:00", 250, "EVIL\x1b]2;OWNED\x07\x1b[31mRED"));
  hostile::Tmux tmux(dir.path(), "ctl", miboInPane(""));
  tmux.run("pipe-pane -O -t t " +
           hostile::shellQuoted("cat >> " + (dir.path() / "out.bin").string()));
  writeBytes(dir.path() / "go", "");

  // The net list, the best ten and the correction dialog with the net's title.
  ASSERT_TRUE(tmux.waitFor("ネット別課金一覧")) << tmux.capture();
  EXPECT_TRUE(tmux.waitFor("?]0;PWNED?Evil?[2J")) << tmux.capture();
  tmux.press("n");
  ASSERT_TRUE(tmux.waitFor("ベスト")) << tmux.capture();
  EXPECT_TRUE(tmux.waitFor("EVIL?]2;OWNED??[31mR ")) << tmux.capture();
  tmux.press("m");
  tmux.press("1");
  ASSERT_TRUE(tmux.waitFor("課金データ")) << tmux.capture();
  tmux.press("e");
  tmux.press("2");
  tmux.press("1");
  ASSERT_TRUE(tmux.waitFor("対象ネット")) << tmux.capture();
  tmux.press("Escape");
  ASSERT_TRUE(tmux.waitFor("中止しました")) << tmux.capture();
  tmux.press("q");
  EXPECT_EQ(exitStatusIn(dir.path()), "0\n") << tmux.capture();

  // Nothing of the sequences in the files went out: no title was set, no BEL rang.
  tmux.run("pipe-pane -t t");
  const std::string out = readBytes(dir.path() / "out.bin");
  ASSERT_GT(out.size(), 1000U);
  EXPECT_EQ(out.find("\x1b]0;PWNED"), std::string::npos);
  EXPECT_EQ(out.find("\x1b]2;OWNED"), std::string::npos);
  EXPECT_EQ(out.find("\x1b[31mRED"), std::string::npos);
  EXPECT_EQ(out.find('\x07'), std::string::npos);
  EXPECT_EQ(tmux.paneValue("pane_title").find("PWNED"), std::string::npos);
  EXPECT_EQ(tmux.paneValue("pane_title").find("OWNED"), std::string::npos);
}

TEST(HostileTerminal, ATerminalOf70By20GetsARequestAndWorksOnceItIs80By25) {
  MIBO_REQUIRE_PROGRAM("tmux", "tmux");
  test::TempDir dir;
  writeFixture(dir.path());
  hostile::Tmux tmux(dir.path(), "small", miboInPane(""), 70, 20);
  writeBytes(dir.path() / "go", "");
  ASSERT_TRUE(tmux.waitFor("mibo needs a terminal of 80x25;")) << tmux.capture();
  EXPECT_TRUE(tmux.shows("this one is 70x20.")) << tmux.capture();
  EXPECT_FALSE(tmux.shows("MIBO!")) << tmux.capture();
  // Keys typed meanwhile wait; nothing is drawn into a terminal that cannot hold it.
  tmux.press("s");
  std::this_thread::sleep_for(300ms);
  EXPECT_FALSE(tmux.shows("通信ソフト別料金")) << tmux.capture();

  tmux.run("resize-window -t t -x 80 -y 25");
  ASSERT_TRUE(tmux.waitFor(" MIBO! Ver.1.02c ")) << tmux.capture();
  EXPECT_TRUE(tmux.waitFor("集計期間  :   '94/ 1/21 ～ '94/ 2/20")) << tmux.capture();
  EXPECT_FALSE(tmux.shows("mibo needs a terminal")) << tmux.capture();
  tmux.press("i");
  EXPECT_TRUE(tmux.waitFor("ダイヤル通話料")) << tmux.capture();
  tmux.press("q");
  EXPECT_EQ(exitStatusIn(dir.path()), "0\n") << tmux.capture();
}

struct TooSmallCase {
  std::string name;
  int columns;  // the terminal the program starts in
  int rows;
  bool dialog;  // the correction dialog is open beneath when the terminal shrinks
  std::string key;
  std::vector<std::string> lines;  // the request as shown, line by line from the top
};

TEST(HostileTerminal, OnTheRequestForALargerTerminalQAndEscEndTheProgramAtOnce) {
  MIBO_REQUIRE_PROGRAM("tmux", "tmux");
  const std::vector<std::string> wide = {"mibo needs a terminal of 80x25;", "this one is 70x20.",
                                         "Please make it larger.", "Q or ESC ends mibo."};
  const TooSmallCase cases[] = {
      {"Q at the start view", 70, 20, false, "q", wide},
      {"ESC at the start view", 70, 20, false, "Escape", wide},
      // Narrow: each sentence is wrapped, not cut.
      {"Q in a narrow terminal",
       24,
       12,
       false,
       "Q",
       {"mibo needs a terminal", "of 80x25;", "this one is 24x12.", "Please make it larger.",
        "Q or ESC ends mibo."}},
      // ESC would cancel the dialog, Q would be typed into it: here both end the program.
      {"ESC over the correction dialog", 80, 25, true, "Escape", wide},
      {"Q over the correction dialog", 80, 25, true, "q", wide},
  };
  for (const TooSmallCase& c : cases) {
    SCOPED_TRACE(c.name);
    test::TempDir dir;
    writeFixture(dir.path());
    hostile::Tmux tmux(dir.path(), "request", miboInPane(""), c.columns, c.rows);
    writeBytes(dir.path() / "go", "");
    if (c.dialog) {
      ASSERT_TRUE(tmux.waitFor(" MIBO! Ver.1.02c ")) << tmux.capture();
      tmux.press("e");
      tmux.press("1");
      tmux.press("1");
      ASSERT_TRUE(tmux.waitFor("いくらプラス")) << tmux.capture();
      tmux.type("12");
      tmux.run("resize-window -t t -x 70 -y 20");
    }
    ASSERT_TRUE(tmux.waitFor(c.lines.back())) << tmux.capture();
    std::istringstream shown(tmux.capture());
    for (const std::string& expected : c.lines) {
      std::string line;
      std::getline(shown, line);
      EXPECT_EQ(line, expected) << tmux.capture();
    }
    tmux.press(c.key);
    EXPECT_EQ(exitStatusIn(dir.path()), "0\n") << tmux.capture();
    EXPECT_EQ(readBytes(dir.path() / "mibo.dat"), kOldAdjustment);
  }
}

}  // namespace
}  // namespace mibo
