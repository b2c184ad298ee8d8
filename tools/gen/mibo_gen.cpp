// mibo-gen: writes a directory of realistic data for mibo: a main configuration with its
// communication programs, a net definition file, an adjustment file and the programs'
// call logs up to a chosen day, all Shift-JIS text with CR LF line ends.
//
//   mibo-gen --demo --today=2026-12-20 --out=DIR        three programs, six nets, 100 days
//   mibo-gen --years=10 --calls=1000000 --out=DIR        ten programs, ten nets
//   mibo-gen ... --verify                                 reads everything back with mibo's
//                                                         own readers and checks each log
//   mibo-gen --programs=2 --names=50 --hourly --out=DIR  other shapes of corpus: fewer
//   mibo-gen --days=30 --key-length=0 --calls=N ...      programs, names in turn, a call
//                                                         an hour, the last days only
#include <algorithm>
#include <array>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "charges/charges.h"
#include "config/config.h"
#include "platform/sjis.h"
#include "state/context.h"

namespace {

namespace fs = std::filesystem;

// A civil date with a four-digit year.
struct Date {
  int year = 0;
  int month = 0;
  int day = 0;
};

// Days since 1970-01-01 of a civil date (proleptic Gregorian).
long daysFromCivil(Date date) {
  const int y = date.year - (date.month <= 2 ? 1 : 0);
  const long era = (y >= 0 ? y : y - 399) / 400;
  const long yoe = y - era * 400;
  const long mp = (date.month + 9) % 12;
  const long doy = (153 * mp + 2) / 5 + date.day - 1;
  const long doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 719468;
}

// The civil date of a day count since 1970-01-01.
Date civilFromDays(long z) {
  z += 719468;
  const long era = (z >= 0 ? z : z - 146096) / 146097;
  const long doe = z - era * 146097;
  const long yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const long doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const long mp = (5 * doy + 2) / 153;
  const int day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  const int month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  return {static_cast<int>(yoe + era * 400 + (month <= 2 ? 1 : 0)), month, day};
}

// 0 Sunday ... 6 Saturday.
int weekdayOf(long days) {
  return static_cast<int>(((days % 7) + 11) % 7);
}

constexpr std::array<const char*, 12> kMonthNames = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                     "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
constexpr std::array<const char*, 7> kDayNames = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};

// How one communication program writes its log lines. Columns are 0-based here and
// written 1-based into the configuration.
struct Program {
  const char* name;
  int dateColumn;  // of the two-digit year
  int timeColumn;
  int durationColumn;
  int chargeColumn;
  int destinationColumn;
  int trim;
  int timeIsEnd;
  int keyLength;
  int monthNameColumn;     // 0-based, -1 for a numeric date
  const char* separators;  // accepted date separators; the first is written
  char durationMark;       // the character between the duration's pairs
  bool commas;             // the charge written with a thousands comma
  bool blankPadded;        // month and day written %2d instead of %02d
  const char* decoration;  // fixed text written at column 0 before the fields, or null
  int weekdayColumn;       // 0-based column of a weekday name, -1 for none
};

// The ten layouts; the demo uses the first three.
const std::vector<Program>& programs() {
  static const std::vector<Program> table = {
      {"TERM", 0, 9, 18, 27, 34, 0, 0, 20, -1, "/-", ':', false, false, nullptr, -1},
      {"WTERM", 0, 9, 18, 27, 35, 1, 1, 12, -1, "-", ':', true, false, nullptr, -1},
      {"MTERM", 12, 15, 24, 34, 41, 1, 0, 16, 4, "", '.', false, false, nullptr, 0},
      {"DOSCOM", 9, 0, 18, 27, 34, 0, 1, 10, -1, ".", ':', false, false, nullptr, -1},
      {"KTERM", 5, 14, 23, 32, 42, 0, 0, 25, -1, "/", ':', false, false, "CALL", -1},
      {"MACTERM", 0, 10, 19, 28, 36, 1, 1, 8, -1, "/", ':', true, true, nullptr, -1},
      {"BBSNOTE", 7, 10, 19, 28, 35, 1, 1, 20, 0, "", ':', true, false, nullptr, -1},
      {"HAYES", 0, 9, 18, 27, 34, 0, 0, 6, -1, "/", ' ', false, false, nullptr, -1},
      {"WIDE", 2, 13, 24, 35, 45, 1, 0, 25, -1, "-/", ':', true, false, ">", -1},
      {"MINI", 0, 9, 18, 27, 34, 0, 1, 4, -1, "/", ':', false, false, nullptr, -1},
  };
  return table;
}

