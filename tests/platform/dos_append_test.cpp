// The line appender: fix-ups at the end of the file, failures undone and reported.
#include "platform/dos_append.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "platform/text_file.h"
#include "support/lock_holder.h"
#include "support/test_support.h"

namespace mibo {
namespace {

using Lines = std::vector<std::string>;

// Every line a reader hands over.
Lines readAll(DosLineReader& reader) {
  // The loop stops once 101 lines are held, so a reader that keeps handing over lines ends in a
  // failed comparison and not in an endless test.
  Lines lines;
  // One buffer serves the whole loop. Each line is copied into a string of its own before the next
  // read fills the buffer again.
  LineBuffer buf;
  while (reader.next(buf) && lines.size() <= 100) lines.emplace_back(buf.view());
  return lines;
}

TEST(AppendDosLine, FixesUpTheEndOfTheFileSoTheLineStandsAlone) {
  struct Case {
    const char* what;
    std::string before;
    std::string after;
  };
  // The fix-up works on the tail of the file: a run of Ctrl-Z with CR or LF among it gives way to
  // the line, and a last line left open or ending in CR is closed with CR LF first. A bare LF
  // already ends its line and stays as it is, so "A\n" becomes "A\nX\r\n".
  const Case cases[] = {
      {"plain", "A\r\n", "A\r\nX\r\n"},
      {"empty file", "", "X\r\n"},
      {"trailing Ctrl-Z", "A\r\n\x1A", "A\r\nX\r\n"},
      {"Ctrl-Z, CR and LF after it", "A\r\n\x1A\x1A\r\n\x1A", "A\r\nX\r\n"},
      {"only Ctrl-Z", "\x1A", "X\r\n"},
      {"no final line end", "A", "A\r\nX\r\n"},
      {"no line end before Ctrl-Z", "A\x1A", "A\r\nX\r\n"},
      {"ends in CR", "A\r", "A\r\nX\r\n"},
      {"ends in bare LF", "A\n", "A\nX\r\n"},
  };
  for (const Case& c : cases) {
    test::TempDir dir;
    const std::string path = dir.write("mibo.dat", c.before);
    EXPECT_EQ(appendDosLine(path, "X"), AppendResult::Ok) << c.what;
    EXPECT_EQ(dir.read("mibo.dat"), c.after) << c.what;
    // Every reader sees the line on its own.
    auto reader = openDosTextFile(path);
    ASSERT_NE(reader, nullptr);
    const Lines lines = readAll(*reader);
    ASSERT_FALSE(lines.empty()) << c.what;
    // The reader hands over CR LF as a single LF, hence "X\n" here although the file holds
    // "X\r\n".
    EXPECT_EQ(lines.back(), "X\n") << c.what;
  }
}

TEST(AppendDosLine, CreatesAMissingFile) {
  test::TempDir dir;
  const std::string path = (dir.path() / "mibo.dat").string();
  // This line brings its own LF and the next has none, yet both end in exactly one CR LF. A final
  // LF counts as the line's end and not as a split.
  EXPECT_EQ(appendDosLine(path, "26/04    TM     120 NOON\n"), AppendResult::Ok);
  EXPECT_EQ(appendDosLine(path, "26/04    FM     -30 PC-VAN"), AppendResult::Ok);
  EXPECT_EQ(dir.read("mibo.dat"), "26/04    TM     120 NOON\r\n26/04    FM     -30 PC-VAN\r\n");
}

TEST(AppendDosLine, RefusesWhenACtrlZWouldHideTheLine) {
  test::TempDir dir;
  // The literal is in two pieces because a \x escape takes in every hex digit that follows:
  // written together, the B would become part of the escape and not a letter after Ctrl-Z.
  const std::string before =
      "A\r\n\x1A"
      "B\r\n";
  const std::string path = dir.write("mibo.dat", before);
  EXPECT_EQ(appendDosLine(path, "X"), AppendResult::HiddenByEof);
  EXPECT_EQ(dir.read("mibo.dat"), before);
}

TEST(AppendDosLine, RefusesALineThatWouldSplitOrHideOthers) {
  test::TempDir dir;
  const std::string path = dir.write("mibo.dat", "A\r\n");
  EXPECT_EQ(appendDosLine(path, "X\nY"), AppendResult::BadLine);
  EXPECT_EQ(appendDosLine(path, "X\x1AY"), AppendResult::BadLine);
  EXPECT_EQ(dir.read("mibo.dat"), "A\r\n");
}

TEST(AppendDosLine, UnwritablePlacesAreReported) {
  test::TempDir dir;
  dir.write("plain", "x");
  std::filesystem::create_directory(dir.path() / "adir");
  // In order: the parent is missing, the path is a directory, the parent is a regular file, and
  // the path is empty.
  const std::string places[] = {
      (dir.path() / "no-such-dir" / "mibo.dat").string(),
      (dir.path() / "adir").string(),
      (dir.path() / "plain" / "mibo.dat").string(),
      "",
  };
  for (const std::string& place : places) {
    EXPECT_EQ(appendDosLine(place, "X"), AppendResult::CannotOpen) << place;
  }
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "no-such-dir"));
  EXPECT_EQ(dir.read("plain"), "x");
}

