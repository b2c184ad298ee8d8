// mibo-bench: how long mibo takes on large corpora of logs, measured in the same run and
// side by side with `wc -l` reading the same logs, and how much memory it needs.
//
//   mibo-bench [--dir=DIR] [--calls=N[,N...]] [--gen=ARGS] [--runs=N] [--mibo=PATH]
//              [--today=YYYY-MM-DD]
//
// For each corpus (by default 1,000,000 and 10,000,000 calls over ten years, written with
// mibo-gen into DIR/calls-N when missing; --gen passes mibo-gen the options of another
// shape, such as "--programs=2 --names=50 --hourly", and names the directory after them)
// it times, run after run in turn:
//  - `wc -l` over the logs;
//  - the whole process as a user starts it, headless: `mibo --today=... --keys=SPC Q
//    --screen=/dev/null` (SPC answers "Hit Any Key to Next" of the net list), from fork
//    to exit: wall time, CPU time (user + system) and peak resident memory;
//  - one period change: the same run with `ROLLDOWN SPC` added, less the run without it,
//    pair by pair (each ROLLDOWN goes to a period not shown before); and the mean of
//    several such changes in one run;
//  - the same single change timed inside a process of its own that runs the program's
//    own start-up and key loop headless, from the moment ROLLDOWN is handed to it to the
//    moment it asks for the key after SPC, free of the start-up's spread;
//  - the period loading alone in a process of its own (as before: the configuration, the
//    nets, today, the periods and one loading), on as many threads as it takes and one log
//    at a time, and the DOS line reader alone.
// Figures are medians over the runs, ratios the median of the ratios pair by pair, so that
// they hold when the machine's speed drifts. The processors the process may use are
// printed: run it under `taskset -c 0` to see the figures on one.
#include <fcntl.h>
#include <sched.h>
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
#include <thread>
#include <vector>

#include "app/app.h"
#include "bench_process.h"
#include "charges/charges.h"
#include "config/config.h"
#include "platform/keys.h"
#include "state/context.h"

namespace {

namespace fs = std::filesystem;
using bench::median;
using bench::runProcess;
using bench::RunResult;
using bench::seconds;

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

// The child's work: start-up reading and one period loading, then a line of figures.
int loadOnce(const std::string& dir, mibo::CivilDate today, int readers) {
  std::error_code ec;
  fs::current_path(dir, ec);
  if (ec) return 1;
  FixedClock clock(today);
  auto ctx = std::make_unique<mibo::Context>();
  ctx->clock = &clock;
  ctx->logReaders = readers;
  if (!mibo::readMainConfig(*ctx).found) return 1;
  mibo::readNetDefinitions(*ctx);
  mibo::readToday(*ctx);
  mibo::computeNetPeriods(*ctx, 0);
  mibo::loadPeriod(*ctx);
  const mibo::Totals& t = ctx->totals;
  std::printf(
      "programs %d, nets %d, grand total %d yen, period %d yen, before %d yen, "
      "destinations %d, first net %d yen\n",
      ctx->config.softwareCount, ctx->config.netCount, t.logGrandTotal, t.periodTelCharge[0],
      t.periodTelCharge[1], static_cast<int>(mibo::callNameCount(t.callNames)), t.netFee[0][0]);
  return 0;
}

// Keys for one period change after the start view, noting when each is asked for.
class TimedKeys : public mibo::KeySource {
 public:
  mibo::KeyCode readKey() override {
    asked_.push_back(now());
    if (next_ >= keys_.size()) throw mibo::InputEnded{};
    return keys_[next_++];
  }
  // From handing out ROLLDOWN to being asked for the key after the SPC that follows it.
  std::pair<double, double> change() const {
    if (asked_.size() < 4) return {-1, -1};
    return {asked_[3].first - asked_[1].first, asked_[3].second - asked_[1].second};
  }

