// Tasks side by side on threads that end with the call.
#include "platform/side_by_side.h"

#include <pthread.h>
#include <sched.h>
#include <signal.h>

#include <algorithm>
#include <atomic>
#include <memory>
#include <system_error>
#include <thread>
#include <vector>

namespace mibo {

namespace {

// Starts up to `helpers` threads running work(1), work(2), ...; fewer, or none, when no
// more can be started. Signals stay with the program's own thread.
template <class Work>
std::vector<std::thread> startHelpers(std::size_t helpers, const Work& work) {
  std::vector<std::thread> running;
  if (helpers == 0) return running;
  sigset_t all;
  sigset_t before;
  sigfillset(&all);
  pthread_sigmask(SIG_SETMASK, &all, &before);
  running.reserve(helpers);
  for (std::size_t i = 0; i < helpers; ++i) {
    try {
      running.emplace_back(work, static_cast<int>(i + 1));
    } catch (const std::system_error&) {
      break;
    }
  }
  pthread_sigmask(SIG_SETMASK, &before, nullptr);
  return running;
}

// The helpers for `count` tasks on up to `threads` threads counting the caller's own.
std::size_t helpersFor(std::size_t count, int threads) {
  return std::min(count, static_cast<std::size_t>(std::max(threads, 1))) - (count > 0 ? 1 : 0);
}

}  // namespace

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
  std::vector<std::thread> running = startHelpers(helpersFor(count, threads), work);
  work(0);
  for (std::thread& thread : running) thread.join();
}

void runSideBySideInOrder(std::size_t count, int threads,
                          const std::function<void(std::size_t, int)>& task,
                          const std::function<void(std::size_t)>& follow, std::size_t ahead) {
  std::atomic<std::size_t> next{0};
  std::atomic<std::size_t> followed{0};  // follow() is done for the tasks before it
  const auto done = std::make_unique<std::atomic<bool>[]>(count);
  const auto run = [&](std::size_t i, int worker) {
    task(i, worker);
    done[i].store(true, std::memory_order_release);
    done[i].notify_one();
  };
  // A helper's next task, once it lies within `ahead` of the one to follow.
  const auto work = [&](int worker) {
    for (std::size_t i; (i = next++) < count;) {
      if (ahead > 0) {
        for (std::size_t f; i >= (f = followed.load(std::memory_order_acquire)) + ahead;) {
          followed.wait(f, std::memory_order_acquire);
        }
      }
      run(i, worker);
    }
  };
  std::vector<std::thread> running = startHelpers(helpersFor(count, threads), work);
  for (std::size_t i = 0; i < count;) {
    if (done[i].load(std::memory_order_acquire)) {
      follow(i++);
      followed.store(i, std::memory_order_release);
      followed.notify_all();
    } else if (std::size_t j = next.load(std::memory_order_relaxed);
               j < count && (ahead == 0 || j < i + ahead) &&
               next.compare_exchange_strong(j, j + 1)) {
      run(j, 0);
    } else {
      done[i].wait(false, std::memory_order_acquire);
    }
  }
  for (std::thread& thread : running) thread.join();
}

}  // namespace mibo