// One net of the definition file: its lines between #START and #END, and the names its
// calls go to.
struct Net {
  std::vector<std::string> lines;  // UTF-8
  std::string title;               // UTF-8
  int closingDay;                  // -1 follows the main period, 0 calendar months
};

constexpr int kMainClosingDay = 20;

// The ten nets, every rule kind among them; the demo uses the first six.
const std::vector<Net>& nets() {
  static const std::vector<Net> table = {
      {{"TITLE:ＰＣ－ＶＡＮ", "NAME1:PC-VAN", "NAME2:PCVAN-TOKYO", "FEE0:10/1", "GRAPHTYPE:2",
        "GRAPHMAX1:120", "GRAPHMAX2:1200", "TARGET:3000"},
       "ＰＣ－ＶＡＮ",
       -1},
      {{"TITLE:ニフティサーブ", "NAME1:NIFTY", "FEE0:10/1", "FEE1:8/1(23:00-24:00)",
        "FEE2:6/1(00:00-08:00)", "FEE3:8/1(22:00-06:00)", "FEEMIN:500", "GRAPHTYPE:2",
        "GRAPHMAX1:150", "GRAPHMAX2:1500", "TARGET:5000"},
       "ニフティサーブ",
       -1},
      {{"TITLE:アサヒネット", "NAME1:ASAHI", "FEE0:10/1", "FEE1:10/1[0-300]", "FEE2:5/1[300-]",
        "BASEFEE:500", "GRAPHTYPE:1", "GRAPHMAX1:200", "GRAPHMAX2:2000"},
       "アサヒネット",
       -1},
      {{"TITLE:日経ＭＩＸ", "NAME1:MIX", "NAME2:[MIX]", "FEE0:10/3", "CHANGESEC:30", "FIX:10",
        "GRAPHTYPE:2", "GRAPHMAX1:100", "GRAPHMAX2:500"},
       "日経ＭＩＸ",
       -1},
      {{"TITLE:ピープル", "NAME1:PEOPLE", "FEE0:8/1", "C_DAY:15", "FEEMAX:2000", "FEEMIN:300",
        "BASEFEE:300", "GRAPHTYPE:2", "GRAPHMAX1:100", "GRAPHMAX2:1000", "TARGET:1500"},
       "ピープル",
       15},
      {{"TITLE:ＰＣ－ＶＡＮ", "NAME1:PCVAN-GW", "FEE0:12/1", "GRAPHTYPE:2", "GRAPHMAX1:60",
        "GRAPHMAX2:600"},
       "ＰＣ－ＶＡＮ",
       -1},
      {{"TITLE:草の根ＢＢＳ", "NAME1:HOMEBBS", "NAME2:ＢＢＳ", "FEE0:0/1", "GRAPHTYPE:1",
        "GRAPHMAX1:120", "GRAPHMAX2:100"},
       "草の根ＢＢＳ",
       -1},
      {{"TITLE:インターネット", "NAME1:IIJ", "NAME2:DTI", "FEE0:20/1", "BASEFEE:2000",
        "FEEMAX:5000", "TARGET:4000", "GRAPHTYPE:2", "GRAPHMAX1:200", "GRAPHMAX2:3000"},
       "インターネット",
       -1},
      {{"TITLE:ＭＳＮ", "NAME1:MSN", "FEE0:10/1", "FEE1:100/10[0-300]", "FEE2:60/10[300-1200]",
        "FEE3:40/10[1200-]", "GRAPHTYPE:1", "GRAPHMAX1:300", "GRAPHMAX2:2000"},
       "ＭＳＮ",
       -1},
      {{"TITLE:グリーンネット", "NAME1:GREEN", "FEE0:10/1", "FEE1:5/1(23:00-08:00)",
        "FEE2:", "C_DAY:0", "GRAPHTYPE:2", "GRAPHMAX1:100", "GRAPHMAX2:800"},
       "グリーンネット",
       0},
  };
  return table;
}

// A destination as the programs log it, with its weight and its distance factor.
struct Destination {
  std::string name;  // UTF-8
  int weight;
  int distance;  // 1 local, 2 near, 3 far: the telephone rate's step
};

