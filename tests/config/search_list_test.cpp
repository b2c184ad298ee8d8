// The directory search list and the search that opens a file through it.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "config/config.h"
#include "support/memory_files.h"
#include "support/test_support.h"

namespace mibo {
namespace {

// Holds one start of the program. `expected` may be shorter than the table, and the loop in the
// test compares the entries beyond it with an empty string.
struct SearchCase {
  const char* argv0;
  const char* path;                   // nullptr: PATH unset
  std::vector<std::string> expected;  // entries 0.. that are set; the rest stay empty
};

// Entry 0 is the program name up to and including its last '/', and the PATH elements follow from
// entry 1. Each element gets a '/' at its end unless it has one, so an empty element turns into
// "/", the root directory. Without the two user directory arguments, a name without a '/' leaves
// entry 0 empty.
TEST(BuildSearchDirs, ProgramDirectoryAndPathElements) {
  const SearchCase cases[] = {
      {"/opt/tools/mibo",
       "/bin:/usr/local/bin:/home/u/",
       {"/opt/tools/", "/bin/", "/usr/local/bin/", "/home/u/"}},
      {"mibo", nullptr, {""}},                           // no directory part, no PATH
      {"./mibo", "", {"./"}},                            // an empty PATH gives no entry
      {"bin/mibo", "/usr/bin:", {"bin/", "/usr/bin/"}},  // a ':' at the end adds nothing
      {"mibo", ":/usr/bin", {"", "/", "/usr/bin/"}},     // empty first element: the root
      {"mibo", "/a::/b", {"", "/a/", "/", "/b/"}},       // two ':' in a row
      {"/mibo", "/", {"/", "/"}},                        // already ends in '/'
      {"", "x", {"", "x/"}},
  };
  for (const auto& c : cases) {
    auto ctx = test::freshContext();
    // Left over from an imagined earlier build. No case expects more than four entries, so the
    // build has to clear this one to pass.
    ctx->search.dirs[5] = "stale/";
    buildSearchDirs(*ctx, c.argv0, c.path);
    for (std::size_t i = 0; i < ctx->search.dirs.size(); ++i) {
      const std::string want = i < c.expected.size() ? c.expected[i] : std::string();
      EXPECT_EQ(ctx->search.dirs[i], want)
          << "argv0 '" << c.argv0 << "' PATH '" << (c.path ? c.path : "(unset)") << "' entry " << i;
    }
  }
}

// Only entry 0 is described here, because the PATH is the same in all rows and its entries must
// not change with the variables.
struct UserDirCase {
  const char* argv0;
  const char* xdgConfigHome;  // nullptr: unset
  const char* home;           // nullptr: unset
  std::string entry0;
};

// When the program name has no '/', is empty or is null, entry 0 is the "mibo" directory below
// XDG_CONFIG_HOME. That variable counts only if it is an absolute path; otherwise ".config/mibo/"
// below HOME is used. Slashes at the end are dropped before the rest is added, so "/" gives
// "/mibo/" and not "//mibo/".
TEST(BuildSearchDirs, StartedThroughPathTheUserConfigurationDirectoryTakesTheProgramsPlace) {
  const UserDirCase cases[] = {
      {"mibo", "/home/u/.cfg", "/home/u", "/home/u/.cfg/mibo/"},
      {"mibo", "/home/u/.cfg//", "/home/u", "/home/u/.cfg/mibo/"},  // trailing '/' dropped
      {"mibo", nullptr, "/home/u", "/home/u/.config/mibo/"},
      {"mibo", "", "/home/u/", "/home/u/.config/mibo/"},             // empty: as unset
      {"mibo", "relative/cfg", "/home/u", "/home/u/.config/mibo/"},  // relative: ignored
      {"mibo", "/", "/home/u", "/mibo/"},
      {"mibo", nullptr, "/", "/.config/mibo/"},
      {"mibo", nullptr, nullptr, ""},  // neither: no entry, as before
      {"mibo", nullptr, "", ""},
      {"", "/x", "/home/u", "/x/mibo/"},
      {nullptr, "/x", "/home/u", "/x/mibo/"},
      // Started with a directory in its name: that directory, whatever the variables say.
      {"./mibo", "/x", "/home/u", "./"},
      {"/usr/bin/mibo", "/x", "/home/u", "/usr/bin/"},
  };
  for (const auto& c : cases) {
    auto ctx = test::freshContext();
    buildSearchDirs(*ctx, c.argv0, "/p1:/p2", c.xdgConfigHome, c.home);
    const std::string label = std::string("argv0 '") + (c.argv0 ? c.argv0 : "(none)") +
                              "' XDG_CONFIG_HOME '" +
                              (c.xdgConfigHome ? c.xdgConfigHome : "(unset)") + "' HOME '" +
                              (c.home ? c.home : "(unset)") + "'";
    EXPECT_EQ(ctx->search.dirs[0], c.entry0) << label;
    // The rest of the order is unchanged.
    EXPECT_EQ(ctx->search.dirs[1], "/p1/") << label;
    EXPECT_EQ(ctx->search.dirs[2], "/p2/") << label;
    // The first entry after the PATH elements stays empty: the user directory replaces entry 0 and
    // is not added as a further one.
    EXPECT_EQ(ctx->search.dirs[3], "") << label;
  }
}

TEST(OpenInSearchList, TheUserConfigurationDirectoryComesAfterTheCurrentOneAndBeforePath) {
  auto ctx = test::freshContext();
  buildSearchDirs(*ctx, "mibo", "/p1", "/xdg", "/home/u");
  test::MemoryFiles files;
  files.files["/p1/mibo.cfg"] = {"x\n"};
  files.install(*ctx);
  // Starts at a value that none of the expected results has: -1 stands for the bare name, 0 and up
  // for the entry that had the file, and 11 for a failed search.
  int found = -2;
  EXPECT_NE(openInSearchList(*ctx, "mibo.cfg", &found), nullptr);
  EXPECT_EQ(found, 1);
  EXPECT_EQ(files.attempts,
            (std::vector<std::string>{"mibo.cfg", "/xdg/mibo/mibo.cfg", "/p1/mibo.cfg"}));

  // The list of attempts grows with each search, so it is cleared before the second one is
  // checked.
  files.attempts.clear();
  files.files["/xdg/mibo/mibo.cfg"] = {"y\n"};
  EXPECT_NE(openInSearchList(*ctx, "mibo.cfg", &found), nullptr);
  EXPECT_EQ(found, 0);
  // The search stops at the first hit, so /p1 is not tried although the file is still there.
  EXPECT_EQ(files.attempts, (std::vector<std::string>{"mibo.cfg", "/xdg/mibo/mibo.cfg"}));
}

// The table has eleven entries: entry 0 for the program and ten for PATH. Elements beyond the
// tenth are dropped without disturbing the earlier ones.
TEST(BuildSearchDirs, OnlyTheFirstTenOfTwelvePathElementsEnter) {
  auto ctx = test::freshContext();
  std::string path;
  // Builds "/d1:/d2:...:/d12", with the ':' put in front of each element but the first.
  for (int i = 1; i <= 12; ++i) path += (i > 1 ? ":/d" : "/d") + std::to_string(i);
  buildSearchDirs(*ctx, "mibo", path.c_str());
  for (std::size_t i = 1; i <= 10; ++i) {
    EXPECT_EQ(ctx->search.dirs[i], "/d" + std::to_string(i) + "/");
  }

  // None of the twelve attempts goes to /d11 or /d12.
  test::MemoryFiles files;
  files.files["/d11/x.cfg"] = {"#C_DAY\n5\n"};
  files.install(*ctx);
  int found = 0;
  EXPECT_EQ(openInSearchList(*ctx, "x.cfg", &found), nullptr);
  // A failed search gives the number of entries, one past the last index 10. With the bare name
  // that makes 1 + 11 = 12 attempts.
  EXPECT_EQ(found, 11);
  ASSERT_EQ(files.attempts.size(), 12u);
  EXPECT_EQ(files.attempts[0], "x.cfg");
  EXPECT_EQ(files.attempts[1], "x.cfg");  // entry 0 is empty: the bare name again
  EXPECT_EQ(files.attempts[11], "/d10/x.cfg");
}

TEST(BuildSearchDirs, LongPathElementsAreHeldWhole) {
  auto ctx = test::freshContext();
  // 121 characters, and 122 with the '/' that is added. An entry cut short would name a different
  // directory.
  const std::string longDir = "/" + std::string(120, 'a');
  buildSearchDirs(*ctx, (longDir + "/mibo").c_str(), longDir.c_str());
  EXPECT_EQ(ctx->search.dirs[0], longDir + "/");
  EXPECT_EQ(ctx->search.dirs[1], longDir + "/");
}

TEST(OpenInSearchList, TriesTheBareNameThenEachEntryInOrder) {
  auto ctx = test::freshContext();
  buildSearchDirs(*ctx, "/prog/mibo", "/p1:/p2");
  test::MemoryFiles files;
  files.files["/p2/mibo.bil"] = {"x\n"};
  files.install(*ctx);
  int found = -2;
  EXPECT_NE(openInSearchList(*ctx, "mibo.bil", &found), nullptr);
  // /prog/ is entry 0, /p1/ entry 1 and /p2/ entry 2; the bare name has no entry and is not
  // counted.
  EXPECT_EQ(found, 2);
  EXPECT_EQ(files.attempts, (std::vector<std::string>{"mibo.bil", "/prog/mibo.bil", "/p1/mibo.bil",
                                                      "/p2/mibo.bil"}));

  files.attempts.clear();
  // With the file in the current directory too, the bare name wins on the first attempt, and -1
  // says that no entry was used.
  files.files["mibo.bil"] = {"y\n"};
  EXPECT_NE(openInSearchList(*ctx, "mibo.bil", &found), nullptr);
  EXPECT_EQ(found, -1);
  EXPECT_EQ(files.attempts.size(), 1u);
}

TEST(OpenInSearchList, AnAbsoluteNameIsOpenedOnlyAsGiven) {
  auto ctx = test::freshContext();
  buildSearchDirs(*ctx, "/prog/mibo", "/p1");
  test::MemoryFiles files;
  // This is the name that joining "/p1/" and "/etc/mibo.cfg" would give. It exists, so a search
  // that went through the list with an absolute name would find it and fail the test.
  files.files["/p1//etc/mibo.cfg"] = {"x\n"};
  files.install(*ctx);
  int found = 0;
  EXPECT_EQ(openInSearchList(*ctx, "/etc/mibo.cfg", &found), nullptr);
  // The same number as after a full search, although only one attempt was made.
  EXPECT_EQ(found, 11);
  EXPECT_EQ(files.attempts, std::vector<std::string>{"/etc/mibo.cfg"});
}

TEST(OpenInSearchList, TheCurrentDirectoryComesBeforeAPathDirectory) {
  test::TempDir dir;
  dir.write("cwd/mibo.cfg", "here\r\n");
  dir.write("bin/mibo.cfg", "there\r\n");
  // Declared after `dir`, so it is destroyed first and the working directory is dealt with before
  // the temporary tree. These tests use real files, as no memory files are installed.
  test::ScopedCwd cwd(dir.path() / "cwd");
  auto ctx = test::freshContext();
  buildSearchDirs(*ctx, "mibo", (dir.path() / "bin").c_str());
  int found = 0;
  auto reader = openInSearchList(*ctx, "mibo.cfg", &found);
  ASSERT_NE(reader, nullptr);
  EXPECT_EQ(found, -1);
  ASSERT_TRUE(reader->next(ctx->line));
  // The file was written with CR LF, and the reader hands out the line with '\n' only.
  EXPECT_EQ(ctx->line.view(), "here\n");
}

// On Linux a directory can be opened for reading and fails only at the first read, so a successful
// open is not enough to end the search. Both the current directory and entry 0 have such a
// directory, and the file is found at entry 1.
TEST(OpenInSearchList, ADirectoryNamedLikeTheFileIsPassedOver) {
  test::TempDir dir;
  std::filesystem::create_directories(dir.path() / "cwd" / "mibo.cfg");
  std::filesystem::create_directories(dir.path() / "prog" / "mibo.cfg");
  dir.write("bin/mibo.cfg", "there\r\n");
  test::ScopedCwd cwd(dir.path() / "cwd");
  auto ctx = test::freshContext();
  buildSearchDirs(*ctx, (dir.path() / "prog" / "mibo").c_str(), (dir.path() / "bin").c_str());
  int found = 0;
  auto reader = openInSearchList(*ctx, "mibo.cfg", &found);
  ASSERT_NE(reader, nullptr);
  EXPECT_EQ(found, 1);
  ASSERT_TRUE(reader->next(ctx->line));
  EXPECT_EQ(ctx->line.view(), "there\n");
}

// /dev/zero has no end and no line ends, and opening a FIFO for reading waits until someone opens
// it for writing. Neither may be used as the configuration file, or the program would hang at its
// start instead of going on to entry 1.
TEST(OpenInSearchList, TheSearchGoesOnPastADeviceOrAFifo) {
  test::TempDir dir;
  std::filesystem::create_directories(dir.path() / "cwd");
  std::filesystem::create_symlink("/dev/zero", dir.path() / "cwd" / "mibo.cfg");
  std::filesystem::create_directories(dir.path() / "prog");
  ASSERT_EQ(::mkfifo((dir.path() / "prog" / "mibo.cfg").c_str(), 0600), 0);
  dir.write("bin/mibo.cfg", "there\r\n");
  test::ScopedCwd cwd(dir.path() / "cwd");
  auto ctx = test::freshContext();
  buildSearchDirs(*ctx, (dir.path() / "prog" / "mibo").c_str(), (dir.path() / "bin").c_str());
  int found = 0;
  auto reader = openInSearchList(*ctx, "mibo.cfg", &found);
  ASSERT_NE(reader, nullptr);
  EXPECT_EQ(found, 1);
  ASSERT_TRUE(reader->next(ctx->line));
  EXPECT_EQ(ctx->line.view(), "there\n");
}

// The bare name and the empty entry 0 both mean the current directory, which is named once.
// /nowhere is twice in PATH and named once, and the empty element between the two ':' is the root.
// The passed-over files follow in the same order, each with its reason.
TEST(DescribeFailedSearch, EachDirectoryOnceInOrderAndWhatWasPassedOver) {
  test::TempDir dir;
  std::filesystem::create_directories(dir.path() / "cwd" / "x.cfg");
  dir.write("p1/x.cfg", "unreadable\r\n");
  std::filesystem::permissions(dir.path() / "p1" / "x.cfg", std::filesystem::perms::none);
  test::ScopedCwd cwd(dir.path() / "cwd");
  auto ctx = test::freshContext();
  const std::string p1 = (dir.path() / "p1").string();
  buildSearchDirs(*ctx, "mibo", ("/nowhere:" + p1 + "::/nowhere").c_str());
  // Called after a failed search, a regular file there is one that could not be opened.
  EXPECT_EQ(describeFailedSearch(ctx->search, "x.cfg"),
            "searched the current directory, /nowhere/, " + p1 +
                "/, /; passed over x.cfg (not a regular file), " + p1 + "/x.cfg (cannot be read)");
  // An absolute name is not looked up in the list, so only its own directory is reported.
  EXPECT_EQ(describeFailedSearch(ctx->search, "/etc/none/x.cfg"), "searched /etc/none/");
  // A relative name with a directory part still goes through the whole list. The files named x.cfg
  // do not count here, because the name looked for is conf/x.cfg.
  EXPECT_EQ(describeFailedSearch(ctx->search, "conf/x.cfg"),
            "searched the current directory, /nowhere/, " + p1 + "/, /");
}

}  // namespace
}  // namespace mibo
