// Loadings that take what an earlier loading read of a log: after each change of period,
// and after each change of a log between two of them, every total is that of a fresh
// loading; an unchanged settled log is not read again in full, a changed or unsettled
// one is.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <limits>
#include <thread>

#include "platform/saturate.h"
#include "support/charges_fixture.h"

namespace mibo::test {
namespace {

// A numeric log line: date, start time, duration, six-character charge, name.
std::string line(int year, int month, int day, int hour, int minutes, int charge,
                 const std::string& name) {
  char text[96];
  std::snprintf(text, sizeof text, "%02d/%02d/%02d %02d:00:00 00:%02d:00 %6d %s\r\n", year, month,
                day, hour, minutes, charge, name.c_str());
  return text;
}

// A year of calls up to March 1994, four a day, to three destinations: each month more
// than the few kilobytes under which a log is not told apart by month.
std::string yearOfCalls(int salt) {
  std::string log;
  const char* names[] = {"PCNET", "NIFTY-SERVE", "PCVAN"};
  int k = salt;
  for (int month = 4; month <= 15; ++month) {
    const int year = month > 12 ? 94 : 93;
    const int m = month > 12 ? month - 12 : month;
    for (int day = 1; day <= 28; ++day) {
      for (int call = 0; call < 4; ++call, ++k) {
        log += line(year, m, day, (k * 7) % 24, 1 + k % 50, 10 * (1 + k % 13), names[k % 3]);
      }
    }
  }
  return log;
}

// Long enough ago for a file to count as settled: past any file system's tick here.
void waitPastTheTimestampTick() {
  std::this_thread::sleep_for(std::chrono::milliseconds(60));
}

// Two programs reading two logs of a directory; nets over both, one billed in tiers so
// that the order of the calls matters.
struct ReuseFixture {
  explicit ReuseFixture(CivilDate today = {1994, 3, 20}) : ctx(today) { configure(*ctx); }

  void configure(Context& c) const {
    Configuration& config = c.config;
    config.softwareTable[0] = layout(1, 10, 19, 28, 35, 0, 0, 8, 0, "/");
    config.softwareTable[0].logPath = (dir.path() / "a.log").string();
    config.softwareTable[1] = layout(1, 10, 19, 28, 35, 0, 1, 5, 0, "/");
    config.softwareTable[1].logPath = (dir.path() / "b.log").string();
    config.softwareCount = 2;
    NetEntry tiers = net("NIFTY", "NIFTY", 10);
    tiers.ruleKind = RuleKind::MinuteTiers;
    tiers.ruleCount = 3;
    tiers.rules[1] = rule(10, 1, 0, 60);
    tiers.rules[2] = rule(5, 1, 60, 32767);
    tiers.periodStartDay = 16;
    config.netTable[0] = tiers;
    config.netTable[1] = net("PC-NET", "PCNET", 8);
    config.netCount = 2;
  }

  // The loading of the period `offset` steps before today's, as the main loop does it.
  void show(int offset) {
    readToday(*ctx);
    if (offset != 0) stepShownPeriod(*ctx, offset);
    computeNetPeriods(*ctx, offset);
    loadPeriod(*ctx);
  }

  // The same period loaded by a context that has read nothing before.
  Totals fresh(int offset) {
    ChargesContext other(ctx.clock.today_);
    other->config = ctx->config;
    readToday(*other);
    if (offset != 0) stepShownPeriod(*other, offset);
    computeNetPeriods(*other, offset);
    loadPeriod(*other);
    return other->totals;
  }

  // The same period added up the plain way: every line of every log parsed whole and its
  // call added at once, in the programs' order.
  Totals plain(int offset) {
    ChargesContext other(ctx.clock.today_);
    other->config = ctx->config;
    readToday(*other);
    if (offset != 0) stepShownPeriod(*other, offset);
    computeNetPeriods(*other, offset);
    loadPlainly(*other);
    return other->totals;
  }

  void expectFresh(int offset) {
    SCOPED_TRACE(offset);
    show(offset);
    EXPECT_TRUE(ctx->totals == fresh(offset));
    EXPECT_GT(ctx->totals.periodTelCharge[0], 0);
  }