// The destinations of a run: the nets' access points and a few bulletin boards; the large
// corpus adds many rare boards so the destination table overflows.
std::vector<Destination> destinations(bool demo) {
  std::vector<Destination> list = {
      {"PC-VAN", 20, 1},    {"PCVAN-TOKYO", 6, 2}, {"NIFTY-Serve", 25, 1}, {"NIFTY Osaka", 5, 3},
      {"ASAHI-NET", 12, 1}, {"MIX", 6, 2},         {"[MIX]", 2, 2},        {"PEOPLE", 10, 1},
      {"PCVAN-GW", 5, 1},   {"HOMEBBS", 8, 1},     {"ＢＢＳ鶴見", 4, 1},   {"LOCAL-BBS", 3, 1},
  };
  if (!demo) {
    // Many rare boards besides the usual destinations.
    for (Destination& d : list) d.weight *= 4;
    const std::vector<Destination> more = {{"IIJ4U", 40, 1},
                                           {"DTI-Dialup", 24, 2},
                                           {"MSN", 40, 1},
                                           {"GREEN-NET", 24, 2},
                                           {"ASAHI-KOBE", 12, 3}};
    list.insert(list.end(), more.begin(), more.end());
    for (int i = 1; i <= 120; ++i) {
      char name[16];
      std::snprintf(name, sizeof name, "BBS-%03d", i);
      list.push_back({name, 1, 1 + i % 3});
    }
  }
  return list;
}

// Destinations D0000001, D0000002, ... for corpora of many names, taken in turn.
std::vector<Destination> numberedDestinations(long count) {
  std::vector<Destination> list;
  list.reserve(static_cast<std::size_t>(count));
  for (long i = 1; i <= count; ++i) {
    char name[24];
    std::snprintf(name, sizeof name, "D%07ld", i);
    list.push_back({name, 1, 1 + static_cast<int>(i % 3)});
  }
  return list;
}

// How one corpus's logs are written besides their layouts and span.
struct Shape {
  bool namesInTurn = false;  // each call to the next destination, not one by weight
  bool hourly = false;       // one call in every hour, however many calls are asked for
};

// One generated call, as its start.
struct Call {
  long startDay = 0;  // days since 1970
  int startSeconds = 0;
  int duration = 0;
  int charge = 0;
  const Destination* to = nullptr;
};

// What every log line of a program must read back as, summed up.
struct Checksum {
  std::uint64_t calls = 0;
  std::uint64_t charge = 0;
  std::uint64_t duration = 0;
  std::uint64_t start = 0;
  std::uint64_t date = 0;
  std::uint64_t names = 0;
  bool operator==(const Checksum&) const = default;
};

// FNV-1a of a name, so names take part in the checksum.
std::uint64_t nameHash(const std::string& bytes) {
  std::uint64_t h = 1469598103934665603ULL;
  for (const char c : bytes) h = (h ^ static_cast<unsigned char>(c)) * 1099511628211ULL;
  return h;
}

// Adds one call as the reader sees it: two-digit year, start date and time.
void addToChecksum(Checksum& sum, int yy, int month, int day, int start, int duration, int charge,
                   const std::string& sjisName) {
  ++sum.calls;
  sum.charge += static_cast<std::uint64_t>(charge);
  sum.duration += static_cast<std::uint64_t>(duration);
  sum.start += static_cast<std::uint64_t>(start);
  sum.date += static_cast<std::uint64_t>(yy * 10000 + month * 100 + day);
  sum.names += nameHash(sjisName);
}

// Telephone charge as the programs computed it: 10 yen per unit of seconds, the unit
// longer at night, late at night and on weekends, shorter for far destinations.
int telephoneCharge(const Call& call, bool weekend) {
  const int hour = call.startSeconds / 3600;
  int unit = 180;
  if (hour >= 23 || hour < 8) {
    unit = 360;
  } else if (hour >= 19 || weekend) {
    unit = 240;
  }
  unit /= call.to->distance;
  return 10 * ((call.duration + unit - 1) / unit);
}

// Writes text at a column of a line, widening it with blanks.
void put(std::string& line, int column, const std::string& text) {
  const auto at = static_cast<std::size_t>(column);
  if (line.size() < at + text.size()) line.resize(at + text.size(), ' ');
  line.replace(at, text.size(), text);
}

