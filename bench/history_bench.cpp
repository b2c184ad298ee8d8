// mibo-history-bench: periods side by side on a large corpus, measured in the same run and
// side by side with `wc -l` reading the same logs.
//
//   mibo-history-bench [--dir=DIR] [--calls=N] [--periods=N] [--runs=N] [--mibo=PATH]
//
// On the corpus DIR/calls-N (ten years, written with mibo-gen when missing; by default
// 1,000,000 calls) it times, run after run in turn: `wc -l` over the logs, the CSV of the
// last N periods (`mibo --report=csv --period=-(N-1)..0`, by default 120: ten years) and a
// single period's report (`mibo --report=csv`), each as its own process: wall time, CPU time
// (user + system), peak resident memory and the bytes it read (rchar), so that whether each
// log is read about once, not once per period, shows against the logs' size; then the
// periods' wall time, CPU time and peak memory against the single period's. Figures are
// medians, ratios the median of the ratios run by run.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "bench_process.h"

namespace {

namespace fs = std::filesystem;
using bench::median;
using bench::runProcess;
using bench::RunResult;

template <class F>
double medianOf(const std::vector<RunResult>& runs, F f) {
  std::vector<double> values;
  for (const RunResult& r : runs) values.push_back(f(r));
  return median(values);
}

struct Options {
  std::string dir = "mibo-bench-corpus";
  long calls = 1000000;
  int periods = 120;
  int runs = 9;
  std::string mibo = MIBO_BINARY;
  std::string today = "2026-12-20";
};

bool parse(int argc, char** argv, Options& o) {
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    const auto value = [&](const char* key) -> const char* {
      const std::size_t n = std::strlen(key);
      return arg.compare(0, n, key) == 0 ? arg.c_str() + n : nullptr;
    };
    if (const char* v = value("--dir=")) {
      o.dir = v;
    } else if (const char* v = value("--calls=")) {
      o.calls = std::atol(v);
    } else if (const char* v = value("--periods=")) {
      o.periods = std::atoi(v);
    } else if (const char* v = value("--runs=")) {
      o.runs = std::atoi(v);
    } else if (const char* v = value("--mibo=")) {
      o.mibo = v;
    } else {
      return false;
    }
  }
  return o.calls > 0 && o.periods >= 1 && o.periods <= 32768 && o.runs >= 1;
}

}  // namespace

int main(int argc, char** argv) {
  Options o;
  if (!parse(argc, argv, o)) {
    std::fprintf(stderr,
                 "usage: mibo-history-bench [--dir=DIR] [--calls=N] [--periods=N] [--runs=N] "
                 "[--mibo=PATH]\n");
    return 2;
  }
  const std::string dir = (fs::absolute(o.dir) / ("calls-" + std::to_string(o.calls))).string();
  if (!fs::exists(fs::path(dir) / "mibo.cfg")) {
    std::printf("writing the corpus into %s ...\n", dir.c_str());
    std::fflush(stdout);
    if (runProcess({MIBO_GEN_BINARY, "--years=10", "--calls=" + std::to_string(o.calls),
                    "--today=" + o.today, "--out=" + dir})
            .status != 0) {
      std::fprintf(stderr, "mibo-gen failed\n");
      return 1;
    }
  }
  const auto [wc, bytes] = bench::wcOverLogs(dir);
  const std::vector<std::string> history = {o.mibo, "--today=" + o.today, "--report=csv",
                                            "--period=-" + std::to_string(o.periods - 1) + "..0"};
  const std::vector<std::string> single = {o.mibo, "--today=" + o.today, "--report=csv"};
  std::printf("%ld calls: %zu logs, %.1f MiB, in %s; %d periods\n", o.calls, wc.size() - 2,
              static_cast<double>(bytes) / 1048576.0, dir.c_str(), o.periods);
  // Every command once before timing, so that all find the files in the cache.
  const std::vector<std::string>* commands[] = {&wc, &history, &single};
  for (const std::vector<std::string>* command : commands) {
    if (runProcess(*command, -1, dir).status != 0) {
      std::fprintf(stderr, "%s failed\n", (*command)[0].c_str());
      return 1;
    }
  }
  std::vector<RunResult> counts, many, one;
  std::vector<double> ratioMany, ratioOne, cpuMany, wallToOne, cpuToOne;
  for (int i = 0; i < o.runs; ++i) {
    counts.push_back(runProcess(wc, -1, dir));
    many.push_back(runProcess(history, -1, dir));
    one.push_back(runProcess(single, -1, dir));
    ratioMany.push_back(many.back().seconds / counts.back().seconds);
    ratioOne.push_back(one.back().seconds / counts.back().seconds);
    cpuMany.push_back(many.back().cpuSeconds / counts.back().cpuSeconds);
    wallToOne.push_back(many.back().seconds / one.back().seconds);
    cpuToOne.push_back(many.back().cpuSeconds / one.back().cpuSeconds);
  }
  const auto line = [&](const char* what, const std::vector<RunResult>& runs, double ratio) {
    std::printf("  %-30s %8.1f ms wall %8.1f ms CPU %8ld KiB peak %8.1f MiB read", what,
                medianOf(runs, [](const RunResult& r) { return r.seconds; }) * 1e3,
                medianOf(runs, [](const RunResult& r) { return r.cpuSeconds; }) * 1e3,
                static_cast<long>(medianOf(
                    runs, [](const RunResult& r) { return static_cast<double>(r.maxRssKiB); })),
                medianOf(runs, [](const RunResult& r) {
                  return static_cast<double>(r.readBytes);
                }) / 1048576.0);
    if (ratio > 0) std::printf("  %5.2fx wc -l", ratio);
    std::printf("\n");
  };
  line("wc -l", counts, 0);
  line("the periods' CSV", many, median(ratioMany));
  line("one period's CSV", one, median(ratioOne));
  const double extra =
      medianOf(many, [](const RunResult& r) { return static_cast<double>(r.maxRssKiB); }) -
      medianOf(one, [](const RunResult& r) { return static_cast<double>(r.maxRssKiB); });
  std::printf(
      "  the periods' CSV: %.2fx the CPU of wc -l; against one period's: %.2fx its wall "
      "time, %.2fx its CPU time and %.0f KiB more peak memory; it reads %.2f times the "
      "logs\n",
      median(cpuMany), median(wallToOne), median(cpuToOne), extra,
      medianOf(many, [](const RunResult& r) { return static_cast<double>(r.readBytes); }) /
          static_cast<double>(bytes));
  return 0;
}