 private:
  // Wall seconds, and the process's processor seconds (every thread's).
  static std::pair<double, double> now() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return {
        std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count(),
        seconds(usage.ru_utime) + seconds(usage.ru_stime)};
  }
  const std::vector<mibo::KeyCode> keys_ = {mibo::key::Space, mibo::key::RollDown,
                                            mibo::key::Space};
  std::size_t next_ = 0;
  std::vector<std::pair<double, double>> asked_;
};

// The child's third work: the program run headless in this process, timing one change.
int changeOnce(const std::string& dir, mibo::CivilDate today) {
  std::error_code ec;
  fs::current_path(dir, ec);
  if (ec) return 1;
  FixedClock clock(today);
  TimedKeys keys;
  auto ctx = std::make_unique<mibo::Context>();
  ctx->clock = &clock;
  ctx->keys = &keys;
  mibo::runProgram(*ctx, {"mibo"});
  const auto [wallSeconds, cpuSeconds] = keys.change();
  if (wallSeconds < 0) return 1;
  std::printf("%.9f %.9f\n", wallSeconds, cpuSeconds);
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

// Runs the timed period change in a child and reads its two figures; -1 when it failed.
std::pair<double, double> timedChange(const std::vector<std::string>& argv) {
  char name[] = "/tmp/mibo-bench-XXXXXX";
  const int fd = mkstemp(name);
  if (fd < 0) return {-1, -1};
  unlink(name);
  std::pair<double, double> figures{-1, -1};
  if (runProcess(argv, fd).status == 0) {
    char text[128] = {};
    if (pread(fd, text, sizeof text - 1, 0) > 0 &&
        std::sscanf(text, "%lf %lf", &figures.first, &figures.second) != 2) {
      figures = {-1, -1};
    }
  }
  close(fd);
  return figures;
}

// Parses YYYY-MM-DD.
bool parseDate(const char* text, mibo::CivilDate& out) {
  return std::sscanf(text, "%4d-%2d-%2d", &out.year, &out.month, &out.day) == 3;
}

// One figure of every run.
template <class Figure>
std::vector<double> each(const std::vector<RunResult>& runs, Figure figure) {
  std::vector<double> values;
  for (const RunResult& r : runs) values.push_back(figure(r));
  return values;
}

double wall(const RunResult& r) {
  return r.seconds;
}
double cpu(const RunResult& r) {
  return r.cpuSeconds;
}
double mib(const RunResult& r) {
  return static_cast<double>(r.maxRssKiB) / 1024.0;
}

// Median of a/b pair by pair.
std::vector<double> ratios(const std::vector<double>& a, const std::vector<double>& b) {
  std::vector<double> out;
  for (std::size_t i = 0; i < a.size() && i < b.size(); ++i) out.push_back(a[i] / b[i]);
  return out;
}

// (a - b) / n pair by pair.
std::vector<double> differences(const std::vector<double>& a, const std::vector<double>& b, int n) {
  std::vector<double> out;
  for (std::size_t i = 0; i < a.size() && i < b.size(); ++i) out.push_back((a[i] - b[i]) / n);
  return out;
}

// The processors this process may run on.
int usableProcessors() {
  cpu_set_t set;
  CPU_ZERO(&set);
  if (sched_getaffinity(0, sizeof set, &set) != 0) return 0;
  return CPU_COUNT(&set);
}

// The key script of a run with `changes` ROLLDOWNs, each answered as the net list asks.
std::string keyScript(int changes) {
  std::string keys = "--keys=SPC";
  for (int i = 0; i < changes; ++i) keys += " ROLLDOWN SPC";
  return keys + " Q";
}

struct Options {
  std::string dir = "mibo-bench-corpus";
  std::vector<long> calls = {1000000, 10000000};
  std::vector<std::string> gen;  // further mibo-gen options
  int runs = 7;
  int changes = 5;
  std::string mibo = MIBO_BINARY;
  std::string today = "2026-12-20";
};

// Measures one corpus and prints its figures; false when something failed.
bool benchCorpus(const Options& o, long calls, const std::string& self) {
  std::string name = "calls-" + std::to_string(calls);
  for (const std::string& option : o.gen) {
    for (const char c : option) {
      const bool plain = (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
      if (plain || name.back() != '-') name += plain ? c : '-';
    }
  }
  const std::string dir = (fs::absolute(o.dir) / name).string();
  if (!fs::exists(fs::path(dir) / "mibo.cfg")) {
    std::printf("writing the corpus into %s ...\n", dir.c_str());
    std::fflush(stdout);
    std::vector<std::string> genArgs = {MIBO_GEN_BINARY, "--years=10",
                                        "--calls=" + std::to_string(calls), "--today=" + o.today,
                                        "--out=" + dir};
    genArgs.insert(genArgs.end(), o.gen.begin(), o.gen.end());
    const RunResult gen = runProcess(genArgs, STDOUT_FILENO);
    if (gen.status != 0) {
      std::fprintf(stderr, "mibo-gen failed\n");
      return false;
    }
  }
  const auto [wc, bytes] = bench::wcOverLogs(dir);
  const std::vector<std::string> load = {self, "--child", "--dir=" + dir, "--today=" + o.today};
  std::vector<std::string> loadAlone = load;
  loadAlone.push_back("--readers=1");
  const std::vector<std::string> readLines = {self, "--child-read", "--dir=" + dir};
  const std::vector<std::string> change = {self, "--child-change", "--dir=" + dir,
                                           "--today=" + o.today};
  const auto user = [&](int changes) {
    return std::vector<std::string>{o.mibo, "--today=" + o.today, keyScript(changes),
                                    "--screen=/dev/null"};
  };
  const std::vector<std::string> version = {o.mibo, "--version"};

  std::printf("\n%ld calls: %zu logs, %.1f MiB, in %s\n", calls, wc.size() - 2,
              static_cast<double>(bytes) / 1048576.0, dir.c_str());
  std::fflush(stdout);
  // Every command once before timing, so all find the files in the cache.
  runProcess(wc);
  const RunResult figures = runProcess(load, STDOUT_FILENO);
  if (figures.status != 0) {
    std::fprintf(stderr, "the period loading failed\n");
    return false;
  }
  for (int changes : {0, 1, o.changes}) {
    if (runProcess(user(changes), -1, dir).status != 0) {
      std::fprintf(stderr, "%s failed\n", o.mibo.c_str());
      return false;
    }
  }
  std::vector<RunResult> counts, whole, one, several, starts, loads, alone, reads;
  std::vector<double> changeWall, changeCpu;
  for (int i = 0; i < o.runs; ++i) {
    counts.push_back(runProcess(wc));
    whole.push_back(runProcess(user(0), -1, dir));
    one.push_back(runProcess(user(1), -1, dir));
    several.push_back(runProcess(user(o.changes), -1, dir));
    starts.push_back(runProcess(version));
    loads.push_back(runProcess(load));
    alone.push_back(runProcess(loadAlone));
    reads.push_back(runProcess(readLines));
    const auto [changeSeconds, changeCpuSeconds] = timedChange(change);
    if (changeSeconds < 0) {
      std::fprintf(stderr, "the timed period change failed\n");
      return false;
    }
    changeWall.push_back(changeSeconds);
    changeCpu.push_back(changeCpuSeconds);
  }
  const std::vector<double> wcWall = each(counts, wall);
  const std::vector<double> wcCpu = each(counts, cpu);
  std::printf("  %-44s %8s %8s %8s %8s %8s\n", "", "wall s", "x wc", "cpu s", "x wc", "peak MiB");
  const auto row = [&](const char* what, const std::vector<double>& w, const std::vector<double>& c,
                       double peak) {
    std::printf("  %-44s %8.4f %8.2f %8.4f %8.2f", what, median(w), median(ratios(w, wcWall)),
                median(c), median(ratios(c, wcCpu)));
    if (peak > 0) std::printf(" %8.2f", peak);
    std::printf("\n");
  };
  const auto peakOf = [](const std::vector<RunResult>& runs) {
    const std::vector<double> m = each(runs, mib);
    return *std::max_element(m.begin(), m.end());
  };
  row("wc -l", wcWall, wcCpu, peakOf(counts));
  row("mibo, whole process (SPC Q)", each(whole, wall), each(whole, cpu), peakOf(whole));
  row("one period change (ROLLDOWN SPC), difference",
      differences(each(one, wall), each(whole, wall), 1),
      differences(each(one, cpu), each(whole, cpu), 1), 0);
  char label[64];
  std::snprintf(label, sizeof label, "  mean of %d changes in one run", o.changes);
  row(label, differences(each(several, wall), each(whole, wall), o.changes),
      differences(each(several, cpu), each(whole, cpu), o.changes), 0);
  row("  timed inside one run", changeWall, changeCpu, 0);
  std::snprintf(label, sizeof label, "  peak of the run with %d changes", o.changes);
  std::printf("  %-44s %44.2f\n", label, peakOf(several));
  row("mibo --version (start-up and exit)", each(starts, wall), each(starts, cpu), peakOf(starts));
  row("period loading alone, in process", each(loads, wall), each(loads, cpu), peakOf(loads));
  row("  one log at a time", each(alone, wall), each(alone, cpu), peakOf(alone));
  row("DOS line reader alone, one log at a time", each(reads, wall), each(reads, cpu),
      peakOf(reads));
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  Options o;
  mibo::CivilDate today{2026, 12, 20};
  bool child = false;
  bool readChild = false;
  bool changeChild = false;
  int readers = 0;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg.rfind("--dir=", 0) == 0) {
      o.dir = arg.substr(6);
    } else if (arg.rfind("--today=", 0) == 0) {
      if (!parseDate(arg.c_str() + 8, today)) return 2;
      o.today = arg.substr(8);
    } else if (arg.rfind("--runs=", 0) == 0) {
      o.runs = std::max(1, std::atoi(arg.c_str() + 7));
    } else if (arg.rfind("--changes=", 0) == 0) {
      o.changes = std::max(1, std::atoi(arg.c_str() + 10));
    } else if (arg.rfind("--calls=", 0) == 0) {
      o.calls.clear();
      std::string list = arg.substr(8);
      for (std::size_t at = 0; at <= list.size();) {
        const std::size_t comma = std::min(list.find(',', at), list.size());
        const long n = std::atol(list.substr(at, comma - at).c_str());
        if (n <= 0) return 2;
        o.calls.push_back(n);
        at = comma + 1;
      }
    } else if (arg.rfind("--gen=", 0) == 0) {
      std::string list = arg.substr(6);
      for (std::size_t at = 0; at < list.size();) {
        const std::size_t blank = std::min(list.find(' ', at), list.size());
        if (blank > at) o.gen.push_back(list.substr(at, blank - at));
        at = blank + 1;
      }
    } else if (arg.rfind("--mibo=", 0) == 0) {
      o.mibo = fs::absolute(arg.substr(7)).string();
    } else if (arg == "--child") {
      child = true;
    } else if (arg.rfind("--readers=", 0) == 0) {
      readers = std::max(0, std::atoi(arg.c_str() + 10));
    } else if (arg == "--child-read") {
      readChild = true;
    } else if (arg == "--child-change") {
      changeChild = true;
    } else {
      std::fprintf(stderr,
                   "usage: mibo-bench [--dir=DIR] [--calls=N[,N...]] [--gen=ARGS] [--runs=N]\n"
                   "                  [--changes=N] [--mibo=PATH] [--today=YYYY-MM-DD]\n");
      return 2;
    }
  }
  if (child) return loadOnce(o.dir, today, readers);
  if (readChild) return readOnly(o.dir);
  if (changeChild) return changeOnce(o.dir, today);

  const std::string self = fs::canonical("/proc/self/exe").string();
  std::printf("mibo-bench: %s; %d processors usable of %u; %d runs each, medians\n", o.mibo.c_str(),
              usableProcessors(), std::thread::hardware_concurrency(), o.runs);
  for (long calls : o.calls) {
    if (!benchCorpus(o, calls, self)) return 1;
  }
  return 0;
}