// The log line of a call in a program's layout (Shift-JIS, without its line end).
std::string logLine(const Program& p, const Call& call) {
  const int end = call.startSeconds + call.duration;
  const bool atEnd = p.timeIsEnd == 1;
  const long lineDay = atEnd ? call.startDay + end / 86400 : call.startDay;
  const int lineTime = atEnd ? end % 86400 : call.startSeconds;
  const Date date = civilFromDays(lineDay);
  std::string line;
  char buf[64];
  if (p.decoration != nullptr) put(line, 0, p.decoration);
  if (p.monthNameColumn < 0) {
    const char sep = p.separators[0];
    std::snprintf(buf, sizeof buf, p.blankPadded ? "%02d%c%2d%c%2d" : "%02d%c%02d%c%02d",
                  date.year % 100, sep, date.month, sep, date.day);
    put(line, p.dateColumn, buf);
  } else {
    put(line, p.monthNameColumn, kMonthNames[static_cast<std::size_t>(date.month - 1)]);
    std::snprintf(buf, sizeof buf, "%02d", date.day);
    put(line, p.monthNameColumn + 4, buf);
    std::snprintf(buf, sizeof buf, "%02d", date.year % 100);
    put(line, p.dateColumn, buf);
    // "Tue Mar 15 '94" after a weekday name, "Mar-15-94" without one.
    const char mark = p.weekdayColumn >= 0 ? '\'' : '-';
    for (int column : {p.monthNameColumn + 3, p.dateColumn - 1}) {
      const auto at = static_cast<std::size_t>(column);
      if (column > 0 && at < line.size() && line[at] == ' ') line[at] = mark;
    }
    if (p.weekdayColumn >= 0) line[static_cast<std::size_t>(p.monthNameColumn) + 3] = ' ';
  }
  if (p.weekdayColumn >= 0) {
    put(line, p.weekdayColumn, kDayNames[static_cast<std::size_t>(weekdayOf(lineDay))]);
  }
  std::snprintf(buf, sizeof buf, "%02d:%02d:%02d", lineTime / 3600, lineTime / 60 % 60,
                lineTime % 60);
  put(line, p.timeColumn, buf);
  std::snprintf(buf, sizeof buf, "%02d%c%02d%c%02d", call.duration / 3600, p.durationMark,
                call.duration / 60 % 60, p.durationMark, call.duration % 60);
  put(line, p.durationColumn, buf);
  if (p.commas && call.charge >= 1000) {
    std::snprintf(buf, sizeof buf, "%2d,%03d", call.charge / 1000, call.charge % 1000);
  } else {
    std::snprintf(buf, sizeof buf, "%6d", call.charge);
  }
  put(line, p.chargeColumn, buf);
  std::string name = mibo::sjis(call.to->name);
  if (p.trim != 0) {
    std::string doubled;
    for (char c : name) {
      doubled += c;
      if (c == '[' || c == ']') doubled += c;
    }
    static const std::array<const char*, 3> kStatus = {"OK", "NORMAL", "CARRIER"};
    name = doubled + " " + kStatus[static_cast<std::size_t>(call.duration % 3)];
  }
  put(line, p.destinationColumn, name);
  return line;
}

// Settings of a run, from the command line.
struct Options {
  bool demo = false;
  bool verify = false;
  bool absolutePaths = false;
  int years = 10;
  long calls = -1;
  unsigned seed = 1;
  Date today{};
  std::string out;
  int programs = 0;     // the first this many layouts; 0 as the corpus has them
  long names = 0;       // numbered destinations taken in turn; 0 the usual ones by weight
  int days = 0;         // the calls in the last this many days; 0 over the years
  int keyLength = -1;   // every program's key length; -1 as its layout has it
  bool hourly = false;  // one call in every hour of every log
};

// Today's local date.
Date localToday() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  return {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday};
}

// Parses YYYY-MM-DD; false for anything else.
bool parseDate(const std::string& text, Date& out) {
  int y = 0, m = 0, d = 0;
  char tail = 0;
  if (std::sscanf(text.c_str(), "%4d-%2d-%2d%c", &y, &m, &d, &tail) != 3) return false;
  if (m < 1 || m > 12 || d < 1 || d > 31 || y < 1980 || y > 2079) return false;
  const Date back = civilFromDays(daysFromCivil({y, m, d}));
  if (back.month != m || back.day != d) return false;
  out = {y, m, d};
  return true;
}

// The usage, for --help on standard output and after a usage error on standard error.
void printUsage(std::FILE* to) {
  std::fprintf(to,
               "usage: mibo-gen --out=DIR [--demo] [--today=YYYY-MM-DD] [--years=N]\n"
               "                [--calls=N] [--seed=N] [--absolute-paths] [--verify]\n"
               "  --demo            3 programs, 6 nets, 100 days of calls (about 6 a day)\n"
               "  --years, --calls  span and number of calls of the full corpus\n"
               "                    (default 10 years, 1000000 calls, 10 programs, 10 nets)\n"
               "  --programs=N      only the first N of the programs\n"
               "  --names=N         N numbered destinations, each call to the next in turn\n"
               "  --days=N          the calls in the last N days up to today\n"
               "  --key-length=N    every program compares N characters of a destination\n"
               "  --hourly          one call in every hour of every log (--calls is not used)\n"
               "  --absolute-paths  log paths in mibo.cfg absolute instead of relative to DIR\n"
               "  --verify          read the result back with mibo's readers and check it\n"
               "  --help            this usage; --version  the version\n");
}