TEST(AppendDosLine, DirectoryWithoutWritePermissionIsReported) {
  test::TempDir dir;
  namespace fs = std::filesystem;
  const fs::path locked = dir.path() / "locked";
  fs::create_directory(locked);
  const auto readAndEnter = fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                            fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec;
  // The temporary directory itself must let others in as well, or the child's changed user would
  // fail there and never reach the locked directory.
  fs::permissions(dir.path(), readAndEnter, fs::perm_options::add);
  fs::permissions(locked, readAndEnter);
  // In a child, and as an ordinary user when run by the superuser, whom no permission binds.
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // The group is changed first, since after setuid the process no longer has the right to change
    // it. Status 100 marks a failed set-up, so it shows up as a mismatch with the expected result.
    if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) ::_exit(100);
    ::_exit(static_cast<int>(appendDosLine((locked / "mibo.dat").string(), "X")));
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  // The child has its own memory, so the result travels back as its exit status.
  EXPECT_EQ(WEXITSTATUS(status), static_cast<int>(AppendResult::CannotOpen));
  EXPECT_FALSE(fs::exists(locked / "mibo.dat"));
}

TEST(AppendDosLine, ALineInADirectoryThatCannotBeSyncedIsWrittenAndSaysSo) {
  // A directory the user may enter but not read cannot be opened to be synced. An empty
  // adjustment file there, as one left by hand or by an append that created it, takes
  // the line, and the append says so: the line is in the file and stays there.
  test::TempDir dir;
  namespace fs = std::filesystem;
  const fs::path unreadable = dir.path() / "unreadable";
  fs::create_directory(unreadable);
  const fs::path file = unreadable / "mibo.dat";
  dir.write("unreadable/mibo.dat", "");
  // The file is opened to everyone because the child may run as a user who does not own it. What
  // is left to fail is the opening of the directory.
  fs::permissions(file, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                            fs::perms::group_write | fs::perms::others_read |
                            fs::perms::others_write);
  fs::permissions(dir.path(), fs::perms::others_exec | fs::perms::group_exec,
                  fs::perm_options::add);
  // Enter and write, but not read (0311).
  fs::permissions(unreadable, fs::perms::owner_write | fs::perms::owner_exec |
                                  fs::perms::group_exec | fs::perms::others_exec);
  // In a child, and as an ordinary user when run by the superuser, whom no permission binds.
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) ::_exit(100);
    // Proves the premise before the append runs: if the directory can be opened for reading after
    // all, status 101 fails the test instead of letting it pass for nothing.
    if (::open(unreadable.c_str(), O_RDONLY | O_DIRECTORY) >= 0) ::_exit(101);
    ::_exit(static_cast<int>(appendDosLine(file.string(), "X")));
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), static_cast<int>(AppendResult::Ok));
  // Gives the owner back the right to list the directory, which removing its contents needs.
  fs::permissions(unreadable, fs::perms::owner_all);
  EXPECT_EQ(dir.read("unreadable/mibo.dat"), "X\r\n");
}

// Writes half of what it is given, as a full disk would.
long halfWrite(int fd, const char* data, std::size_t size, long long offset) {
  // The half is really written to the file, so there are bytes to undo, and the caller sees a
  // short count rather than an error.
  const ssize_t n = ::pwrite(fd, data, size / 2, static_cast<off_t>(offset));
  return static_cast<long>(n);
}

// Writes nothing and fails as a full disk does.
long noSpace(int, const char*, std::size_t, long long) {
  errno = ENOSPC;
  return -1;
}

TEST(AppendDosLine, AShortWriteIsUndone) {
  // Each content needs a different undoing. After "A\r\n" cutting the file back is enough. In the
  // second, the six bytes after the first line are where the new line goes, so they have to be put
  // back as well. In the third, a CR LF added to close "A" must go too.
  const std::string befores[] = {"A\r\n", "A\r\n\x1A\x1A\x1A\x1A\r\n", "A"};
  for (const std::string& before : befores) {
    for (AppendWriteFunction write : {&halfWrite, &noSpace}) {
      test::TempDir dir;
      const std::string path = dir.write("mibo.dat", before);
      EXPECT_EQ(appendDosLine(path, "a rather long line of text", write),
                AppendResult::WriteFailed);
      EXPECT_EQ(dir.read("mibo.dat"), before);
    }
  }
}

