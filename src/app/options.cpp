// The command line: the six one-letter options as MS-DOS users wrote them ('-' or '/',
// either case, the value glued to the letter) and the two-dash options of this platform.
#include "app/options.h"

#include "present/font.h"

namespace mibo {

namespace {
// The last day --today takes: a period may end in the next month, in year 9999 still.
constexpr CivilDate kLastToday{9999, 11, 30};

// The one-letter option an argument holds, or 0 when it is none.
char optionLetter(const std::string& arg) {
  // An empty argument or a lone "-" stops here, which also makes the reads of arg[0] and arg[1]
  // below valid.
  if (arg.size() < 2) return 0;
  // '/' stands for '-' only where it cannot be the start of a path.
  const bool dash = arg[0] == '-';
  // The search starts at index 1, so only a second '/' rules the argument out: "/Cmy.cfg" is an
  // option, while "/C/tmp/my.cfg" is taken for a path. With a dash the value may hold slashes, as
  // in "-C/tmp/my.cfg".
  const bool slash = arg[0] == '/' && arg.find('/', 1) == std::string::npos;
  if (!dash && !slash) return 0;
  char letter = arg[1];
  // Only a to z are folded; any other character comes back as it stands. "--keys" would therefore
  // give '-', which is why callers test isTwoDashArgument first.
  if (letter >= 'a' && letter <= 'z') letter = static_cast<char>(letter - 'a' + 'A');
  return letter;
}

// Why an argument that holds no option letter is none.
std::string whyNoOption(const std::string& arg) {
  // Meant only for arguments for which optionLetter returned 0. The tests run in an order that
  // leaves just one case for the last return: a leading '/' with another '/' behind it.
  if (arg.empty() || (arg[0] != '-' && arg[0] != '/')) {
    return "not an option (options start with - or /)";
  }
  if (arg.size() < 2) return "not an option (no letter follows)";
  return "not an option (a '/' later in it makes it a path)";
}

// The format named by --report's value; false with a message.
bool parseReportFormat(const std::string& value, bool hasValue, RunOptions& run,
                       std::string& error) {
  // A bare --report means text. An empty value after '=' never gets this far, because
  // parseRunOptions refuses "--report=" beforehand.
  if (!hasValue || value == "text") {
    run.report = ReportFormat::Text;
  } else if (value == "json") {
    run.report = ReportFormat::Json;
  } else if (value == "csv") {
    run.report = ReportFormat::Csv;
  } else if (value == "png") {
    run.report = ReportFormat::Png;
  } else {
    error = "--report: no format " + value + " (text, json, csv or png)";
    return false;
  }
  return true;
}

// The table named by --table's value; false with a message.
bool parseTable(const std::string& value, RunOptions& run, std::string& error) {
  // Only the name is checked here. Whether the table fits the report format and the period waits
  // for checkCombinations, since --report and --period may come later on the command line.
  if (value == "days") {
    run.table = ReportTable::Days;
  } else if (value == "programs") {
    run.table = ReportTable::Programs;
  } else if (value == "destinations") {
    run.table = ReportTable::Destinations;
  } else if (value == "nets") {
    run.table = ReportTable::Nets;
  } else {
    error = "--table: no table " + value + " (days, programs, destinations or nets)";
    return false;
  }
  return true;
}

// One period offset: 0 or a negative number as far back as the screen goes.
bool periodOffset(const std::string& value, std::int16_t& offset) {
  constexpr long kFurthestBack = -32767;
  // Ranges such as "-3.." hand over an empty half, and value[0] below needs at least one
  // character.
  if (value.empty()) return false;
  std::size_t i = value[0] == '-' || value[0] == '+' ? 1 : 0;
  // A sign needs at least one digit after it, and six digits are the limit, so std::stol can
  // neither throw nor overflow. Leading zeros count: "-000005" gives -5, but one more zero is
  // refused.
  const bool digits = i < value.size() && value.size() - i <= 6 &&
                      value.find_first_not_of("0123456789", i) == std::string::npos;
  // The 1 only fills in for text that is no number; it is positive, so it could not pass as an
  // offset either.
  const long number = digits ? std::stol(value) : 1;
  // Positive numbers are refused because no period lies after the current one; "+0" and "-0" both
  // give 0. The lower bound makes the narrowing to 16 bits below exact, and offset is written only
  // on success.
  if (!digits || number > 0 || number < kFurthestBack) return false;
  offset = static_cast<std::int16_t>(number);
  return true;
}

// The period of --period: an offset, a range A..B of them, or all.
bool parsePeriod(const std::string& value, RunOptions& run, std::string& error) {
  // The range marks are cleared first so that the last --period decides: after "--period=all
  // --period=-1" neither mark is left standing.
  run.periodGiven = true;
  run.periodRange = false;
  run.periodAll = false;
  if (value == "all") {
    // All periods count as a range too, so a test of periodRange covers both forms. periodFrom is
    // not set here and says nothing about where the periods start; period is 0, the current one,
    // as the end.
    run.periodRange = true;
    run.periodAll = true;
    run.period = 0;
    return true;
  }
  // The first ".." splits the value: "-11..0" gives "-11" and "0". In "-3...0" the second half
  // becomes ".0", which periodOffset refuses.
  const auto dots = value.find("..");
  if (dots == std::string::npos) {
    if (periodOffset(value, run.period)) return true;
  } else if (periodOffset(value.substr(0, dots), run.periodFrom) &&
             periodOffset(value.substr(dots + 2), run.period)) {
    // Equal ends are allowed: "-2..-2" is a range of one period and still sets periodRange, unlike
    // a plain "-2".
    if (run.periodFrom <= run.period) {
      run.periodRange = true;
      return true;
    }
    error = "--period: " + value + " runs backwards: give the earlier period first (-11..0)";
    return false;
  }
  // Shared by a single offset that fails and by a range with either half unreadable; a backwards
  // range has already returned with its own message.
  error = "--period: " + value +
          " is no period: give 0 for the current one, -1 for the one before, and so on "
          "back to -32767; A..B for the periods from A to B, or all";
  return false;
}

// Options that cannot go with a printed document; false with a message.
bool checkCombinations(const RunOptions& run, std::string& error) {
  // A set format counts as a report whichever format it is. Should both documents be asked for,
  // the next test refuses that before this name is used.
  const char* document = run.report ? "--report" : run.check ? "--check" : nullptr;
  if (run.report && run.check) {
    error = "--report and --check cannot be given together";
    return false;
  }
  if (document != nullptr) {
    // Only the first conflicting option in this order is named. run.keys is tested for being set,
    // not for its contents, so an empty script given as "--keys=" conflicts as well.
    const char* screen = run.keys                  ? "--keys"
                         : run.window              ? "--window"
                         : !run.screenFile.empty() ? "--screen"
                         : !run.pngFile.empty()    ? "--png"
                                                   : nullptr;
    if (screen != nullptr) {
      error = std::string(document) + " shows no screen, so it cannot go with " + screen;
      return false;
    }
  }
  if (run.periodGiven && !run.report) {
    error = "--period goes with --report";
    return false;
  }
  // An unset report differs from Csv too, so this one test also refuses --table without any
  // --report.
  if (run.table && run.report != ReportFormat::Csv) {
    error = "--table goes with --report=csv";
    return false;
  }
  if (run.table && run.periodRange) {
    error =
        "--table is a table of one period: with --period=A..B or all, --report=csv "
        "prints one row per period";
    return false;
  }
  if (!run.outputFile.empty() && !run.report) {
    error = "--output goes with --report";
    return false;
  }
  return true;
}

// Splits "--name=value" into its name and value; hasValue tells whether '=' was there.
void splitOption(const std::string& arg, std::string& name, std::string& value, bool& hasValue) {
  // Only the first '=' splits, so a value may contain more of them: "--output=a=b.txt" gives the
  // value "a=b.txt".
  const auto eq = arg.find('=');
  hasValue = eq != std::string::npos;
  name = hasValue ? arg.substr(0, eq) : arg;
  value = hasValue ? arg.substr(eq + 1) : std::string();
}
}  // namespace

bool isTwoDashArgument(const std::string& arg) {
  // Searching backwards from position 0 can match only at the very start, so the rest of the
  // argument is not scanned. The bare "--" matches as well.
  return arg.rfind("--", 0) == 0;
}

// Gives the index of the first bare "--", or args.size() when there is none, so callers can loop
// from 1 up to it in both cases. For mibo, -I, --, x it returns 2. Both option passes and
// startNetArgument use it and so agree on where options stop.
std::size_t endOfOptions(const std::vector<std::string>& args) {
  for (std::size_t i = 1; i < args.size(); ++i) {
    if (args[i] == "--") return i;
  }
  return args.size();
}

// Handles the two-dash options and the help letter; the other letters are left to
// applyLetterOptions. On the first error it returns false with a message, and run may then be
// partly filled. When an option is repeated, the later one replaces the earlier.
bool parseRunOptions(const std::vector<std::string>& args, RunOptions& run, std::string& error) {
  const std::size_t end = endOfOptions(args);
  for (std::size_t i = 1; i < end; ++i) {
    const std::string& arg = args[i];
    if (!isTwoDashArgument(arg)) {
      // H is no letter of the program: -h is the help request users expect.
      if (optionLetter(arg) == 'H') run.help = true;
      continue;
    }
    std::string name;
    std::string value;
    bool hasValue = false;
    splitOption(arg, name, value, hasValue);
    // These names refuse any '=', even with nothing behind it. Of the others, the known ones must
    // have a value, except a bare --report; unknown names pass both tests and end at the last
    // branch, so they are reported as unknown rather than as lacking a value.
    const bool flag =
        name == "--help" || name == "--version" || name == "--window" || name == "--check";
    if (flag && hasValue) {
      error = name + " takes no value";
      return false;
    }
    // An empty key script is a script that ends at once.
    if (!flag &&
        (name == "--keys" || name == "--screen" || name == "--png" || name == "--today" ||
         name == "--period" || name == "--table" || name == "--output" ||
         (name == "--report" && hasValue)) &&
        value.empty() && !(name == "--keys" && hasValue)) {
      error = name + " needs a value (" + name + "=...)";
      return false;
    }
    if (name == "--help") {
      run.help = true;
    } else if (name == "--version") {
      run.version = true;
    } else if (name == "--window") {
      run.window = true;
    } else if (name == "--keys") {
      // The keys go into a local list first, so run.keys is set only when the whole script could
      // be read.
      std::vector<KeyCode> keys;
      std::string message;
      if (!loadKeysOption(value, keys, message)) {
        error = "--keys: " + message;
        return false;
      }
      run.keys = std::move(keys);
    } else if (name == "--screen") {
      run.screenFile = value;
    } else if (name == "--png") {
      run.pngFile = value;
    } else if (name == "--today") {
      run.today = parseIsoDate(value);
      if (!run.today) {
        error = "--today: not a date of the form YYYY-MM-DD: " + value;
        return false;
      }
      // A period may end in the month after today, and its end must have a year of four
      // digits.
      if (run.today->year > kLastToday.year ||
          (run.today->year == kLastToday.year && run.today->month > kLastToday.month)) {
        // Comparing year and month is enough, as the last day allowed is also the last of its
        // month: 9999-11-30 passes and 9999-12-01 is refused.
        error = "--today: " + value +
                " is too late: its period could end after 9999-12-31; the last day "
                "mibo takes is 9999-11-30";
        return false;
      }
    } else if (name == "--check") {
      run.check = true;
    } else if (name == "--report") {
      if (!parseReportFormat(value, hasValue, run, error)) return false;
    } else if (name == "--period") {
      if (!parsePeriod(value, run, error)) return false;
    } else if (name == "--table") {
      if (!parseTable(value, run, error)) return false;
    } else if (name == "--output") {
      run.outputFile = value;
    } else {
      error = "unknown option " + arg;
      return false;
    }
  }
  // Combinations can be judged only now, because the options may come in any order: "--table=nets
  // --report=csv" is as good as the reverse.
  return checkCombinations(run, error);
}

// Never fails: whatever has no effect is returned with its index and a reason, and the other
// options still apply. Arguments after "--" come first in the list, ahead of those before it.
std::vector<IgnoredArgument> applyLetterOptions(Options& options,
                                                const std::vector<std::string>& args) {
  std::vector<IgnoredArgument> ignored;
  const auto ignore = [&](std::size_t i, std::string reason) {
    ignored.push_back({i, args[i], std::move(reason)});
  };
  // The characters after an option's one-character value, which change nothing.
  const auto passOver = [&](std::size_t i, std::size_t from, std::string why) {
    // from is the index of the first unread character. "-F1x" with from 3 reports 'x', while "-F1"
    // ends there and reports nothing. The final true sets these entries apart: the option itself
    // did take effect.
    if (args[i].size() <= from) return;
    ignored.push_back({i, args[i], "'" + args[i].substr(from) + "' " + std::move(why), true});
  };
  const std::size_t end = endOfOptions(args);
  // Starting at end + 1 skips the "--" itself. Without one, end is already args.size() and the
  // loop does not run.
  for (std::size_t i = end + 1; i < args.size(); ++i) {
    ignore(i, "not an option: it follows --, and mibo takes no other arguments");
  }
  for (std::size_t i = 1; i < end; ++i) {
    const std::string& arg = args[i];
    if (isTwoDashArgument(arg)) continue;
    const char letter = optionLetter(arg);
    const std::string value = arg.size() > 2 ? arg.substr(2) : std::string();
    // A zero character stands for a missing value, so the comparisons with digits below fail by
    // themselves and need no length test.
    const char first = value.empty() ? '\0' : value[0];
    switch (letter) {
      case 'C':
      case 'B':
      case 'D': {
        // A letter without a name leaves the file name as it was instead of emptying it.
        if (value.empty()) {
          ignore(i, "no file name after the letter");
          break;
        }
        std::string& name = letter == 'C'   ? options.configFileName
                            : letter == 'B' ? options.netFileName
                                            : options.adjustFileName;
        name = value;
        break;
      }
      case 'F':
        if (first == '1') {
          options.netListWithTax = 1;
          passOver(i, 3, "is passed over: only the 1 after the letter is read");
        } else {
          ignore(i, "only -F1 has an effect");
        }
        break;
      case 'I':
        options.startWithTelDetail = 1;
        passOver(i, 2, "is passed over: -I takes no value");
        break;
      case 'M':
        if (first >= '0' && first <= '9') {
          // One digit is all that is read, so 0 stands for net 10: "-M7" gives 7, and "-M12" gives
          // net 1 with the '2' reported. Whether the net is defined is not known here;
          // redrawStartView drops a start net that is not.
          options.startNet = static_cast<std::int16_t>(first == '0' ? 10 : first - '0');
          passOver(i, 3, "is passed over: only the first digit names the net");
        } else {
          ignore(i, "no net number (a digit 0-9) after the letter");
        }
        break;
      case 'H':
        break;  // the help request, answered before any of this
      case 0:
        ignore(i, whyNoOption(arg));
        break;
      default:
        ignore(i, "no such option letter");
        break;
    }
  }
  return ignored;
}

// Finds the argument that decided options.startNet: the last -M with a digit, since
// applyLetterOptions lets later ones overwrite earlier ones. Its conditions must stay in step with
// the 'M' case there. 0 means none, which is unambiguous because args[0] is the program's path.
std::size_t startNetArgument(const std::vector<std::string>& args) {
  std::size_t found = 0;
  for (std::size_t i = 1; i < endOfOptions(args); ++i) {
    const std::string& arg = args[i];
    if (!isTwoDashArgument(arg) && optionLetter(arg) == 'M' && arg.size() > 2 && arg[2] >= '0' &&
        arg[2] <= '9') {
      found = i;
    }
  }
  return found;
}

bool japaneseMessages(const char* lcAll, const char* lcMessages, const char* lang) {
  // The first of them set decides, as for any other message of the locale.
  for (const char* value : {lcAll, lcMessages, lang}) {
    // An empty variable counts as unset and passes the decision on. One that is set ends the
    // search even when it is not Japanese: "C" in lcAll gives false whatever lang holds.
    if (value == nullptr || *value == '\0') continue;
    const std::string name = value;
    // The language code must end after "ja": "ja", "ja_JP.UTF-8" and "ja.UTF-8" match, but a
    // longer code that merely begins with those letters does not. The size test comes before
    // name[2] is read.
    return name.rfind("ja", 0) == 0 &&
           (name.size() == 2 || name[2] == '_' || name[2] == '.' || name[2] == '@');
  }
  return false;
}

// Both texts list the same options, defaults and limits, so a change to an option has to be made
// in each. The limits -32767 and 9999-11-30 are written out here and do not follow the constants
// used in parsing.
std::string usageText(bool japanese) {
  if (japanese) {
    return "使い方: mibo [オプション...]\n"
           "\n"
           "  -Cファイル名   メイン設定ファイル (既定 mibo.cfg)\n"
           "  -Bファイル名   ネット定義ファイル (既定 mibo.bil)\n"
           "  -Dファイル名   補正データファイル (既定 mibo.dat)\n"
           "  -F1            ネット別料金一覧を消費税込みで表示\n"
           "  -I             電話料金の詳細を最初に表示\n"
           "  -M数字         その番号のネットの詳細を最初に表示 (0 は 10 番)\n"
           "                 '-' の代わりに '/' も使えます (他に '/' を含まない引数のみ)\n"
           "\n"
           "  --keys=キー列  キーボードの代わりにキー列を入力 (--keys=@ファイル でファイルから)\n"
           "  --screen=FILE  終了時のテキスト画面を UTF-8 で書き出す ('-' は標準出力)\n"
           "  --png=FILE     終了時の画面を PNG で書き出す\n"
           "  --window       端末ではなくウィンドウに表示\n"
           "  --check        画面を出さず、ファイルの内容と問題点を英語で表示\n"
           "  --report[=text|json|csv|png]\n"
           "                 画面を出さず、集計期間の数字を標準出力へ (既定 text)\n"
           "  --period=N     --report の集計期間: 0 今期 (既定)、-1 前期、… -32767 まで\n"
           "  --period=A..B, --period=all\n"
           "                 A から B までの集計期間を並べる (all は最初の通話から今期まで)\n"
           "  --table=days|programs|destinations|nets\n"
           "                 --report=csv で出す一期間の表 (既定 days)\n"
           "  --output=FILE  --report の出力先 (既定 標準出力)\n"
           "  --today=YYYY-MM-DD  その日を今日として扱う (9999-11-30 まで)\n"
           "  --help, -h     この説明を表示\n"
           "  --version      版を表示\n"
           "  --             ここでオプションを終える\n"
           "\n"
           "設定ファイルはカレントディレクトリ、プログラムのディレクトリ、PATH の順に探します。\n";
  }
  return "Usage: mibo [option...]\n"
         "\n"
         "  -Cfile         main configuration file (default mibo.cfg)\n"
         "  -Bfile         net definition file (default mibo.bil)\n"
         "  -Dfile         adjustment file (default mibo.dat)\n"
         "  -F1            the net list shows fees with tax\n"
         "  -I             start with the detailed telephone charge\n"
         "  -Mdigit        start with the detail of that net (0 for net 10)\n"
         "                 '/' may stand for '-' (when the argument holds no other '/')\n"
         "\n"
         "  --keys=KEYS    play these keys instead of reading a keyboard (--keys=@FILE)\n"
         "  --screen=FILE  at the end, write the text screen as UTF-8 ('-' standard output)\n"
         "  --png=FILE     at the end, write the screen as a PNG\n"
         "  --window       show the screen in a window instead of the terminal\n"
         "  --check        show no screen: say what the files hold and what would go wrong\n"
         "  --report[=text|json|csv|png]\n"
         "                 show no screen: print a period's figures (default text)\n"
         "  --period=N     the period --report prints: 0 the current one (default),\n"
         "                 -1 the one before, ... back to -32767\n"
         "  --period=A..B, --period=all\n"
         "                 the periods from A to B side by side (all: from the first call)\n"
         "  --table=days|programs|destinations|nets\n"
         "                 the table of one period --report=csv prints (default days)\n"
         "  --output=FILE  where --report writes (default standard output)\n"
         "  --today=YYYY-MM-DD  take this date as today (up to 9999-11-30)\n"
         "  --help, -h     show this help (in Japanese under a Japanese locale)\n"
         "  --version      show the version\n"
         "  --             end of the options\n"
         "\n"
         "The files are looked for in the current directory, the program's directory and\n"
         "the directories of PATH, in that order.\n";
}

std::string versionText() {
  // The std::string in front makes each + a string concatenation, which two plain literals would
  // not allow.
  return std::string("mibo ") + MIBO_VERSION + "\nFont: " + fontCredit() + "\n";
}

}  // namespace mibo