// What a command line asks for besides a corpus.
enum class Request { Corpus, Help, Version };

// Prints the usage and returns the exit status for a usage error.
int usage() {
  printUsage(stderr);
  return 2;
}

// Writes --help or --version to standard output; 1 when it could not be written.
int answer(Request request) {
  if (request == Request::Help) {
    printUsage(stdout);
  } else {
    std::fputs("mibo-gen " MIBO_VERSION "\n", stdout);
  }
  if (std::fflush(stdout) != 0 || std::ferror(stdout) != 0) {
    std::fprintf(stderr, "mibo-gen: cannot write to standard output: %s\n", std::strerror(errno));
    return 1;
  }
  return 0;
}

// Reads the command line; false on an error.
bool parseOptions(int argc, char** argv, Options& o, Request& request) {
  o.today = localToday();
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--help" || arg == "-h") {
      request = Request::Help;
      return true;
    }
    if (arg == "--version") {
      request = Request::Version;
      return true;
    }
    auto value = [&arg](const char* key) -> const char* {
      const std::size_t n = std::char_traits<char>::length(key);
      return arg.compare(0, n, key) == 0 ? arg.c_str() + n : nullptr;
    };
    if (arg == "--demo") {
      o.demo = true;
    } else if (arg == "--verify") {
      o.verify = true;
    } else if (arg == "--absolute-paths") {
      o.absolutePaths = true;
    } else if (const char* v = value("--out=")) {
      o.out = v;
    } else if (const char* v = value("--today=")) {
      if (!parseDate(v, o.today)) return false;
    } else if (const char* v = value("--years=")) {
      o.years = std::atoi(v);
      if (o.years < 1 || o.years > 99) return false;
    } else if (const char* v = value("--calls=")) {
      o.calls = std::atol(v);
      if (o.calls < 0 || o.calls > 100000000) return false;
    } else if (const char* v = value("--seed=")) {
      o.seed = static_cast<unsigned>(std::strtoul(v, nullptr, 10));
    } else if (const char* v = value("--programs=")) {
      o.programs = std::atoi(v);
      if (o.programs < 1 || o.programs > 10) return false;
    } else if (const char* v = value("--names=")) {
      o.names = std::atol(v);
      if (o.names < 1 || o.names > 10000000) return false;
    } else if (const char* v = value("--days=")) {
      o.days = std::atoi(v);
      if (o.days < 1 || o.days > 36500) return false;
    } else if (const char* v = value("--key-length=")) {
      o.keyLength = std::atoi(v);
      if (o.keyLength < 0 || o.keyLength > 25) return false;
    } else if (arg == "--hourly") {
      o.hourly = true;
    } else {
      return false;
    }
  }
  return !o.out.empty();
}

// Writes UTF-8 lines as Shift-JIS with CR LF.
bool writeSjisFile(const fs::path& path, const std::vector<std::string>& lines) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  for (const std::string& line : lines) out << mibo::sjis(line) << "\r\n";
  return static_cast<bool>(out);
}

// The main configuration: settings, colours and the programs with their log paths.
std::vector<std::string> mainConfig(const std::vector<Program>& used,
                                    const std::vector<std::string>& logPaths) {
  std::vector<std::string> lines = {
      "; mibo の設定ファイル（mibo-gen が作成）",
      "#C_DAY",
      std::to_string(kMainClosingDay),
      "#TELBASE",
      "1800",
      "#FEETARGET",
      "8000",
      "#TELEJAWSTYPE",
      "2",
      "#GRAPHMAX",
      "600",
      "#GRAPHMX2",
      "120",
      "#GRAPHTYPE",
      "1",
      "#WORDCOLOR",
      "7",
      "#SPECIALPARAMETER",
      "6",
      "#TITLECOLOR",
      "6",
      "#WINDOWTITLECOLOR",
      "5",
      "#BACKCOLOR",
      "0,1,4",
      "#WINDOWCOLOR",
      "4,7,11",
      "#GRAPHCOLOR1",
      "15,12,2",
      "#GRAPHCOLOR2",
      "6,13,15",
      "; 通信ソフト: 日付,時刻,通話時間,料金,相手先,切り出し,終了時刻,キー長,区切り/月名"};
  for (std::size_t i = 0; i < used.size(); ++i) {
    const Program& p = used[i];
    char line[128];
    std::snprintf(
        line, sizeof line, "@%s(%d,%d,%d,%d,%d,%d,%d,%d,%s)", p.name, p.dateColumn + 1,
        p.timeColumn + 1, p.durationColumn + 1, p.chargeColumn + 1, p.destinationColumn + 1, p.trim,
        p.timeIsEnd, p.keyLength,
        p.monthNameColumn >= 0 ? std::to_string(p.monthNameColumn + 1).c_str() : p.separators);
    lines.push_back(line);
    lines.push_back(logPaths[i]);
  }
  return lines;
}

