// Destination table tests: entries matched over their own length, the table's limit, and
// the indexed lookup against the plain scan of every entry on random names.
#include <gtest/gtest.h>

#include <memory>
#include <random>

#include "support/charges_fixture.h"

namespace mibo::test {
namespace {

// The table update as a plain scan: the first entry whose first k characters equal the
// name's, k the entry's length or the key length, whichever is smaller; an empty entry
// matches only an empty name.
int plainFind(const Totals& t, const std::string& name, int keyLength) {
  const std::size_t key = static_cast<std::size_t>(std::clamp(keyLength, 0, 25));
  for (int i = 0; i < t.callNameCount; ++i) {
    const std::string& entry = t.callNameTable[static_cast<std::size_t>(i)];
    if (entry.empty()) {
      if (name.empty()) return i;
      continue;
    }
    const std::size_t k = std::min(entry.size(), key);
    if (name.size() >= k && name.compare(0, k, entry, 0, k) == 0) return i;
  }
  return -1;
}

void plainAdd(Totals& t, const std::string& name, int keyLength, std::int32_t charge) {
  const int i = plainFind(t, name, keyLength);
  if (i >= 0) {
    t.callNameCharge[static_cast<std::size_t>(i)] += charge;
    return;
  }
  if (t.callNameCount >= kCallNames) return;
  const std::size_t key = static_cast<std::size_t>(std::clamp(keyLength, 0, 25));
  t.callNameTable[static_cast<std::size_t>(t.callNameCount)] = name.substr(0, key);
  t.callNameCharge[static_cast<std::size_t>(t.callNameCount)] = charge;
  ++t.callNameCount;
}

TEST(CallNameTable, ALaterNameThatBeginsWithAnEntryCountsUnderIt) {
  auto tOwner = std::make_unique<Totals>();
  Totals& t = *tOwner;
  addCallToNameTable(t, "MYNET", 8, 100);
  addCallToNameTable(t, "MYNET-2", 8, 20);
  ASSERT_EQ(t.callNameCount, 1);
  EXPECT_EQ(t.callNameTable[0], "MYNET");
  EXPECT_EQ(t.callNameCharge[0], 120);

  auto reverseOwner = std::make_unique<Totals>();

  Totals& reverse = *reverseOwner;
  addCallToNameTable(reverse, "MYNET-2", 8, 20);
  addCallToNameTable(reverse, "MYNET", 8, 100);
  ASSERT_EQ(reverse.callNameCount, 2);
  EXPECT_EQ(reverse.callNameTable[0], "MYNET-2");
  EXPECT_EQ(reverse.callNameTable[1], "MYNET");
  EXPECT_EQ(reverse.callNameCharge[1], 100);
}

TEST(CallNameTable, NamesAreCutToTheKeyLength) {
  auto tOwner = std::make_unique<Totals>();
  Totals& t = *tOwner;
  addCallToNameTable(t, "LONGNAME-ONE", 4, 1);
  addCallToNameTable(t, "LONGNAME-TWO", 4, 2);
  addCallToNameTable(t, "LONGNAME-TWO", 25, 4);  // a program with a longer key
  addCallToNameTable(t, "LON", 25, 8);           // shorter than the entry: its own entry
  ASSERT_EQ(t.callNameCount, 2);
  EXPECT_EQ(t.callNameTable[0], "LONG");
  EXPECT_EQ(t.callNameCharge[0], 7);
  EXPECT_EQ(t.callNameTable[1], "LON");
  EXPECT_EQ(t.callNameCharge[1], 8);
}

TEST(CallNameTable, EmptyNamesAndEmptyEntries) {
  auto tOwner = std::make_unique<Totals>();
  Totals& t = *tOwner;
  addCallToNameTable(t, "", 8, 5);
  addCallToNameTable(t, "A", 8, 6);
  addCallToNameTable(t, "", 8, 7);
  ASSERT_EQ(t.callNameCount, 2);
  EXPECT_EQ(t.callNameTable[0], "");
  EXPECT_EQ(t.callNameCharge[0], 12);
  EXPECT_EQ(t.callNameCharge[1], 6);
}

TEST(CallNameTable, AFullTableListsNoMore) {
  auto tOwner = std::make_unique<Totals>();
  Totals& t = *tOwner;
  for (int i = 0; i < kCallNames; ++i) {
    char name[8];
    std::snprintf(name, sizeof name, "N%03d", i);
    addCallToNameTable(t, name, 8, 1);
  }
  addCallToNameTable(t, "NEW", 8, 50);
  addCallToNameTable(t, "N007", 8, 3);
  EXPECT_EQ(t.callNameCount, kCallNames);
  EXPECT_EQ(findCallName(t, "NEW", 8), -1);
  EXPECT_EQ(t.callNameCharge[7], 4);
}

TEST(CallNameTable, TheIndexFollowsATableThatWasClearedOrFilledDirectly) {
  auto tOwner = std::make_unique<Totals>();
  Totals& t = *tOwner;
  addCallToNameTable(t, "ABC", 8, 1);
  t.callNameCount = 0;
  EXPECT_EQ(findCallName(t, "ABC", 8), -1);
  t.callNameTable[0] = "XY";
  t.callNameTable[1] = "AB";
  t.callNameCount = 2;
  EXPECT_EQ(findCallName(t, "ABCD", 8), 1);
  EXPECT_EQ(findCallName(t, "XYZ", 8), 0);
}

// The indexed lookup against the plain scan, on names from a small alphabet so that
// prefixes of each other are common, with key lengths that vary from call to call.
TEST(CallNameTable, TheIndexGivesThePlainScansResultOnRandomNames) {
  std::mt19937 rng(12345);
  for (int round = 0; round < 40; ++round) {
    auto fastOwner = std::make_unique<Totals>();
    Totals& fast = *fastOwner;
    auto plainOwner = std::make_unique<Totals>();
    Totals& plain = *plainOwner;
    const unsigned alphabet = 2 + static_cast<unsigned>(round % 4);
    for (int i = 0; i < std::max(600, kCallNames + 300); ++i) {
      const int length = static_cast<int>(rng() % 30);
      std::string name;
      for (int k = 0; k < length; ++k) name.push_back(static_cast<char>('A' + rng() % alphabet));
      const int keyLength =
          round % 5 == 0 ? static_cast<int>(rng() % 27) - 1 : static_cast<int>(rng() % 8) + 1;
      const auto charge = static_cast<std::int32_t>(rng() % 1000);
      SCOPED_TRACE(testing::Message() << "round " << round << " call " << i << " " << name);
      ASSERT_EQ(findCallName(fast, name, keyLength), plainFind(plain, name, keyLength));
      addCallToNameTable(fast, name, keyLength, charge);
      plainAdd(plain, name, keyLength, charge);
    }
    ASSERT_EQ(fast.callNameCount, plain.callNameCount);
    for (std::size_t i = 0; i < kCallNames; ++i) {
      EXPECT_EQ(fast.callNameTable[i], plain.callNameTable[i]);
      EXPECT_EQ(fast.callNameCharge[i], plain.callNameCharge[i]);
    }
  }
}

}  // namespace
}  // namespace mibo::test
