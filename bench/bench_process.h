// What both benchmarks share: a command run as a process of its own, its figures taken
// as the kernel reports them, and the median of a set of figures.
#pragma once

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace bench {

// A time of getrusage in seconds.
inline double seconds(const timeval& t) {
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6;
}

// One child process: its wall time, CPU time, peak resident memory and the bytes it read.
struct RunResult {
  double seconds = 0;
  double cpuSeconds = 0;
  long maxRssKiB = 0;
  long long readBytes = 0;  // rchar: what the process read through read calls
  int status = -1;
};

// The bytes a process that has ended, but is not reaped yet, read.
inline long long readChars(pid_t pid) {
  std::ifstream io("/proc/" + std::to_string(pid) + "/io");
  std::string key;
  long long value = 0;
  while (io >> key >> value) {
    if (key == "rchar:") return value;
  }
  return -1;
}

// Runs a program in a directory (empty: this one) with its output sent to a file
// descriptor (or /dev/null), and waits for it; its figures are taken before it is reaped.
// fork, not vfork or posix_spawn: the peak memory the kernel reports for the child
// includes what it held before exec, and a forked child holds only the few pages of this
// small process it has written to.
inline RunResult runProcess(const std::vector<std::string>& argv, int outFd = -1,
                            const std::string& dir = {}) {
  std::vector<char*> args;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  const auto start = std::chrono::steady_clock::now();
  const pid_t pid = fork();
  if (pid == 0) {
    if (!dir.empty() && chdir(dir.c_str()) != 0) _exit(126);
    if (outFd < 0) outFd = open("/dev/null", O_WRONLY);
    dup2(outFd, STDOUT_FILENO);
    execvp(args[0], args.data());
    _exit(127);
  }
  RunResult result;
  if (pid < 0) return result;
  siginfo_t info{};
  waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOWAIT);
  result.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  result.readBytes = readChars(pid);
  int status = 0;
  rusage usage{};
  wait4(pid, &status, 0, &usage);
  result.cpuSeconds = seconds(usage.ru_utime) + seconds(usage.ru_stime);
  result.maxRssKiB = usage.ru_maxrss;
  result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return result;
}

// The yardstick: `wc -l` over a corpus's logs, in a fixed order, and their size.
struct Yardstick {
  std::vector<std::string> command;
  std::uintmax_t bytes = 0;
};
inline Yardstick wcOverLogs(const std::string& corpus) {
  Yardstick y{{"wc", "-l"}, 0};
  for (const auto& entry :
       std::filesystem::directory_iterator(std::filesystem::path(corpus) / "logs")) {
    y.command.push_back(entry.path().string());
    y.bytes += entry.file_size();
  }
  std::sort(y.command.begin() + 2, y.command.end());
  return y;
}

inline double median(std::vector<double> values) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  const std::size_t n = values.size();
  return n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

}  // namespace bench