// The net definition file.
std::vector<std::string> netFile(const std::vector<Net>& used) {
  std::vector<std::string> lines = {"; mibo のネット定義（mibo-gen が作成）"};
  for (const Net& n : used) {
    lines.push_back("#START");
    lines.insert(lines.end(), n.lines.begin(), n.lines.end());
    // An empty C_DAY takes the main configuration's closing day.
    if (n.closingDay < 0) lines.push_back("C_DAY:");
    lines.push_back("#END");
  }
  return lines;
}

// The year and month in which the period containing a date starts, for a closing day
// (-1 or 0: calendar months).
Date periodStartMonth(Date date, int closingDay) {
  int month = date.month;
  int year = date.year;
  if (closingDay > 0 && date.day <= closingDay) {
    if (--month == 0) {
      month = 12;
      --year;
    }
  }
  return {year, month, 1};
}

// Steps a year and month back by some months.
Date monthsBack(Date date, int months) {
  int index = date.year * 12 + (date.month - 1) - months;
  return {index / 12, index % 12 + 1, 1};
}

// The adjustment file: corrections of every kind for the last periods.
std::vector<std::string> adjustments(const Options& o, const std::vector<Net>& used) {
  std::vector<std::string> lines;
  const int periods = o.demo ? 3 : o.years * 12;
  std::mt19937 rng(o.seed + 17);
  auto line = [&lines](Date month, const char* kind, long amount, const std::string& text) {
    char buf[160];
    std::snprintf(buf, sizeof buf, "%02d/%02d    %s %7ld %s", month.year % 100, month.month, kind,
                  amount, text.c_str());
    lines.push_back(buf);
  };
  const Date mainStart = periodStartMonth(o.today, kMainClosingDay);
  for (int back = periods - 1; back >= 0; --back) {
    const Date m = monthsBack(mainStart, back);
    if (back % 2 == 0 || o.demo) {
      line(m, "TM", -static_cast<long>(rng() % 300), "NOON");
      line(m, "TM", static_cast<long>(rng() % 200), "NIGHT");
    }
    if (back % 3 == 0 || o.demo) {
      line(m, "TM", static_cast<long>(rng() % 150), "NIGHTJAWS");
      line(m, "TM", -static_cast<long>(rng() % 100), "MIDNIGHT");
    }
    for (std::size_t n = 0; n < used.size(); ++n) {
      const Net& net = used[n];
      const int closing = net.closingDay < 0 ? kMainClosingDay : net.closingDay;
      const Date own = monthsBack(periodStartMonth(o.today, closing), back);
      if ((static_cast<std::size_t>(back) + n) % 4 == 0 || (o.demo && n < 3)) {
        line(own, "FM", static_cast<long>(rng() % 500) - 150, net.title);
      }
      if ((static_cast<std::size_t>(back) + n) % 5 == 1 || (o.demo && n == 1)) {
        line(own, "FP", static_cast<long>(rng() % 800), net.title);
      }
      if ((static_cast<std::size_t>(back) + n) % 6 == 2 || (o.demo && n == 0)) {
        line(own, "FG", -static_cast<long>(rng() % 300), net.title);
      }
    }
  }
  return lines;
}

// The hour of a call's start: few calls before 8, more in the evening and at night.
int pickHour(std::mt19937_64& rng) {
  static const std::array<int, 24> weights = {6, 3, 1, 1, 1, 1, 1, 2, 2, 3,  3,  3,
                                              4, 3, 3, 3, 3, 4, 5, 7, 9, 10, 11, 9};
  int total = 0;
  for (int w : weights) total += w;
  int r = static_cast<int>(rng() % static_cast<unsigned>(total));
  for (int h = 0; h < 24; ++h) {
    if ((r -= weights[static_cast<std::size_t>(h)]) < 0) return h;
  }
  return 23;
}