  TempDir dir;
  ChargesContext ctx;
};

TEST(LogReuse, ALogAppendedBetweenTwoChangesOfPeriod) {
  ReuseFixture f;
  f.dir.write("a.log", yearOfCalls(1));
  f.dir.write("b.log", yearOfCalls(2));
  waitPastTheTimestampTick();
  f.expectFresh(0);
  f.expectFresh(-1);
  ASSERT_TRUE(f.ctx->logMemos[0].reusable);

  // Calls of the period about to be shown and of the one shown at the start, among others.
  std::ofstream(f.dir.path() / "a.log", std::ios::app)
      << line(94, 1, 5, 10, 30, 990, "NIFTY-SERVE") << line(94, 3, 1, 9, 5, 50, "NEWNET")
      << line(94, 2, 25, 23, 40, 70, "PCNET");
  f.expectFresh(-2);
  f.expectFresh(0);
}

TEST(LogReuse, ALogRewrittenToTheSameSizeWithItsTimeSetBack) {
  ReuseFixture f;
  const std::string a = f.dir.write("a.log", yearOfCalls(3));
  f.dir.write("b.log", yearOfCalls(4));
  struct stat before {};
  ASSERT_EQ(stat(a.c_str(), &before), 0);
  waitPastTheTimestampTick();
  f.expectFresh(0);
  f.expectFresh(-1);
  ASSERT_TRUE(f.ctx->logMemos[0].reusable);

  // Every charge of the shown period's months changed, the length of each line kept.
  std::string text = yearOfCalls(3);
  for (std::size_t at = 0; (at = text.find("\n94/0", at)) != std::string::npos; ++at) {
    text[at + 28] = text[at + 28] == ' ' ? '9' : ' ';  // the charge's first place
  }
  f.dir.write("a.log", text);
  const timespec times[2] = {before.st_atim, before.st_mtim};
  ASSERT_EQ(utimensat(AT_FDCWD, a.c_str(), times, 0), 0);
  struct stat after {};
  ASSERT_EQ(stat(a.c_str(), &after), 0);
  ASSERT_EQ(after.st_size, before.st_size);
  ASSERT_EQ(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec);
  f.expectFresh(-2);
  f.expectFresh(-1);
}

// A log read through a wrapper that counts the bytes read and says whether it is settled.
class CountedFile : public RandomAccessFile {
 public:
  CountedFile(std::unique_ptr<RandomAccessFile> file, bool settled, std::uint64_t& count)
      : file_(std::move(file)), settled_(settled), count_(count) {}
  long readAt(std::uint64_t offset, char* buffer, std::size_t size) const override {
    const long n = file_->readAt(offset, buffer, size);
    if (n > 0) count_ += static_cast<std::uint64_t>(n);
    return n;
  }
  const FileIdentity& identity() const override { return file_->identity(); }
  bool settled() const override { return settled_; }

