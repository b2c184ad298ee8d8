// Reading the net definition file: blocks, keys, fee rules, rule kind and count.
#include <gtest/gtest.h>

#include "config/config.h"
#include "platform/sjis.h"
#include "support/memory_files.h"

namespace mibo {
namespace {

// Reads the given text as mibo.bil, with the main closing day already read.
// `read` gets what the reader met.
std::unique_ptr<Context> readNets(const std::string& utf8, bool readError = false,
                                  std::int16_t mainStartDay = 21, FileRead* read = nullptr) {
  auto ctx = test::freshContext();
  // Has to be set before the read, because an empty C_DAY in a block takes its start day from
  // here.
  ctx->config.settings.periodStartDay = mainStartDay;
  test::MemoryFiles files;
  files.files["mibo.bil"] = {test::crlf(sjis(utf8)), readError};
  files.install(*ctx);
  const FileRead result = readNetDefinitions(*ctx);
  if (read != nullptr) *read = result;
  ctx->openFile = nullptr;
  return ctx;
}

// One fee line and what it should leave in its rule. The rule's index is not a field: the test
// takes it from the digit in the line.
struct RuleCase {
  const char* line;
  std::int16_t amount, unitMinutes, low, high;
  RuleKind ruleKind;
};

// Round brackets give a time window in minutes from midnight: 23:00 is 23 * 60 = 1380, 08:00 is
// 480, 9:30 is 570. A window may run past midnight, so low can be greater than high. Square
// brackets give a tier in minutes, with 32767 as the upper end of an open one. A plain rule has -1
// for both limits, and a unit that is not given is 1.
TEST(ReadNetDefinitions, EveryFeeRuleForm) {
  const RuleCase cases[] = {
      {"FEE0:10/1", 10, 1, -1, -1, RuleKind::None},
      {"FEE0:10/3", 10, 3, -1, -1, RuleKind::None},
      {"FEE1:8/1(23:00-08:00)", 8, 1, 1380, 480, RuleKind::TimeWindows},
      {"FEE1:20/2(9:30-17:00", 20, 2, 570, 1020,
       RuleKind::TimeWindows},  // ')' missing: up to the line end
      {"FEE1:15[0-60]", 15, 1, 0, 60, RuleKind::MinuteTiers},
      {"FEE2:10/3[60-]", 10, 3, 60, 32767, RuleKind::MinuteTiers},
      {"FEE2:10/1[60-", 10, 1, 60, 32767, RuleKind::MinuteTiers},  // ']' missing
      {"FEE2:5[30]", 5, 1, 30, 32767, RuleKind::MinuteTiers},      // no '-': an open tier from 30
      {"FEE0: 12 / 2", 12, 2, -1, -1, RuleKind::None},             // blanks before the numbers
      {"FEE0:10", 10, 1, -1, -1, RuleKind::None},                  // no unit: per minute
      {"FEE0 : 7/1", 7, 1, -1, -1, RuleKind::None},                // text before the ':'
      {"FEE0:", 0, 1, -1, -1, RuleKind::None},                     // empty
  };
  for (const auto& c : cases) {
    auto ctx = test::freshContext();
    ctx->config.settings.periodStartDay = 0;
    test::MemoryFiles files;
    files.files["mibo.bil"] = {test::crlf(std::string("#START\n") + c.line + "\n#END\n")};
    files.install(*ctx);
    readNetDefinitions(*ctx);
    ASSERT_EQ(ctx->config.netCount, 1) << c.line;
    const NetEntry& net = ctx->config.netTable[0];
    // The fourth character is the rule digit, so "FEE2" fills rules[2]. The count is expected to
    // be k + 1 even though the block has only this one line: FEE2 alone gives 3.
    const int k = c.line[3] - '0';
    const FeeRule& r = net.rules[static_cast<std::size_t>(k)];
    EXPECT_EQ(r.amount, c.amount) << c.line;
    EXPECT_EQ(r.unitMinutes, c.unitMinutes) << c.line;
    EXPECT_EQ(r.low, c.low) << c.line;
    EXPECT_EQ(r.high, c.high) << c.line;
    EXPECT_EQ(net.ruleKind, c.ruleKind) << c.line;
    EXPECT_EQ(net.ruleCount, k + 1) << c.line;
  }
}

// The kind belongs to the whole net and not to a single rule. FEE2:9/1 has no brackets, so it sets
// the kind back to None although FEE1 gave a window.
TEST(ReadNetDefinitions, TheLastFeeLineWithAValueDecidesTheKind) {
  auto ctx = readNets("#START\nFEE0:10/1\nFEE1:8/1(23:00-08:00)\nFEE2:9/1\n#END\n");
  EXPECT_EQ(ctx->config.netTable[0].ruleKind, RuleKind::None);
  EXPECT_EQ(ctx->config.netTable[0].ruleCount, 3);

  ctx = readNets("#START\nFEE0:10/1\nFEE1:8/1(23:00-08:00)\nFEE3:\n#END\n");
  EXPECT_EQ(ctx->config.netTable[0].ruleKind, RuleKind::TimeWindows);  // the empty FEE3 leaves it
  // The empty line still counts: FEE3 makes it 3 + 1 = 4, and the rule itself keeps the values of
  // a plain rule with amount 0.
  EXPECT_EQ(ctx->config.netTable[0].ruleCount, 4);
  const FeeRule& empty = ctx->config.netTable[0].rules[3];
  EXPECT_EQ(empty.amount, 0);
  EXPECT_EQ(empty.unitMinutes, 1);
  EXPECT_EQ(empty.low, -1);
  EXPECT_EQ(empty.high, -1);
}

// The count is the digit of the last valid FEE line plus 1, neither the highest digit nor the
// number of lines. FEE2 followed by FEE0 therefore gives 1, so the order of the lines in a block
// matters.
TEST(ReadNetDefinitions, RuleCountComesFromTheLastFeeLine) {
  struct Case {
    const char* body;
    std::int16_t ruleCount;
  };
  const Case cases[] = {
      {"FEE0:10/1\nFEE1:5/1\nFEE2:3/1\n", 3},
      {"FEE2:3/1\nFEE0:10/1\n", 1},
      {"TITLE:A\n", 0},              // no FEE line at all
      {"FEE0:10/1\nFEE7:1/1\n", 1},  // no rule 7: the line changes nothing
      {"FEE0:10/1\nFEEX:1/1\n", 1},  // not a digit: not a FEE line
      {"FEE1 10/1\nFEE0:1/1\n", 1},  // no ':' in the first: it changes nothing
  };
  for (const auto& c : cases) {
    auto ctx = readNets(std::string("#START\n") + c.body + "#END\n");
    ASSERT_EQ(ctx->config.netCount, 1) << c.body;
    EXPECT_EQ(ctx->config.netTable[0].ruleCount, c.ruleCount) << c.body;
  }
  auto ctx = readNets("#START\nFEE0:10/1\nFEE7:1/1\n#END\n");
  // Rules 1 to 5 are looked at to make sure the amount of FEE7 did not land in another slot. Rule
  // 0 is left out because FEE0 filled it.
  for (std::size_t k = 1; k < 6; ++k) EXPECT_EQ(ctx->config.netTable[0].rules[k].amount, 0);
}

// The second block checks the odd forms: a key with nothing after the ':' gives 0, a key without a
// ':' is ignored, and a blank and a minus sign before the digits are accepted. GRAPHMAX3 has no
// slot and must leave the first two as they are.
TEST(ReadNetDefinitions, NumberKeys) {
  auto ctx = readNets(
      "#START\nBASEFEE:500\nFEEMIN:100\nFEEMAX:3000\nCHANGESEC:10\nFIX:5\n"
      "GRAPHMAX1:600\nGRAPHMAX2:5000\nGRAPHMAX3:7\nGRAPHTYPE:2\nTARGET:4000\n#END\n"
      "#START\nBASEFEE:\nFEEMAX 99\nTARGET: -20\n#END\n");
  ASSERT_EQ(ctx->config.netCount, 2);
  const NetEntry& a = ctx->config.netTable[0];
  EXPECT_EQ(a.baseFee, 500);
  EXPECT_EQ(a.feeMin, 100);
  EXPECT_EQ(a.feeMax, 3000);
  EXPECT_EQ(a.changeSec, 10);
  EXPECT_EQ(a.fix, 5);
  EXPECT_EQ(a.graphMax[0], 600);
  EXPECT_EQ(a.graphMax[1], 5000);
  EXPECT_EQ(a.graphType, 2);
  EXPECT_EQ(a.target, 4000);
  const NetEntry& b = ctx->config.netTable[1];
  // The first net has 500 and 3000 in these fields, so the zeros also show that a block starts
  // empty and takes nothing over from the one before.
  EXPECT_EQ(b.baseFee, 0);
  EXPECT_EQ(b.feeMax, 0);
  EXPECT_EQ(b.target, -20);
}

// Three outcomes that must stay apart: an empty value takes the main start day unchanged (21, not
// 22), a given day is stored plus 1 (15 becomes 16), and a block without the key holds 0.
TEST(ReadNetDefinitions, ClosingDayEmptyGivenOrAbsent) {
  auto ctx = readNets("#START\nC_DAY:\n#END\n#START\nC_DAY:15\n#END\n#START\nTITLE:x\n#END\n");
  ASSERT_EQ(ctx->config.netCount, 3);
  EXPECT_EQ(ctx->config.netTable[0].periodStartDay, 21);  // the main one, already plus 1
  EXPECT_EQ(ctx->config.netTable[1].periodStartDay, 16);
  EXPECT_EQ(ctx->config.netTable[2].periodStartDay, 0);
}

// NAME1 to NAME9 go to indexes 0 to 8. NAME0 and NAMEX are ignored, which is why index 9 is
// checked to be empty. In the second block the value starts after the ':', so " = " is not part of
// the title.
TEST(ReadNetDefinitions, TitlesAndDestinationNames) {
  auto ctx = readNets(
      "#START\nTITLE:My Net\nNAME1:PC-VAN\nNAME9:ニフティ\nNAME0:zero\nNAMEX:x\n#END\n"
      "#START\nTITLE = :X\n#END\n");
  ASSERT_EQ(ctx->config.netCount, 2);
  const NetEntry& a = ctx->config.netTable[0];
  EXPECT_EQ(a.title, "My Net");
  EXPECT_EQ(a.names[0], "PC-VAN");
  EXPECT_EQ(a.names[8], sjis("ニフティ"));
  for (std::size_t d = 1; d < 8; ++d) EXPECT_EQ(a.names[d], "") << d;
  EXPECT_EQ(a.names[9], "");
  EXPECT_EQ(ctx->config.netTable[1].title, "X");
}

TEST(ReadNetDefinitions, LongTitlesAndNamesAreCutAtACharacterBoundary) {
  // "ab" and twenty two-byte characters: 42 bytes; 39 would split the nineteenth.
  const std::string text = "abあいうえおかきくけこさしすせそたちつてと";
  auto ctx = readNets("#START\nTITLE:" + text + "\nNAME2:" + std::string(50, 'n') + "\n#END\n");
  EXPECT_EQ(ctx->config.netTable[0].title, sjis("abあいうえおかきくけこさしすせそたちつ"));
  // 2 + 18 * 2 = 38 bytes. The limit is 39, but the nineteenth character would take bytes 39 and
  // 40, so the last byte stays unused. The name below has single-byte characters only and uses all
  // 39.
  EXPECT_EQ(ctx->config.netTable[0].title.size(), 38u);
  EXPECT_EQ(ctx->config.netTable[0].names[1], std::string(39, 'n'));
}

// Key lines count only between #START and #END. A #START inside an open block neither opens a
// second net nor clears the first: A keeps its title and gets the BASEFEE that follows, and the
// total is 2.
TEST(ReadNetDefinitions, BlocksAndTheLinesAroundThem) {
  auto ctx = readNets(
      "TITLE:outside\n"
      "#START\nTITLE:A\nFEE0:10/1\n#START\nBASEFEE:500\n#END\n"  // second #START ignored
      "FEE0:99/1\n"                                              // outside again
      "#START\nTITLE:B\n#ENDE\n");
  ASSERT_EQ(ctx->config.netCount, 2);
  EXPECT_EQ(ctx->config.netTable[0].title, "A");
  EXPECT_EQ(ctx->config.netTable[0].baseFee, 500);
  EXPECT_EQ(ctx->config.netTable[0].ruleCount, 1);
  EXPECT_EQ(ctx->config.netTable[1].title, "B");
  // The FEE0:99/1 between the blocks must not be carried into the block opened after it.
  EXPECT_EQ(ctx->config.netTable[1].rules[0].amount, 0);
}

// The end of the file closes an open block, so B is counted with everything read so far; FEE1
// gives it a rule count of 1 + 1 = 2.
TEST(ReadNetDefinitions, ABlockTheFileEndsBeforeItsEndStillCounts) {
  auto ctx = readNets("#START\nTITLE:A\n#END\n#START\nTITLE:B\nFEE1:5/1\n");
  ASSERT_EQ(ctx->config.netCount, 2);
  EXPECT_EQ(ctx->config.netTable[1].title, "B");
  EXPECT_EQ(ctx->config.netTable[1].ruleCount, 2);
}

// Blocks N10 and N11 are passed over, and the ten nets already stored are not overwritten.
TEST(ReadNetDefinitions, OnlyTenNetsAreKept) {
  std::string text;
  for (int i = 0; i < 12; ++i) text += "#START\nTITLE:N" + std::to_string(i) + "\n#END\n";
  auto ctx = readNets(text);
  EXPECT_EQ(ctx->config.netCount, 10);
  EXPECT_EQ(ctx->config.netTable[9].title, "N9");
}

// Same shape as a file that ends inside a block, but here the reader failed: B may be incomplete,
// so it is dropped instead of counted.
TEST(ReadNetDefinitions, AReadErrorKeepsTheBlocksClosedBeforeIt) {
  FileRead read;
  auto ctx = readNets("#START\nTITLE:A\n#END\n#START\nTITLE:B\n", true, 21, &read);
  EXPECT_TRUE(read.found);
  EXPECT_TRUE(read.readError);
  EXPECT_EQ(ctx->console.transcript(), "");
  ASSERT_EQ(ctx->config.netCount, 1);
  EXPECT_EQ(ctx->config.netTable[0].title, "A");
}

// The net file is optional: a missing one leaves the count at 0 and prints nothing. The first
// attempt is the bare name, ahead of the search directories.
TEST(ReadNetDefinitions, NoFileMeansNoNetsAndNoMessage) {
  auto ctx = test::freshContext();
  test::MemoryFiles files;
  files.install(*ctx);
  const FileRead read = readNetDefinitions(*ctx);
  EXPECT_FALSE(read.found);
  EXPECT_FALSE(read.readError);
  EXPECT_EQ(ctx->config.netCount, 0);
  EXPECT_EQ(ctx->console.transcript(), "");
  EXPECT_EQ(files.attempts.front(), "mibo.bil");
}

}  // namespace
}  // namespace mibo