TEST(AppendDosLine, AFailedFirstWriteLeavesNoNewFile) {
  test::TempDir dir;
  const auto path = dir.path() / "mibo.dat";
  EXPECT_EQ(appendDosLine(path.string(), "line", &halfWrite), AppendResult::WriteFailed);
  EXPECT_FALSE(std::filesystem::exists(path));
}

TEST(AppendDosLine, AFileSizeLimitIsAFailureNotTheEndOfTheProcess) {
  test::TempDir dir;
  const std::string path = dir.write("mibo.dat", "A\r\n");
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // The limit is set in a child because an ordinary process cannot raise a lowered hard limit
    // again, and later tests would inherit it.
    struct rlimit limit {};
    // The file holds 3 bytes, so 5 more fit under the limit, while the line with its CR LF needs
    // 30. A write that starts at the limit raises SIGXFSZ, which by default kills the process.
    limit.rlim_cur = 8;
    limit.rlim_max = 8;
    if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) ::_exit(100);
    const AppendResult result = appendDosLine(path, "a line longer than the limit");
    ::_exit(static_cast<int>(result));
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status)) << "killed by signal " << WTERMSIG(status);
  EXPECT_EQ(WEXITSTATUS(status), static_cast<int>(AppendResult::WriteFailed));
  EXPECT_EQ(dir.read("mibo.dat"), "A\r\n");
}

// Non-regular files and locking.

// Counts the writes it is asked for and writes nothing.
int writesAsked = 0;
long countWrite(int, const char*, std::size_t, long long) {
  ++writesAsked;
  errno = EIO;
  return -1;
}