// A destination by weight.
const Destination& pickDestination(std::mt19937_64& rng, const std::vector<Destination>& list,
                                   int totalWeight) {
  int r = static_cast<int>(rng() % static_cast<unsigned>(totalWeight));
  for (const Destination& d : list) {
    if ((r -= d.weight) < 0) return d;
  }
  return list.back();
}

// Writes one program's log: calls spread over the days by weights that favour weekends,
// each day's calls in time order, a few lines that are not calls. Returns the checksum
// of what its lines hold.
Checksum writeLog(const fs::path& path, const Program& p, long firstDay, long lastDay, long calls,
                  const std::vector<Destination>& list, const Shape& shape, std::size_t& turn,
                  std::mt19937_64& rng) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  Checksum sum;
  int totalWeight = 0;
  for (const Destination& d : list) totalWeight += d.weight;
  const long days = lastDay - firstDay + 1;
  std::vector<double> weight(static_cast<std::size_t>(days));
  double allWeight = 0;
  for (long i = 0; i < days; ++i) {
    const int wd = weekdayOf(firstDay + i);
    const double w =
        (wd == 0 || wd == 6 ? 1.6 : 1.0) * (0.4 + static_cast<double>(rng() % 1000) / 800.0);
    weight[static_cast<std::size_t>(i)] = w;
    allWeight += w;
  }
  out << mibo::sjis(std::string("=== ") + p.name + " log ===") << "\r\n";
  double before = 0;
  long written = 0;
  std::vector<Call> today;
  for (long i = 0; i < days; ++i) {
    before += weight[static_cast<std::size_t>(i)];
    const long upTo =
        i + 1 == days
            ? calls
            : static_cast<long>(std::floor(static_cast<double>(calls) * before / allWeight));
    const long count = shape.hourly ? 24 : std::max(0L, upTo - written);
    written += count;
    const long day = firstDay + i;
    const int wd = weekdayOf(day);
    today.clear();
    for (long k = 0; k < count; ++k) {
      Call c;
      c.startDay = day;
      const int hour = shape.hourly ? static_cast<int>(k) : pickHour(rng);
      c.startSeconds = hour * 3600 + static_cast<int>(rng() % 3600);
      const int minutes =
          1 +
          static_cast<int>(-std::log(1.0 - static_cast<double>(rng() % 10000) / 10001.0) * 12.0);
      c.duration = std::min(minutes, 180) * 60 - static_cast<int>(rng() % 60);
      // A call must end by the next day's end so an end time names its day.
      if (c.startSeconds + c.duration >= 2 * 86400) c.duration = 60;
      c.to = shape.namesInTurn ? &list[turn++ % list.size()]
                               : &pickDestination(rng, list, totalWeight);
      c.charge = telephoneCharge(c, wd == 0 || wd == 6);
      today.push_back(c);
    }
    std::sort(today.begin(), today.end(),
              [](const Call& a, const Call& b) { return a.startSeconds < b.startSeconds; });
    for (const Call& c : today) {
      out << logLine(p, c) << "\r\n";
      const Date d = civilFromDays(c.startDay);
      addToChecksum(sum, d.year % 100, d.month, d.day, c.startSeconds, c.duration, c.charge,
                    mibo::sjis(c.to->name));
    }
    if (i % 97 == 96) out << "\r\n";
  }
  return sum;
}

// Reads the written files back with mibo's own readers and compares every program's log
// with what was generated. Returns true when all agree.
bool verify(const fs::path& dir, const std::vector<Checksum>& expected) {
  const fs::path old = fs::current_path();
  fs::current_path(dir);
  auto ctx = std::make_unique<mibo::Context>();
  bool ok = mibo::readMainConfig(*ctx).found;
  mibo::readNetDefinitions(*ctx);
  if (!ok || ctx->config.softwareCount != static_cast<int>(expected.size())) {
    std::fprintf(stderr, "verify: mibo.cfg reads as %d programs, expected %zu\n",
                 ctx->config.softwareCount, expected.size());
    ok = false;
  }
  for (int sw = 0; ok && sw < ctx->config.softwareCount; ++sw) {
    const mibo::SoftwareEntry& entry = ctx->config.softwareTable[static_cast<std::size_t>(sw)];
    auto reader = mibo::openDosTextFile(entry.logPath);
    if (!reader) {
      std::fprintf(stderr, "verify: cannot open %s\n", entry.logPath.c_str());
      ok = false;
      break;
    }
    Checksum got;
    mibo::CallRecord r;
    while (reader->next(ctx->line)) {
      if (!mibo::parseLogLine(entry, ctx->line, r)) continue;
      addToChecksum(got, r.year, r.month, r.day, r.startSeconds, r.durationSeconds, r.charge,
                    r.destinationName);
    }
    if (!(got == expected[static_cast<std::size_t>(sw)])) {
      std::fprintf(stderr, "verify: %s reads back differently (%llu calls, expected %llu)\n",
                   entry.name.c_str(), static_cast<unsigned long long>(got.calls),
                   static_cast<unsigned long long>(expected[static_cast<std::size_t>(sw)].calls));
      ok = false;
    }
  }
  const int wantNets = ctx->config.netCount;
  fs::current_path(old);
  if (ok)
    std::printf("verify: %zu logs and %d nets read back as written\n", expected.size(), wantNets);
  return ok;
}

}  // namespace

