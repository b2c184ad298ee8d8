// Tasks side by side on threads that end with the call.
#include "platform/side_by_side.h"

#include <pthread.h>
#include <sched.h>
#include <signal.h>

#include <algorithm>
#include <atomic>
#include <system_error>
#include <thread>
#include <vector>

namespace mibo {

int usableProcessors() {
  cpu_set_t set;
  CPU_ZERO(&set);
  if (sched_getaffinity(0, sizeof set, &set) != 0) return 1;
  return std::max(1, CPU_COUNT(&set));
}

void runSideBySide(std::size_t count, int threads,
                   const std::function<void(std::size_t, int)>& task) {
  std::atomic<std::size_t> next{0};
  const auto work = [&](int worker) {
    for (std::size_t i; (i = next++) < count;) task(i, worker);
  };
  const std::size_t helpers =
      std::min(count, static_cast<std::size_t>(std::max(threads, 1))) - (count > 0 ? 1 : 0);
  std::vector<std::thread> running;
  if (helpers > 0) {
    // Signals stay with the program's own thread.
    sigset_t all;
    sigset_t before;
    sigfillset(&all);
    pthread_sigmask(SIG_SETMASK, &all, &before);
    running.reserve(helpers);
    for (std::size_t i = 0; i < helpers; ++i) {
      try {
        running.emplace_back(work, static_cast<int>(i + 1));
      } catch (const std::system_error&) {
        break;  // fewer helpers, or none: this thread does the rest
      }
    }
    pthread_sigmask(SIG_SETMASK, &before, nullptr);
  }
  work(0);
  for (std::thread& thread : running) thread.join();
}

}  // namespace mibo