TEST(AppendDosLine, OnlyARegularFileIsWrittenToAndNothingElseHangs) {
  namespace fs = std::filesystem;
  test::TempDir dir;
  const fs::path fifo = dir.path() / "fifo";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const fs::path socketPath = dir.path() / "socket";
  const int sock = ::socket(AF_UNIX, SOCK_STREAM, 0);
  ASSERT_GE(sock, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  // The path must be shorter than the fixed array, so that a zero from the cleared structure still
  // ends it.
  ASSERT_LT(socketPath.string().size(), sizeof address.sun_path);
  socketPath.string().copy(address.sun_path, sizeof address.sun_path - 1);
  ASSERT_EQ(::bind(sock, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
  fs::create_symlink("/dev/full", dir.path() / "to-full");
  fs::create_symlink(fifo, dir.path() / "to-fifo");
  fs::create_directory(dir.path() / "adir");
  fs::create_directory_symlink(dir.path() / "adir", dir.path() / "to-dir");
  const std::string places[] = {
      "/dev/full",
      "/dev/zero",
      "/dev/null",
      fifo.string(),
      socketPath.string(),
      (dir.path() / "to-full").string(),
      (dir.path() / "to-fifo").string(),
      (dir.path() / "to-dir").string(),
  };
  // A FIFO without a reader must not hang the append: a hang ends the test here.
  ::alarm(20);
  for (const std::string& place : places) {
    writesAsked = 0;
    // The result alone could hide a write that was tried and failed, so the count is checked too.
    EXPECT_EQ(appendDosLine(place, "X", &countWrite), AppendResult::CannotOpen) << place;
    EXPECT_EQ(writesAsked, 0) << place;
  }
  ::alarm(0);
  ::close(sock);
  // A symbolic link to a regular file is followed.
  dir.write("real.dat", "A\r\n");
  fs::create_symlink(dir.path() / "real.dat", dir.path() / "link.dat");
  EXPECT_EQ(appendDosLine((dir.path() / "link.dat").string(), "X"), AppendResult::Ok);
  EXPECT_EQ(dir.read("real.dat"), "A\r\nX\r\n");
  // The link is still a link, so the line went into its target and no new file took the link's
  // place.
  EXPECT_TRUE(fs::is_symlink(dir.path() / "link.dat"));
}

// What the write saw of the lock: whether another open of the file found it locked.
std::string lockedPath;
// The write function takes no context argument, so it reports through this variable. The test
// clears it before each append, so that a true from an earlier round cannot count.
bool lockedAtWrite = false;
long lockSeeingWrite(int fd, const char* data, std::size_t size, long long offset) {
  const int other = ::open(lockedPath.c_str(), O_RDWR | O_CLOEXEC);
  // Zero start and length cover the whole file, whatever its size, and the OFD commands require a
  // zero l_pid.
  struct flock probe {};
  probe.l_type = F_WRLCK;
  probe.l_whence = SEEK_SET;
  // OFD locks belong to an open file, so a second open conflicts even within one process.
  // F_OFD_GETLK sets the type to F_UNLCK when nothing is in the way; F_WRLCK left in place means
  // that an exclusive lock is held.
  lockedAtWrite = other >= 0 && ::fcntl(other, F_OFD_GETLK, &probe) == 0 && probe.l_type == F_WRLCK;
  if (other >= 0) ::close(other);
  return static_cast<long>(::pwrite(fd, data, size, static_cast<off_t>(offset)));
}

TEST(AppendDosLine, WritesOnlyUnderTheFilesLock) {
  const std::string befores[] = {"", "A\r\n\x1A", "A"};
  for (const std::string& before : befores) {
    test::TempDir dir;
    lockedPath = (dir.path() / "mibo.dat").string();
    // With empty content no file is written, so that round covers a file the append creates
    // itself.
    if (!before.empty()) dir.write("mibo.dat", before);
    lockedAtWrite = false;
    EXPECT_EQ(appendDosLine(lockedPath, "X", &lockSeeingWrite), AppendResult::Ok);
    EXPECT_TRUE(lockedAtWrite) << before;
  }
}

using namespace std::chrono_literals;

struct HeldCase {
  const char* what;
  std::chrono::milliseconds heldFor;  // until the holder is killed
  std::chrono::milliseconds wait;     // the appender's wait for the lock
  AppendResult result;
};

TEST(AppendDosLine, WaitsForAnotherHolderOfTheLockButNotForEver) {
  const HeldCase cases[] = {
      {"released while waiting", 300ms, 5000ms, AppendResult::Ok},
      {"held past the wait", 900ms, 400ms, AppendResult::NotLocked},
  };
  for (const HeldCase& c : cases) {
    SCOPED_TRACE(c.what);
    test::TempDir dir;
    const std::string path = dir.write("mibo.dat", "A");
    test::LockHolder holder(path);
    ASSERT_TRUE(holder.held());
    std::thread release([&] {
      std::this_thread::sleep_for(c.heldFor);
      holder.kill();
    });
    const auto start = std::chrono::steady_clock::now();
    const AppendResult result = appendDosLine(path, "X", nullptr, c.wait);
    // Taken before the join, which in the second case would add the rest of the holder's 900 ms.
    const auto took = std::chrono::steady_clock::now() - start;
    release.join();
    EXPECT_EQ(result, c.result);
    // The shorter of the two times decides: 300 ms gives a range of 250 to 1300 ms, and 400 ms
    // gives 350 to 1400 ms.
    EXPECT_GE(took, std::min(c.heldFor, c.wait) - 50ms);
    EXPECT_LT(took, std::min(c.heldFor, c.wait) + 1000ms);
    // Without the lock not even the missing line end is added: "A" stays "A".
    EXPECT_EQ(dir.read("mibo.dat"), c.result == AppendResult::Ok ? "A\r\nX\r\n" : "A");
  }
}

TEST(AppendDosLine, AWaiterWritesToTheFileThatIsAtThePathWhenItGetsTheLock) {
  namespace fs = std::filesystem;
  test::TempDir dir;
  const std::string path = dir.write("mibo.dat", "A\r\n");
  test::LockHolder holder(path);
  ASSERT_TRUE(holder.held());
  // Starts as a value other than the expected Ok, and is read after the join, when the thread has
  // finished with it.
  AppendResult result = AppendResult::CannotOpen;
  std::thread appender([&] { result = appendDosLine(path, "X"); });
  // While the appender waits, the file it opened is taken away and another put there.
  std::this_thread::sleep_for(300ms);
  // A rename keeps the file and the lock on it, so the appender goes on waiting on the old file.
  // The swap must be complete before the holder is killed.
  fs::rename(path, dir.path() / "old.dat");
  dir.write("mibo.dat", "B\r\n");
  holder.kill();
  appender.join();
  EXPECT_EQ(result, AppendResult::Ok);
  // An append that trusted the descriptor it waited on would put X into old.dat. After getting the
  // lock it has to find out which file the path names now.
  EXPECT_EQ(dir.read("mibo.dat"), "B\r\nX\r\n");
  EXPECT_EQ(dir.read("old.dat"), "A\r\n");
}

}  // namespace
}  // namespace mibo
