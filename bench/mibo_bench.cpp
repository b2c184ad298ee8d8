// mibo-bench: how long one period loading takes on a large corpus of logs, measured
// against `wc -l` reading the same files, and how much memory the loading needs.
//
//   mibo-bench [--dir=DIR] [--today=YYYY-MM-DD] [--runs=N]
//
// The loading reads the logs side by side on as many threads as it takes (at most four);
// the benchmark also times it reading one log at a time.
// Without a corpus in DIR it first writes one with mibo-gen (ten years, 1,000,000 calls).
// Each run starts a fresh process that reads the configuration and the nets, reads today,
// computes the periods and loads the period, as the program does at start-up; its wall
// time and peak resident memory come from the operating system.
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/context.h"
#include "charges/charges.h"
#include "config/config.h"

namespace {

namespace fs = std::filesystem;

// A clock that always reads the corpus's last day.
class FixedClock : public mibo::Clock {
 public:
  explicit FixedClock(mibo::CivilDate today) : today_(today) {}
  mibo::CivilDate today() override { return today_; }
  std::string timeOfDay() override { return "12:00:00"; }
  void sleepMilliseconds(int) override {}

 private:
  mibo::CivilDate today_;
};

// One child process: its wall time and peak resident memory.
struct RunResult {
  double seconds = 0;
  long maxRssKiB = 0;
  int status = -1;
};

// Runs a program with its output sent to a file descriptor (or /dev/null), waits for it.
RunResult runProcess(const std::vector<std::string>& argv, int outFd = -1) {
  std::vector<char*> args;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  const auto start = std::chrono::steady_clock::now();
  const pid_t pid = fork();
  if (pid == 0) {
    if (outFd < 0) outFd = open("/dev/null", O_WRONLY);
    dup2(outFd, STDOUT_FILENO);
    execvp(args[0], args.data());
    _exit(127);
  }
  RunResult result;
  if (pid < 0) return result;
  int status = 0;
  rusage usage{};
  wait4(pid, &status, 0, &usage);
  result.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  result.maxRssKiB = usage.ru_maxrss;
  result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return result;
}

// The child's work: start-up reading and one period loading, then a line of figures.
int loadOnce(const std::string& dir, mibo::CivilDate today, int readers) {
  std::error_code ec;
  fs::current_path(dir, ec);
  if (ec) return 1;
  FixedClock clock(today);
  auto ctx = std::make_unique<mibo::Context>();
  ctx->clock = &clock;
  ctx->logReaders = readers;
  if (!mibo::readMainConfig(*ctx)) return 1;
  mibo::readNetDefinitions(*ctx);
  mibo::readToday(*ctx);
  mibo::computeNetPeriods(*ctx, 0);
  mibo::loadPeriod(*ctx);
  const mibo::Totals& t = ctx->totals;
  std::printf(
      "programs %d, nets %d, grand total %d yen, period %d yen, before %d yen, "
      "destinations %d, first net %d yen\n",
      ctx->config.softwareCount, ctx->config.netCount, t.logGrandTotal, t.periodTelCharge[0],
      t.periodTelCharge[1], t.callNameCount, t.netFee[0][0]);
  return 0;
}

// The child's other work: only the DOS line reading of every log, for comparison.
int readOnly(const std::string& dir) {
  long lines = 0;
  for (const auto& entry : fs::directory_iterator(fs::path(dir) / "logs")) {
    auto reader = mibo::openDosTextFile(entry.path().string());
    if (!reader) return 1;
    mibo::LineBuffer line;
    while (reader->next(line)) ++lines;
  }
  std::printf("%ld lines\n", lines);
  return 0;
}

// Parses YYYY-MM-DD.
bool parseDate(const char* text, mibo::CivilDate& out) {
  return std::sscanf(text, "%4d-%2d-%2d", &out.year, &out.month, &out.day) == 3;
}

// The fastest of several results.
RunResult best(const std::vector<RunResult>& runs) {
  return *std::min_element(runs.begin(), runs.end(), [](const RunResult& a, const RunResult& b) {
    return a.seconds < b.seconds;
  });
}

}  // namespace

