// Running a number of independent tasks on the processors this process may use, all
// finished before the call returns.
#pragma once

#include <cstddef>
#include <functional>

namespace mibo {

// The processors this process may run on (at least 1).
int usableProcessors();

// Runs task(0, w) ... task(count - 1, w), on up to `threads` threads counting the
// caller's own; w (0 to threads - 1) names the thread, so each can keep its own buffers.
// Every helper has ended when it returns. Helpers take no signals. When no helper can be
// started the caller runs every task itself.
void runSideBySide(std::size_t count, int threads,
                   const std::function<void(std::size_t, int)>& task);

// The same, and on the calling thread follow(0) ... follow(count - 1) in turn, each as
// soon as its task has finished, while later tasks may still be running; the calling
// thread runs tasks itself whenever the next one to follow is not yet done. With `ahead`
// above 0, no task starts `ahead` or more places past the one to follow next, so that
// what the finished tasks wait to hand over stays bounded.
void runSideBySideInOrder(std::size_t count, int threads,
                          const std::function<void(std::size_t, int)>& task,
                          const std::function<void(std::size_t)>& follow, std::size_t ahead = 0);

}  // namespace mibo
