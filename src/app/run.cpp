// The program's run: the start-up steps in their fixed order, the main loop, and the
// shutdown that leaves the terminal and the PC-98 state as they were.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <optional>

#include "app/app.h"
#include "app/options.h"
#include "app/startup.h"
#include "charges/charges.h"
#include "config/config.h"
#include "platform/output_file.h"
#include "platform/sjis.h"
#include "present/compositor.h"
#include "present/ending_signals.h"
#include "present/presenter.h"
#include "present/window_presenter.h"
#include "report/check.h"
#include "report/gather.h"
#include "report/history.h"
#include "screen/screen.h"

namespace mibo {

namespace {
// Exit statuses besides 0.
constexpr int kStatusFailed = 1;  // no configuration, no way to show the screen, a file failed
constexpr int kStatusUsage = 2;   // a malformed command line

// One line for standard error, in the user's codeset; control bytes that came with
// an argument or a path show as '?'.
void reportError(const std::string& utf8) {
  std::string line = "mibo: " + utf8;
  for (char& c : line) {
    const auto b = static_cast<unsigned char>(c);
    if (b < 0x20 || b == 0x7F) c = '?';
  }
  DosConsole errors(stderr);
  errors.write(sjis(line + "\n"));
}

// One line for each argument that changed nothing, in the order they were given.
void reportIgnored(std::vector<IgnoredArgument> ignored) {
  std::stable_sort(
      ignored.begin(), ignored.end(),
      [](const IgnoredArgument& a, const IgnoredArgument& b) { return a.index < b.index; });
  for (const IgnoredArgument& each : ignored) {
    reportError((each.partly ? "in argument '" : "ignored argument '") + each.argument +
                "': " + each.reason);
  }
}

// The -M argument at index, when the run showed no detail of its net: the net is not
// defined or folded into another (the start view then falls back), or -I won.
std::optional<IgnoredArgument> ignoredStartNet(const Context& ctx,
                                               const std::vector<std::string>& args,
                                               std::size_t index, int asked) {
  if (index == 0 || index >= args.size()) return std::nullopt;
  std::string reason;
  const int nets = ctx.config.netCount;
  if (ctx.options.startWithTelDetail != 0) {
    reason = "-I shows the telephone-charge detail instead";
  } else if (ctx.options.startNet != 0) {
    return std::nullopt;
  } else if (asked > nets) {
    reason = nets == 0 ? "no nets are defined"
                       : "there is no net " + std::to_string(asked) + " (" + std::to_string(nets) +
                             (nets == 1 ? " net is" : " nets are") + " defined)";
  } else {
    reason = "net " + std::to_string(asked) + " is merged into a net of the same title";
  }
  return IgnoredArgument{index, args[index], reason};
}

// Puts the context's key source and clock back as the caller left them, and stops the
// presenter on every way out.
struct RunScope {
  Context& ctx;
  KeySource* keys;
  Clock* clock;
  std::unique_ptr<Presenter> presenter;