 private:
  std::unique_ptr<RandomAccessFile> file_;
  bool settled_;
  std::uint64_t& count_;
};

// A settled unchanged log is read only in the months of the periods; either way the
// totals are fresh.
TEST(LogReuse, OnlyASettledUnchangedLogIsReadInPartsAndEitherWayTheTotalsAreFresh) {
  for (const bool settled : {true, false}) {
    SCOPED_TRACE(settled);
    ReuseFixture f;
    const std::string text = yearOfCalls(5);
    f.dir.write("a.log", text);
    const std::uint64_t size = text.size();
    f.dir.write("b.log", yearOfCalls(6));
    std::uint64_t read = 0;
    f.ctx->openLog = [&](const std::string& path) -> std::unique_ptr<RandomAccessFile> {
      auto file = openRandomAccessFile(path);
      if (!file || path.find("a.log") == std::string::npos) return file;
      return std::make_unique<CountedFile>(std::move(file), settled, read);
    };
    f.expectFresh(0);
    EXPECT_GE(read, size);  // the whole log, to index it
    for (const int offset : {-1, -2, -3}) {
      SCOPED_TRACE(offset);
      read = 0;
      f.expectFresh(offset);
      if (!settled) {
        EXPECT_GE(read, size);
      } else {
        EXPECT_LT(read, size / 2) << "only the months of the periods";
        EXPECT_GT(read, 0U);
      }
    }
  }
}

TEST(LogReuse, AVanishedOrUnreadableLogAddsNothingAndIsReadAgainWhenBack) {
  ReuseFixture f;
  f.dir.write("a.log", yearOfCalls(7));
  f.dir.write("b.log", yearOfCalls(8));
  waitPastTheTimestampTick();
  f.expectFresh(0);
  std::filesystem::rename(f.dir.path() / "a.log", f.dir.path() / "a.old");
  f.show(-1);
  EXPECT_FALSE(f.ctx->logMemos[0].reusable);
  EXPECT_EQ(f.ctx->totals.softwareCharge[0][0], 0);
  EXPECT_TRUE(f.ctx->totals == f.fresh(-1));
  std::filesystem::rename(f.dir.path() / "a.old", f.dir.path() / "a.log");
  f.expectFresh(-2);
  EXPECT_GT(f.ctx->totals.softwareCharge[0][0], 0);
}

// What a destination matches is worked out once and kept, but for the nets it was
// worked out with: nets whose names change between two loadings match afresh.
TEST(LogReuse, DestinationsMatchTheNetsOfTheLoading) {
  ReuseFixture f;
  f.dir.write("a.log", yearOfCalls(11));
  f.dir.write("b.log", yearOfCalls(12));
  f.expectFresh(0);
  f.expectFresh(-1);
  const std::int32_t before = f.ctx->totals.netFee[0][1];
  f.ctx->config.netTable[1].names[1] = "PCVAN";
  f.expectFresh(-2);
  f.expectFresh(-1);
  EXPECT_GT(f.ctx->totals.netFee[0][1], before) << "PCVAN's calls now count for the net";
}

// A numeric log line of 2 March 1994 with the time and the duration as written.
std::string callOn2March(const char* time, const char* duration, const std::string& name) {
  char text[96];
  std::snprintf(text, sizeof text, "94/03/02 %s %s     10 %s\r\n", time, duration, name.c_str());
  return text;
}

// The logs added up apart, in parts of a few hundred bytes or each whole, and joined
// give what adding every call in turn gives: with a net billed in minute tiers called
// from both programs, whose fees hang on the order of the calls; with more destinations
// than the table holds, met first in different parts; and with a total driven to the
// 32-bit limit and back, where the order of the additions decides what is held.
TEST(LogReuse, SumsJoinedInOrderAreThoseOfAddingCallByCall) {
  struct Case {
    bool atTheLimit;
    std::uint64_t partBytes;
  };
  for (const Case c : {Case{false, 0}, Case{false, 512}, Case{true, 0}, Case{true, 700}}) {
    const bool atTheLimit = c.atTheLimit;
    SCOPED_TRACE(testing::Message() << atTheLimit << " " << c.partBytes);
    ReuseFixture f;
    std::string a = yearOfCalls(9);
    std::string b = yearOfCalls(10);
    // 150 destinations of March, the later ones met again in the other log and in
    // later parts.
    for (int i = 0; i < 300; ++i) {
      const std::string name = "D" + std::to_string(i % 150 + (i >= 150 ? 40 : 0));
      (i % 2 == 0 ? a : b) += line(94, 3, 1 + i / 30, i % 24, 1 + i % 40, 10 + i, name);
    }
    if (atTheLimit) {
      // The first log brings 2 March's seconds within 90,000 of the limit; the second
      // (whose times are the calls' ends) passes it with three calls of nine hours and
      // comes back nine hours with the next.
      for (int i = 0; i < 5965; ++i) a += callOn2March("10:00:00", "99:59:59", "FAR");
      for (int i = 0; i < 3; ++i) b += callOn2March("23:00:00", "09:00:00", "FAR");
      b += callOn2March("10:00:00", "-9:00:00", "BACK");
    }
    f.dir.write("a.log", a);
    f.dir.write("b.log", b);
    f.ctx->logReaders = 2;
    f.ctx->logPartBytes = c.partBytes;
    for (const int offset : {0, -1}) {
      f.show(offset);
      const Totals plain = f.plain(offset);
      const Totals& t = f.ctx->totals;
      EXPECT_EQ(t.netFee, plain.netFee);
      EXPECT_EQ(t.netRuleMinutes, plain.netRuleMinutes);
      EXPECT_EQ(t.netDayFee, plain.netDayFee);
      EXPECT_EQ(t.dayCharge, plain.dayCharge);
      EXPECT_EQ(t.daySeconds, plain.daySeconds);
      EXPECT_EQ(t.periodSeconds, plain.periodSeconds);
      EXPECT_EQ(tableEntries(t.callNames), tableEntries(plain.callNames));
      EXPECT_EQ(t.periodTelCharge, plain.periodTelCharge);
      EXPECT_EQ(t.logGrandTotal, plain.logGrandTotal);
      EXPECT_GT(t.netRuleMinutes[0][0][0], 60) << "the tiers are passed";
    }
    if (atTheLimit) {
      // 2 March is day 9 of the period from 21 February.
      f.show(0);
      EXPECT_EQ(f.ctx->totals.daySeconds[9][0], std::numeric_limits<std::int32_t>::max() - 32400);
    }
  }
}

}  // namespace
}  // namespace mibo::test