int main(int argc, char** argv) {
  Options o;
  Request request = Request::Corpus;
  if (!parseOptions(argc, argv, o, request)) return usage();
  if (request != Request::Corpus) return answer(request);
  const fs::path dir = fs::absolute(o.out);
  std::error_code ec;
  fs::create_directories(dir / "logs", ec);
  if (ec) {
    std::fprintf(stderr, "mibo-gen: cannot create %s\n", (dir / "logs").c_str());
    return 1;
  }

  const std::size_t programCount =
      o.programs > 0 ? static_cast<std::size_t>(o.programs) : (o.demo ? 3 : programs().size());
  const std::size_t netCount = o.demo ? 6 : nets().size();
  std::vector<Program> usedPrograms(programs().begin(),
                                    programs().begin() + static_cast<long>(programCount));
  if (o.keyLength >= 0) {
    for (Program& p : usedPrograms) p.keyLength = o.keyLength;
  }
  const std::vector<Net> usedNets(nets().begin(), nets().begin() + static_cast<long>(netCount));
  const long lastDay = daysFromCivil(o.today);
  const long firstDay =
      o.days > 0
          ? lastDay - o.days + 1
          : (o.demo ? lastDay - 99 : daysFromCivil({o.today.year - o.years, o.today.month, 1}));
  const long firstAllowed = daysFromCivil({1980, 1, 1});
  const long start = std::max(firstDay, firstAllowed);
  const long totalCalls = o.calls >= 0 ? o.calls : (o.demo ? 600 : 1000000);

  std::vector<std::string> logPaths;
  for (const Program& p : usedPrograms) {
    std::string file = std::string("logs/") + p.name + ".LOG";
    logPaths.push_back(o.absolutePaths ? (dir / file).string() : file);
  }
  bool ok = writeSjisFile(dir / "mibo.cfg", mainConfig(usedPrograms, logPaths));
  ok = writeSjisFile(dir / "mibo.bil", netFile(usedNets)) && ok;
  ok = writeSjisFile(dir / "mibo.dat", adjustments(o, usedNets)) && ok;

  const std::vector<Destination> list =
      o.names > 0 ? numberedDestinations(o.names) : destinations(o.demo);
  const Shape shape{o.names > 0, o.hourly};
  std::size_t turn = 0;
  std::mt19937_64 rng(o.seed);
  std::vector<Checksum> sums;
  // The first program logs the most calls, the later ones less and less.
  double shareTotal = 0;
  for (std::size_t i = 0; i < usedPrograms.size(); ++i)
    shareTotal += 1.0 / (1.0 + 0.3 * static_cast<double>(i));
  long assigned = 0;
  for (std::size_t i = 0; i < usedPrograms.size(); ++i) {
    const long share = i + 1 == usedPrograms.size()
                           ? totalCalls - assigned
                           : static_cast<long>(static_cast<double>(totalCalls) /
                                               (1.0 + 0.3 * static_cast<double>(i)) / shareTotal);
    assigned += share;
    const fs::path path = dir / "logs" / (std::string(usedPrograms[i].name) + ".LOG");
    sums.push_back(writeLog(path, usedPrograms[i], start, lastDay, share, list, shape, turn, rng));
  }
  if (!ok) {
    std::fprintf(stderr, "mibo-gen: writing into %s failed\n", dir.c_str());
    return 1;
  }
  std::uint64_t lines = 0;
  for (const Checksum& s : sums) lines += s.calls;
  std::printf(
      "mibo-gen: %zu programs, %zu nets, %llu calls from %04d-%02d-%02d to %04d-%02d-%02d in %s\n",
      usedPrograms.size(), usedNets.size(), static_cast<unsigned long long>(lines),
      civilFromDays(start).year, civilFromDays(start).month, civilFromDays(start).day, o.today.year,
      o.today.month, o.today.day, dir.c_str());
  if (o.verify && !verify(dir, sums)) return 1;
  return 0;
}