  explicit RunScope(Context& c) : ctx(c), keys(c.keys), clock(c.clock) {}
  RunScope(const RunScope&) = delete;
  RunScope& operator=(const RunScope&) = delete;
  ~RunScope() {
    stopPresenter();
    ctx.keys = keys;
    ctx.clock = clock;
  }
  // Gives the terminal back; the console's held messages come out now.
  void stopPresenter() {
    if (presenter) {
      presenter->stop();
      if (ctx.endingSignal == 0) ctx.endingSignal = presenter->endingSignal();
    }
    presenter.reset();
  }
};

// Chooses where keys come from: preset, a script, a window or the terminal; false with
// a message when none can be had.
bool chooseKeySource(RunScope& scope, const RunOptions& run, std::optional<ScriptKeySource>& script,
                     std::string& error) {
  Context& ctx = scope.ctx;
  if (ctx.keys != nullptr) return true;
  if (run.keys) {
    script.emplace(*run.keys);
    ctx.keys = &*script;
    return true;
  }
  // The terminal and the window need the user's locale (the terminal's codeset, the
  // window's text input); a headless run does without the cost of loading it.
  if (run.window || (::isatty(STDIN_FILENO) == 1 && ::isatty(STDOUT_FILENO) == 1)) {
    std::setlocale(LC_ALL, "");
    // Numbers are always printed the way the screens lay them out.
    std::setlocale(LC_NUMERIC, "C");
  }
  if (run.window) {
    scope.presenter = makeWindowPresenter(ctx.screen, ctx.console);
  } else if (::isatty(STDIN_FILENO) == 1 && ::isatty(STDOUT_FILENO) == 1) {
    scope.presenter = makeTerminalPresenter(ctx.screen, ctx.console);
  } else {
    error =
        "端末が必要です: a terminal is needed (or give --keys=... to run without one, "
        "or --window)";
    return false;
  }
  if (!scope.presenter) {
    error = run.window ? "no window can be opened here" : "the terminal cannot be used";
    return false;
  }
  if (!scope.presenter->start(error)) {
    scope.presenter.reset();
    return false;
  }
  ctx.keys = scope.presenter.get();
  return true;
}

// Start-up steps 9-15: title screen to main loop; ended input ends the run as Q does.
void runScreens(Context& ctx) {
  try {
    DrawTitleScreen(ctx);
    DrawDivider(ctx, 8);
    readAndShowToday(ctx);
    computeNetPeriods(ctx, 0);
    loadAndShowPeriod(ctx);
    DrawForecastLines(ctx, 0);
    redrawStartView(ctx, 0);
    runMainLoop(ctx);
  } catch (const InputEnded&) {
  }
}

// Writes the end-of-run screen files that go to files; false with messages on failure.
bool writeScreenFiles(const Context& ctx, const RunOptions& run, std::vector<std::string>& errors) {
  bool ok = true;
  std::string error;
  if (!run.screenFile.empty() && run.screenFile != "-" &&
      !writeScreenText(ctx.screenAtEnd, run.screenFile, error)) {
    errors.push_back("--screen: " + error);
    ok = false;
  }
  if (!run.pngFile.empty() && !writeScreenPng(ctx.screenAtEnd, run.pngFile, error)) {
    errors.push_back("--png: " + error);
    ok = false;
  }
  return ok;
}

// The one-letter options, and the search list from the program's path and environment;
// returns the arguments that changed nothing.
std::vector<IgnoredArgument> applyOptionsAndSearchList(Context& ctx,
                                                       const std::vector<std::string>& args) {
  std::vector<IgnoredArgument> ignored = applyLetterOptions(ctx.options, args);
  buildSearchDirs(ctx, args.empty() ? nullptr : args[0].c_str(), std::getenv("PATH"),
                  std::getenv("XDG_CONFIG_HOME"), std::getenv("HOME"));
  return ignored;
}

// The message of a missing main configuration, and on standard error where it was
// looked for. A document's standard output holds the document alone, so there the
// message goes to standard error too.
void sayConfigurationMissing(Context& ctx) {
  ctx.console.write(sjis(".CFGファイルがありません\n"));
}
void sayConfigurationMissingBesideDocument() {
  DosConsole errors(stderr);
  errors.write(sjis(".CFGファイルがありません\n"));
}
void explainConfigurationMissing(const Context& ctx) {
  reportError("main configuration file " + ctx.options.configFileName + " not found; " +
              describeFailedSearch(ctx.search, ctx.options.configFileName));
}

// Writes a whole document to standard output; false, with the reason on standard error,
// when it could not be written in full.
bool printDocument(const std::string& text) {
  OutputFile out;
  std::string error;
  if (!out.openStandardOutput(false, error) || !out.write(text) || !out.commit(error)) {
    if (error.empty()) out.commit(error);
    reportError(error);
    return false;
  }
  return true;
}

// The table of --table.
CsvTable csvTable(const RunOptions& run) {
  switch (run.table.value_or(ReportTable::Days)) {
    case ReportTable::Programs:
      return CsvTable::Programs;
    case ReportTable::Destinations:
      return CsvTable::Destinations;
    case ReportTable::Nets:
      return CsvTable::Nets;
    case ReportTable::Days:
      break;
  }
  return CsvTable::Days;
}

// The writer of periods side by side in a format other than the picture.
std::unique_ptr<HistoryWriter> historyWriter(ReportFormat format) {
  switch (format) {
    case ReportFormat::Json:
      return makeJsonHistory();
    case ReportFormat::Csv:
      return makeCsvHistory();
    case ReportFormat::Text:
    case ReportFormat::Png:
      break;
  }
  return makeTextHistory();
}

// --report: the files read as the screen reads them, the document on standard output
// (or --output) and every message on standard error, so that the output stays a
// document. One period is printed on its own; periods side by side, and the chart, are
// written as each period is gathered.
int runReport(Context& ctx, const RunOptions& run, std::vector<IgnoredArgument> ignored) {
  int readErrors = 0;
  const FileRead config = readMainConfig(ctx);
  if (config.readError) ++readErrors;
  if (!config.found) {
    sayConfigurationMissingBesideDocument();
    reportIgnored(std::move(ignored));
    explainConfigurationMissing(ctx);
    return kStatusFailed;
  }
  if (readNetDefinitions(ctx).readError) ++readErrors;
  const ReportFormat format = run.report.value_or(ReportFormat::Text);
  const std::string path = run.outputFile.empty() ? std::string("-") : run.outputFile;
  const bool picture = format == ReportFormat::Png;
  std::string error;
  OutputFile out;
  if (picture ? path == "-" && ::isatty(STDOUT_FILENO) == 1
              : !out.open(path, OutputFile::Regular::ReplaceWhenDone, error)) {
    reportIgnored(std::move(ignored));
    reportError(picture ? "--report=png: a PNG is not written to a terminal (give --output=FILE, "
                          "or send it through a pipe)"
                        : error);
    return kStatusFailed;
  }
  std::vector<LogWarning> warnings;
  if (!run.periodRange && !picture) {
    const GatheredReport gathered = gatherPeriodReport(ctx, run.period);
    readErrors += gathered.readErrors;
    warnings = gathered.report.warnings;
    out.write(format == ReportFormat::Json  ? reportJson(gathered.report)
              : format == ReportFormat::Csv ? reportCsv(gathered.report, csvTable(run))
                                            : reportText(gathered.report));
  } else {
    const HistoryRange range{run.periodRange ? run.periodFrom : run.period, run.period,
                             run.periodAll};
    HistoryRows rows;
    std::unique_ptr<HistoryWriter> writer = picture ? nullptr : historyWriter(format);
    HistoryWriter& to = picture ? static_cast<HistoryWriter&>(rows) : *writer;
    const HistoryRun history = gatherHistory(ctx, range, [&](const PeriodReport& report) {
      const std::string text = to.period(report);
      if (!picture) out.write(text);
    });
    const std::string end = to.finish(history);
    if (!picture) out.write(end);
    readErrors += history.readErrors;
    warnings = history.warnings;
    if (picture) {
      DrawHistoryChart(ctx, rows);
      if (!writeImagePng(composeScreen(ctx.screen), path, error)) error = "--report=png: " + error;
    }
  }
  const bool written = picture ? error.empty() : out.commit(error);
  if (!written) reportError(error);
  for (int i = 0; i < readErrors; ++i) std::fputs("Read Error\n", stderr);
  bool failed = !written || readErrors > 0;
  for (const LogWarning& w : warnings) {
    reportError("warning: " + warningText(w));
    if (w.problem != LogProblem::Missing) failed = true;
  }
  reportIgnored(std::move(ignored));
  return failed ? kStatusFailed : 0;
}

// --check and --report: no terminal touched and nothing written.
int runDocument(Context& ctx, const RunOptions& run, const std::vector<std::string>& args) {
  std::optional<SystemClock> systemClock;
  Clock* const callersClock = ctx.clock;
  if (ctx.clock == nullptr) {
    systemClock.emplace(run.today);
    ctx.clock = &*systemClock;
  }
  std::vector<IgnoredArgument> ignored = applyOptionsAndSearchList(ctx, args);
  int status = kStatusFailed;
  if (run.check) {
    const CheckReport report = checkSetup(ctx);
    const bool written = printDocument(report.text);
    reportIgnored(std::move(ignored));
    if (!report.configurationFound) explainConfigurationMissing(ctx);
    status = written ? report.status : kStatusFailed;
  } else {
    status = runReport(ctx, run, std::move(ignored));
  }
  ctx.clock = callersClock;
  return status;
}

}  // namespace

int runProgram(Context& ctx, const std::vector<std::string>& args) {
  RunOptions run;
  std::string error;
  if (!parseRunOptions(args, run, error)) {
    reportError(error);
    reportError("mibo --help で使い方を表示します (see mibo --help)");
    return kStatusUsage;
  }
  if (run.help || run.version) {
    const bool japanese =
        japaneseMessages(std::getenv("LC_ALL"), std::getenv("LC_MESSAGES"), std::getenv("LANG"));
    ctx.console.write(sjis(run.help ? usageText(japanese) : versionText()));
    if (ctx.console.writeError() != 0) {
      reportError(std::string("cannot write to standard output: ") +
                  std::strerror(ctx.console.writeError()));
      return kStatusFailed;
    }
    return 0;
  }

  if (run.check || run.report) return runDocument(ctx, run, args);

  RunScope scope(ctx);
  std::optional<SystemClock> systemClock;
  if (ctx.clock == nullptr) {
    systemClock.emplace(run.today);
    ctx.clock = &*systemClock;
  }

  prepareKeyboardAndTextMode(ctx);
  std::vector<IgnoredArgument> ignored = applyOptionsAndSearchList(ctx, args);
  const std::size_t startNetIndex = startNetArgument(args);
  const int askedNet = ctx.options.startNet;
  const FileRead config = readMainConfig(ctx);
  if (config.readError) reportReadError(ctx);
  if (!config.found) {
    sayConfigurationMissing(ctx);
    undoKeyboardAndTextMode(ctx);
    reportIgnored(std::move(ignored));
    explainConfigurationMissing(ctx);
    return kStatusFailed;
  }
  if (readNetDefinitions(ctx).readError) reportReadError(ctx);

  // The screen is taken only now, after the configuration has been read.
  std::optional<ScriptKeySource> script;
  if (!chooseKeySource(scope, run, script, error)) {
    undoKeyboardAndTextMode(ctx);
    reportIgnored(std::move(ignored));
    reportError(error);
    return kStatusFailed;
  }

  runScreens(ctx);

  ctx.screenAtEnd = ctx.screen;
  std::vector<std::string> outputErrors;
  const bool written = writeScreenFiles(ctx, run, outputErrors);
  shutdownScreen(ctx);
  scope.stopPresenter();
  bool printed = true;
  if (run.screenFile == "-" && !writeScreenText(ctx.screenAtEnd, "-", error)) {
    outputErrors.push_back("--screen: " + error);
    printed = false;
  }
  // Only now that the terminal is back, where the user can read it.
  if (auto net = ignoredStartNet(ctx, args, startNetIndex, askedNet)) ignored.push_back(*net);
  reportIgnored(std::move(ignored));
  for (const std::string& each : outputErrors) reportError(each);
  return written && printed ? 0 : kStatusFailed;
}

namespace {
// A standard stream the caller closed gets a descriptor that every write fails on, so
// that no file opened later takes its place and a document written there fails loudly.
void holdClosedStandardStreams() {
  for (const int fd : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}) {
    if (::fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
    const int held = ::open("/dev/null", O_RDONLY | O_NOCTTY);
    if (held >= 0 && held != fd) {
      ::dup2(held, fd);
      ::close(held);
    }
  }
}
}  // namespace

int runProgram(int argc, char** argv) {
  holdClosedStandardStreams();
  std::vector<std::string> args;
  for (int i = 0; i < argc; ++i) args.emplace_back(argv[i] != nullptr ? argv[i] : "");
  try {
    auto ctx = std::make_unique<Context>();
    const int status = runProgram(*ctx, args);
    const int signal = ctx->endingSignal;
    ctx.reset();
    // Ended by a signal: the caller must see that signal, not a normal end.
    if (signal != 0) endBySignal(signal);
    return status;
  } catch (const std::exception& e) {
    reportError(std::string("internal error: ") + e.what());
    return kStatusFailed;
  }
}

}  // namespace mibo