int main(int argc, char** argv) {
  std::string dir = "mibo-bench-corpus";
  mibo::CivilDate today{2026, 12, 20};
  int runs = 5;
  bool child = false;
  bool readChild = false;
  int readers = 0;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg.rfind("--dir=", 0) == 0) {
      dir = arg.substr(6);
    } else if (arg.rfind("--today=", 0) == 0) {
      if (!parseDate(arg.c_str() + 8, today)) return 2;
    } else if (arg.rfind("--runs=", 0) == 0) {
      runs = std::max(1, std::atoi(arg.c_str() + 7));
    } else if (arg == "--child") {
      child = true;
    } else if (arg.rfind("--readers=", 0) == 0) {
      readers = std::max(0, std::atoi(arg.c_str() + 10));
    } else if (arg == "--child-read") {
      readChild = true;
    } else {
      std::fprintf(stderr, "usage: mibo-bench [--dir=DIR] [--today=YYYY-MM-DD] [--runs=N]\n");
      return 2;
    }
  }
  char todayText[16];
  std::snprintf(todayText, sizeof todayText, "%04d-%02d-%02d", today.year, today.month, today.day);
  if (child) return loadOnce(dir, today, readers);
  if (readChild) return readOnly(dir);

  dir = fs::absolute(dir).string();
  if (!fs::exists(fs::path(dir) / "mibo.cfg")) {
    std::printf("writing the corpus into %s ...\n", dir.c_str());
    std::fflush(stdout);
    const RunResult gen = runProcess({MIBO_GEN_BINARY, "--years=10", "--calls=1000000",
                                      std::string("--today=") + todayText, "--out=" + dir},
                                     STDOUT_FILENO);
    if (gen.status != 0) {
      std::fprintf(stderr, "mibo-gen failed\n");
      return 1;
    }
  }
  std::vector<std::string> wc = {"wc", "-l"};
  std::uintmax_t bytes = 0;
  for (const auto& entry : fs::directory_iterator(fs::path(dir) / "logs")) {
    wc.push_back(entry.path().string());
    bytes += entry.file_size();
  }
  std::sort(wc.begin() + 2, wc.end());
  const std::string self = fs::canonical("/proc/self/exe").string();
  const std::vector<std::string> load = {self, "--child", "--dir=" + dir,
                                         std::string("--today=") + todayText};

  // Both read the files once before timing, so both find them in the cache.
  runProcess(wc);
  runProcess(wc, STDOUT_FILENO);
  const RunResult figures = runProcess(load, STDOUT_FILENO);
  if (figures.status != 0) {
    std::fprintf(stderr, "the period loading failed\n");
    return 1;
  }
  const std::vector<std::string> readLines = {self, "--child-read", "--dir=" + dir};
  std::vector<std::string> loadAlone = load;
  loadAlone.push_back("--readers=1");
  std::vector<RunResult> loads;
  std::vector<RunResult> alone;
  std::vector<RunResult> counts;
  std::vector<RunResult> reads;
  for (int i = 0; i < runs; ++i) {
    loads.push_back(runProcess(load));
    counts.push_back(runProcess(wc));
    alone.push_back(runProcess(loadAlone));
    reads.push_back(runProcess(readLines));
  }
  const RunResult l = best(loads);
  const RunResult w = best(counts);
  const RunResult r = best(reads);
  const RunResult a = best(alone);
  long peak = 0;
  for (const RunResult& r : loads) peak = std::max(peak, r.maxRssKiB);
  const double ratio = l.seconds / w.seconds;
  std::printf("logs: %zu files, %.1f MiB\n", wc.size() - 2, static_cast<double>(bytes) / 1048576.0);
  std::printf("period loading (start, load, end): %.3f s   wc -l: %.3f s   ratio %.2f (bar 3.00)\n",
              l.seconds, w.seconds, ratio);
  std::printf("the same with one log read at a time: %.3f s (%.2f x wc -l)\n", a.seconds,
              a.seconds / w.seconds);
  std::printf("the DOS line reader alone, one log at a time: %.3f s (%.2f x wc -l)\n", r.seconds,
              r.seconds / w.seconds);
  std::printf("peak resident memory of the loading: %.1f MiB (bar 16.0)\n",
              static_cast<double>(peak) / 1024.0);
  std::printf("%s\n", ratio <= 3.0 && peak < 16 * 1024 ? "within both bars" : "outside a bar");
  return 0;
}
