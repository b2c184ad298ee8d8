// Adjustment tests: telephone-charge corrections by band, net fee, information fee and
// discount corrections in the nets' own periods, and finding and reading the file.
#include <gtest/gtest.h>

#include <cstring>

#include "support/charges_fixture.h"

namespace mibo::test {
namespace {

// One line as the correction dialog writes it.
std::string adjustmentLine(int year, int month, const char* kind, long amount,
                           const std::string& text) {
  // The amount is set right in 7 columns: year 94, month 3, "TM", -500 and "NOON" give "94/03
  // TM    -500 NOON".
  char buffer[128];
  std::snprintf(buffer, sizeof buffer, "%02d/%02d    %s %7ld %s\n", year, month, kind, amount,
                text.c_str());
  return buffer;
}

struct BandTotals {
  // The first two are the totals of the shown period and the one before; the other three are
  // shares kept for the shown period only.
  std::int32_t shown, before, night, midnight, teleJaws;
  bool operator==(const BandTotals&) const = default;
};

BandTotals bandTotalsOf(const Totals& t) {
  return {t.periodTelCharge[0], t.periodTelCharge[1], t.nightCharge, t.midnightCharge,
          t.teleJawsCharge};
}

// The month in a line names the period that begins in it, and today decides which period that is.
// On 25 March 1994 the month 94/03 is the shown period; on 25 April it is the one before.
TEST(ApplyAdjustmentLine, TelephoneCharges) {
  struct Case {
    const char* what;
    CivilDate today;
    BandTotals before;
    std::string line;
    BandTotals after;
  };
  const BandTotals some{10000, 300, 3000, 1000, 2500};
  // A band raises the total and its own share. NIGHTJAWS and MIDNIGHT also move teleJaws, NIGHT
  // does not. Shares stop at 0 on their own: with -100 the total goes from 10000 to 9900, while
  // midnight 50 and teleJaws 80 both become 0. For the period before there are no shares, so 300 -
  // 500 just ends at 0.
  const Case cases[] = {
      {"NOON down in the shown period",
       {1994, 3, 25},
       some,
       adjustmentLine(94, 3, "TM", -500, "NOON"),
       {9500, 300, 3000, 1000, 2500}},
      {"NOON never below the night share",
       {1994, 3, 25},
       {4500, 300, 3000, 1000, 2500},
       adjustmentLine(94, 3, "TM", -500, "NOON"),
       {4000, 300, 3000, 1000, 2500}},
      {"the period before: total only, not below 0",
       {1994, 4, 25},
       some,
       adjustmentLine(94, 3, "TM", -500, "NOON"),
       {10000, 0, 3000, 1000, 2500}},
      {"NIGHTJAWS up",
       {1994, 3, 25},
       some,
       adjustmentLine(94, 3, "TM", 300, "NIGHTJAWS"),
       {10300, 300, 3300, 1000, 2800}},
      {"NIGHT up",
       {1994, 3, 25},
       some,
       adjustmentLine(94, 3, "TM", 200, "NIGHT"),
       {10200, 300, 3200, 1000, 2500}},
      {"MIDNIGHT down past zero",
       {1994, 3, 25},
       {10000, 300, 3000, 50, 80},
       adjustmentLine(94, 3, "TM", -100, "MIDNIGHT"),
       {9900, 300, 3000, 0, 0}},
      {"a text naming no band",
       {1994, 3, 25},
       some,
       adjustmentLine(94, 3, "TM", 100, "OTHER"),
       {10100, 300, 3000, 1000, 2500}},
      {"a month of neither period",
       {1994, 3, 25},
       some,
       adjustmentLine(94, 5, "TM", 100, "NOON"),
       some},
      {"another year", {1994, 3, 25}, some, adjustmentLine(93, 3, "TM", 100, "NOON"), some},
      {"an unknown kind", {1994, 3, 25}, some, adjustmentLine(94, 3, "XX", 100, "NOON"), some},
      {"kinds are upper case", {1994, 3, 25}, some, adjustmentLine(94, 3, "tm", 100, "NOON"), some},
      {"a line cut short", {1994, 3, 25}, some, "94/03    TM\n", some},
      {"across the century",
       {2000, 1, 25},
       some,
       adjustmentLine(99, 12, "TM", 70, "NIGHT"),
       {10000, 370, 3000, 1000, 2500}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ChargesContext ctx(c.today);
    // The date has to be read before the line is applied, as the month is judged against today's
    // periods.
    readToday(*ctx);
    Totals& t = ctx->totals;
    t.periodTelCharge = {c.before.shown, c.before.before};
    t.nightCharge = c.before.night;
    t.midnightCharge = c.before.midnight;
    t.teleJawsCharge = c.before.teleJaws;
    // applyAdjustmentLine takes no text argument; it works on the line buffer of the context.
    ctx->line.assign(c.line);
    applyAdjustmentLine(*ctx);
    EXPECT_TRUE(bandTotalsOf(t) == c.after)
        << t.periodTelCharge[0] << " " << t.periodTelCharge[1] << " " << t.nightCharge << " "
        << t.midnightCharge << " " << t.teleJawsCharge;
  }
}

// Closing on the 30th, 1 to 30 March and 31 March to 30 April both start in March; on
// 15 April they are the period before and the shown one. A line names one of them: 94/03
// the one from 31 March, 94/02 the one from 1 March (nothing starts in February).
TEST(ApplyAdjustmentLine, OneLineOnePeriodWhereTwoStartInOneMonth) {
  struct Case {
    const char* line;
    std::int32_t shown, before, fee, feeBefore;
  };
  const Case cases[] = {
      {"94/03    TM    1000 NOON\n", 1020, 10, 200, 100},
      {"94/02    TM    1000 NOON\n", 20, 1010, 200, 100},
      {"94/03    FM     500 NET\n", 20, 10, 700, 100},
      {"94/02    FM     500 NET\n", 20, 10, 200, 600},
      {"94/04    TM    1000 NOON\n", 20, 10, 200, 100},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    ChargesContext ctx({1994, 4, 15}, 31);
    ctx->config.netCount = 1;
    ctx->config.netTable[0] = net("NET", "A");
    ctx->config.netTable[0].periodStartDay = 31;
    readToday(*ctx);
    computeNetPeriods(*ctx, 0);
    Totals& t = ctx->totals;
    t.periodTelCharge = {20, 10};
    t.netFee[0][0] = 200;
    t.netFee[1][0] = 100;
    ctx->line.assign(c.line);
    applyAdjustmentLine(*ctx);
    EXPECT_EQ(t.periodTelCharge[0], c.shown);
    EXPECT_EQ(t.periodTelCharge[1], c.before);
    EXPECT_EQ(t.netFee[0][0], c.fee);
    EXPECT_EQ(t.netFee[1][0], c.feeBefore);
  }
}

// Net 0 closes on the 15th (shown period from 16 March 1994, the one before from
// 16 February), net 1 "NETWORK" follows the main period (from 21 February and 21 January).
struct NetAdjustFixture {
  NetAdjustFixture() : ctx({1994, 3, 20}) {
    ctx->config.netCount = 2;
    ctx->config.netTable[0] = net("NET", "A");
    ctx->config.netTable[0].periodStartDay = 16;
    ctx->config.netTable[1] = net("NETWORK", "B");
    ctx->config.netTable[1].periodStartDay = 21;
    readToday(*ctx);
    // Needs both the start days set above and the date from readToday, so it comes after them.
    computeNetPeriods(*ctx, 0);
    // Each pair holds the shown period first, then the period before.
    ctx->totals.netFee[0] = {1000, 2000};
    ctx->totals.netFee[1] = {100, 200};
  }
  void apply(const std::string& line) {
    ctx->line.assign(line);
    applyAdjustmentLine(*ctx);
  }
  ChargesContext ctx;
};

TEST(ApplyAdjustmentLine, NetFeesInTheNetsOwnPeriods) {
  NetAdjustFixture f;
  const Totals& t = f.ctx->totals;
  f.apply(adjustmentLine(94, 3, "FM", 50, "NET"));  // net 0's shown period only
  EXPECT_EQ(t.netFee[0][0], 1050);
  EXPECT_EQ(t.netFee[0][1], 2000);
  f.apply(adjustmentLine(94, 2, "FM", 70, "NETWORK"));  // NETWORK's, though NET begins it
  EXPECT_EQ(t.netFee[1][0], 100);                       // net 0's period before
  EXPECT_EQ(t.netFee[0][1], 2070);                      // net 1's shown period
  f.apply(adjustmentLine(94, 1, "FM", -5000, "NETWORK"));
  EXPECT_EQ(t.netFee[1][1], 0);  // not below 0
  EXPECT_EQ(t.netFee[1][0], 100);
  f.apply(adjustmentLine(94, 2, "FM", 30, "NET"));  // net 0's period before
  EXPECT_EQ(t.netFee[1][0], 130);
  EXPECT_EQ(t.netFee[0][1], 2070);
  f.apply(adjustmentLine(94, 3, "FM", 10, "NE"));  // shorter than every title
  EXPECT_EQ(t.netFee[0][0], 1050);
}

TEST(AdjustmentNets, ALineIsForTheLongestTitleItBeginsWith) {
  Configuration config;
  config.netCount = 5;
  config.netTable[0].title = "NET";
  config.netTable[1].title = "NET2";
  config.netTable[2].title = "";
  config.netTable[3].title = "SAME";
  config.netTable[4].title = "SAME";
  struct Case {
    const char* text;  // from column 21, with the line end as the line buffer holds it
    std::uint32_t nets;
  };
  const Case cases[] = {
      {"NET2\n", 0b00010},       // as the dialog writes it for NET2: never NET
      {"NET\n", 0b00001},        // and for NET
      {"NET memo\n", 0b00001},   // more written by hand after the title
      {"NET2 memo\n", 0b00010},  // the same for NET2
      {"NET20\n", 0b00010},      // the longest title it begins with
      {"SAME\n", 0b11000},       // equal titles both
      {"ANY\n", 0b00100},        // the empty title takes what no other title begins
      {"NE\n", 0b00100},        {"", 0b00100},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(adjustmentNets(config, c.text), c.nets) << c.text;
  }
  config.netCount = 2;  // without the empty title, a line no title begins is for no net
  EXPECT_EQ(adjustmentNets(config, "ANY\n"), 0U);
  EXPECT_EQ(adjustmentNets(config, "NET2\n"), 0b10U);
}

// FP lines add up in the extra information fee and FG lines in the special discount, which may go
// below 0. The net fee stays untouched by both.
TEST(ApplyAdjustmentLine, InformationFeesAndDiscountsOfTheShownPeriod) {
  NetAdjustFixture f;
  const Totals& t = f.ctx->totals;
  f.apply(adjustmentLine(94, 3, "FP", 40000, "NET"));
  f.apply(adjustmentLine(94, 3, "FP", 300, "NET"));
  f.apply(adjustmentLine(94, 3, "FG", -120, "NET"));
  f.apply(adjustmentLine(94, 2, "FP", 999, "NET"));  // the period before: not kept
  EXPECT_EQ(t.netExtraInfoFee[0], 40300);            // held past 16 bits
  EXPECT_EQ(t.netSpecialDiscount[0], -120);
  EXPECT_EQ(t.netExtraInfoFee[1], 0);
  EXPECT_EQ(t.netFee[0][0], 1000);
  EXPECT_EQ(t.netFee[1][0], 100);
}

TEST(ApplyAdjustmentLine, EqualTitlesTakeTheirLinesAndAnEmptyTitleTheRest) {
  ChargesContext ctx({1994, 3, 20});
  ctx->config.netCount = 3;
  ctx->config.netTable[0] = net("", "A");
  ctx->config.netTable[1] = net("SAME", "B");
  ctx->config.netTable[2] = net("SAME", "C");
  for (auto& e : ctx->config.netTable) e.periodStartDay = 21;
  readToday(*ctx);
  computeNetPeriods(*ctx, 0);
  for (const char* text : {"SAME", "ANY"}) {
    ctx->line.assign(adjustmentLine(94, 2, "FM", 10, text));
    applyAdjustmentLine(*ctx);
  }
  EXPECT_EQ(ctx->totals.netFee[0][0], 10);  // ANY
  EXPECT_EQ(ctx->totals.netFee[0][1], 10);  // SAME
  EXPECT_EQ(ctx->totals.netFee[0][2], 10);
}

// A byte source that hands over its text and then reports a read error.
class FailingSource : public ByteSource {
 public:
  explicit FailingSource(std::string text) : text_(std::move(text)) {}
  // The first call delivers the text and each later one returns -1, the sign of an error. Text
  // longer than the buffer would be cut, so the source suits short texts.
  long read(char* buffer, std::size_t size) override {
    if (done_) return -1;
    done_ = true;
    const std::size_t n = std::min(size, text_.size());
    std::memcpy(buffer, text_.data(), n);
    return static_cast<long>(n);
  }

 private:
  std::string text_;
  bool done_ = false;
};

TEST(ReadAdjustmentFile, FoundInTheCurrentDirectory) {
  TempDir dir;
  ScopedCwd cwd(dir.path());
  // An empty CR LF line and a line of junk are mixed in. Neither ends the reading nor changes a
  // total: 100 + 20 = 120, of which 20 is night charge.
  dir.write("mibo.dat", adjustmentLine(94, 2, "TM", 100, "NOON") + "\r\n" +
                            adjustmentLine(94, 2, "TM", 20, "NIGHT") + "junk\n");
  ChargesContext ctx({1994, 3, 20});
  readToday(*ctx);
  EXPECT_FALSE(readAdjustmentFile(*ctx).readError);
  EXPECT_EQ(ctx->totals.periodTelCharge[0], 120);
  EXPECT_EQ(ctx->totals.nightCharge, 20);
  // -1 stands for the current directory; 0 and up are entries of the search list.
  EXPECT_EQ(ctx->search.adjustmentDirIndex, -1);
  EXPECT_EQ(ctx->console.transcript(), "");
}

TEST(ReadAdjustmentFile, FoundBehindASearchEntry) {
  TempDir dir;
  TempDir elsewhere;
  ScopedCwd cwd(elsewhere.path());
  dir.write("mine.dat", adjustmentLine(94, 2, "TM", 100, "NOON"));
  ChargesContext ctx({1994, 3, 20});
  ctx->options.adjustFileName = "mine.dat";
  // The entry ends in a slash, like the one that start-up stores. The working directory lacks the
  // file, so the search must go on to the list.
  ctx->search.dirs[3] = dir.path().string() + "/";
  readToday(*ctx);
  readAdjustmentFile(*ctx);
  EXPECT_EQ(ctx->totals.periodTelCharge[0], 100);
  EXPECT_EQ(ctx->search.adjustmentDirIndex, 3);
}

TEST(ReadAdjustmentFile, MissingEverywhere) {
  TempDir elsewhere;
  ScopedCwd cwd(elsewhere.path());
  ChargesContext ctx({1994, 3, 20});
  // Set to the value for "current directory" first, so the 11 expected below must come from the
  // failed search itself.
  ctx->search.adjustmentDirIndex = -1;
  readToday(*ctx);
  EXPECT_FALSE(readAdjustmentFile(*ctx).found);
  EXPECT_EQ(ctx->search.adjustmentDirIndex, 11);
  EXPECT_EQ(ctx->totals.periodTelCharge[0], 0);
  EXPECT_EQ(ctx->console.transcript(), "");
}

TEST(ReadAdjustmentFile, AReadErrorIsReportedAndEarlierLinesStand) {
  ChargesContext ctx({1994, 3, 20});
  // Stands in for the file system: the plain name gets the failing source, any other name counts
  // as not there.
  ctx->openFile = [](const std::string& path) -> std::unique_ptr<DosLineReader> {
    if (path != "mibo.dat") return nullptr;
    return std::make_unique<DosLineReader>(
        std::make_unique<FailingSource>(adjustmentLine(94, 2, "TM", 100, "NOON")));
  };
  readToday(*ctx);
  const FileRead read = readAdjustmentFile(*ctx);
  // The error is handed back in the result and nothing is printed here. The line before it still
  // counts, and the file counts as found in the current directory.
  EXPECT_TRUE(read.readError);
  EXPECT_EQ(ctx->totals.periodTelCharge[0], 100);
  EXPECT_EQ(ctx->search.adjustmentDirIndex, -1);
  EXPECT_EQ(ctx->console.transcript(), "");
}

}  // namespace
}  // namespace mibo::test
