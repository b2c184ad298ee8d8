// Files read by position: what their identity holds, when they count as settled, ranges
// of them for the line reader, and the tasks run side by side.
#include "platform/random_access_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <set>
#include <thread>

#include "platform/side_by_side.h"
#include "support/test_support.h"

namespace mibo::test {
namespace {

TEST(RandomAccessFile, IdentityIsWhatStatSaysAndAFreshFileIsNotSettled) {
  TempDir dir;
  const std::string path = dir.write("log", "0123456789\r\nabc\r\n");
  const auto file = openRandomAccessFile(path);
  ASSERT_NE(file, nullptr);
  struct stat st {};
  ASSERT_EQ(stat(path.c_str(), &st), 0);
  const FileIdentity& id = file->identity();
  EXPECT_EQ(id.device, static_cast<std::uint64_t>(st.st_dev));
  EXPECT_EQ(id.inode, static_cast<std::uint64_t>(st.st_ino));
  // Ten digits, CR LF, three letters and CR LF make 10 + 2 + 3 + 2 = 17 bytes; the line ends are
  // counted as stored.
  EXPECT_EQ(id.size, 17U);
  // The LL suffix makes the product 64 bits wide. Seconds since 1970 times 1000000000 would not
  // fit in 32 bits.
  EXPECT_EQ(id.modifiedNs, st.st_mtim.tv_sec * 1000000000LL + st.st_mtim.tv_nsec);
  EXPECT_EQ(id.changedNs, st.st_ctim.tv_sec * 1000000000LL + st.st_ctim.tv_nsec);
  // Written a moment ago: another write within the same tick might leave the times.
  EXPECT_FALSE(file->settled());

  char buffer[8] = {};
  // Offset 12 is the 'a' after the digits and the first CR LF. Just 17 - 12 = 5 bytes remain, so a
  // buffer of 8 gets a short read, which is no error.
  EXPECT_EQ(file->readAt(12, buffer, sizeof buffer), 5);
  EXPECT_EQ(std::string(buffer, 5), "abc\r\n");
  EXPECT_EQ(file->readAt(17, buffer, sizeof buffer), 0);
  // The largest offset would become -1 if converted to a signed 64-bit type. It has to be treated
  // as past the end and give 0, like offset 17.
  EXPECT_EQ(file->readAt(~std::uint64_t{0}, buffer, sizeof buffer), 0);
}

TEST(RandomAccessFile, OnlyARegularFileOpens) {
  TempDir dir;
  EXPECT_EQ(openRandomAccessFile(""), nullptr);
  EXPECT_EQ(openRandomAccessFile((dir.path() / "missing").string()), nullptr);
  EXPECT_EQ(openRandomAccessFile(dir.path().string()), nullptr);
  const std::string fifo = (dir.path() / "fifo").string();
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  // A blocking open for reading would wait here for a writer, so a mistake would hang the test and
  // not just fail it.
  EXPECT_EQ(openRandomAccessFile(fifo), nullptr);
  EXPECT_EQ(openRandomAccessFile("/dev/zero"), nullptr);
}

TEST(RandomAccessFile, ARangeIsReadLikeAFileOfItsOwn) {
  TempDir dir;
  const auto file = openRandomAccessFile(dir.write("log", "one\r\ntwo\r\nthree\r\n"));
  ASSERT_NE(file, nullptr);
  // The end offset is exclusive. The lines start at 0, 5 and 10, so 5 to 10 is exactly "two" with
  // its CR LF. The reader gives each line a single line feed, even a line that the range cuts
  // short, as 5 to 7 shows.
  const auto lines = [&](std::uint64_t begin, std::uint64_t end) {
    DosLineReader reader(std::make_unique<RangeSource>(*file, begin, end));
    std::string all;
    LineBuffer line;
    while (reader.next(line)) all += line.view();
    return all;
  };
  EXPECT_EQ(lines(0, RangeSource::kToTheEnd), "one\ntwo\nthree\n");
  EXPECT_EQ(lines(5, 10), "two\n");
  EXPECT_EQ(lines(10, RangeSource::kToTheEnd), "three\n");
  EXPECT_EQ(lines(5, 7), "tw\n");  // cut inside a line, it ends there
}

TEST(SideBySide, EveryTaskRunsOnceOnTheThreadsAskedFor) {
  EXPECT_GE(usableProcessors(), 1);
  for (const int threads : {1, 2, 5}) {
    // The counts include no tasks at all and fewer tasks than threads, where some workers have
    // nothing to do.
    for (const std::size_t count : {0U, 1U, 3U, 40U}) {
      std::vector<std::atomic<int>> runs(count);
      std::mutex mutex;
      std::set<int> workers;
      runSideBySide(count, threads, [&](std::size_t i, int worker) {
        // Each counter is atomic because tasks may run at the same time; the set of workers is
        // not, so it needs the mutex.
        ++runs[i];
        std::lock_guard<std::mutex> lock(mutex);
        workers.insert(worker);
      });
      // No lock is needed from here on: runSideBySide must not return before its tasks have
      // finished. A count of 1 rules out both skipped and repeated tasks.
      for (const auto& r : runs) EXPECT_EQ(r.load(), 1);
      // The worker number must lie from 0 to threads - 1, so a task can use it as an index into
      // per-thread storage. It is not required that each worker gets a task.
      for (const int w : workers) {
        EXPECT_GE(w, 0);
        EXPECT_LT(w, threads);
      }
      if (threads == 1 && count > 0) {
        EXPECT_EQ(workers, std::set<int>{0});
      }
    }
  }
}

// Each task followed on the calling thread in order, once it has finished, while others
// may still run; the tasks finish in a scrambled order, the later ones first.
TEST(SideBySide, TasksAreFollowedInOrderEachOnceFinished) {
  const auto caller = std::this_thread::get_id();
  for (const int threads : {1, 3, 8}) {
    for (const std::size_t count : {0U, 1U, 2U, 30U}) {
      SCOPED_TRACE(testing::Message() << threads << " threads, " << count << " tasks");
      std::vector<std::atomic<bool>> finished(count);
      std::vector<std::size_t> followed;
      bool onCaller = true;
      runSideBySideInOrder(
          count, threads,
          [&](std::size_t i, int) {
            // Task 0 sleeps 600 microseconds and tasks 1 and 2 sleep 50, so with several threads
            // the later ones tend to finish first and must be held back until task 0 has been
            // followed.
            std::this_thread::sleep_for(std::chrono::microseconds(i % 3 == 0 ? 600 : 50));
            finished[i] = true;
          },
          [&](std::size_t i) {
            EXPECT_TRUE(finished[i].load());
            onCaller = onCaller && std::this_thread::get_id() == caller;
            // The vector has no lock, which holds good because this callback runs on the calling
            // thread, as onCaller checks.
            followed.push_back(i);
          });
      std::vector<std::size_t> order(count);
      for (std::size_t i = 0; i < count; ++i) order[i] = i;
      // Comparing the whole list finds tasks followed out of order, twice or not at all.
      EXPECT_EQ(followed, order);
      EXPECT_TRUE(onCaller);
    }
  }
}

}  // namespace
}  // namespace mibo::test
