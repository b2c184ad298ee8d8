// Destination table tests: entries matched over their own length, the table's limit, key
// length 0, and the table against the plain scan of every entry on random names.
#include <gtest/gtest.h>

#include <random>

#include "support/charges_fixture.h"

namespace mibo::test {
namespace {

using Entries = std::vector<std::pair<std::string, std::int32_t>>;

// The table update as a plain scan: the first entry whose first k characters equal the
// name's, k the entry's length or the key length, whichever is smaller; an empty entry
// matches only an empty name.
int plainFind(const Entries& t, const std::string& name, int keyLength) {
  const std::size_t key = static_cast<std::size_t>(std::clamp(keyLength, 0, 25));
  for (std::size_t i = 0; i < t.size(); ++i) {
    const std::string& entry = t[i].first;
    if (entry.empty()) {
      if (name.empty()) return static_cast<int>(i);
      continue;
    }
    const std::size_t k = std::min(entry.size(), key);
    if (name.size() >= k && name.compare(0, k, entry, 0, k) == 0) return static_cast<int>(i);
  }
  return -1;
}

void plainAdd(Entries& t, const std::string& name, int keyLength, std::int32_t charge) {
  const int i = plainFind(t, name, keyLength);
  if (i >= 0) {
    t[static_cast<std::size_t>(i)].second += charge;
    return;
  }
  if (t.size() >= static_cast<std::size_t>(kCallNames)) return;
  const std::size_t key = static_cast<std::size_t>(std::clamp(keyLength, 0, 25));
  t.emplace_back(name.substr(0, key), charge);
}

TEST(CallNameTable, ALaterNameThatBeginsWithAnEntryCountsUnderIt) {
  CallNameTable t;
  addCallToNameTable(t, "MYNET", 8, 100);
  addCallToNameTable(t, "MYNET-2", 8, 20);
  EXPECT_EQ(tableEntries(t), (Entries{{"MYNET", 120}}));

  CallNameTable reverse;
  addCallToNameTable(reverse, "MYNET-2", 8, 20);
  addCallToNameTable(reverse, "MYNET", 8, 100);
  EXPECT_EQ(tableEntries(reverse), (Entries{{"MYNET-2", 20}, {"MYNET", 100}}));
}

TEST(CallNameTable, NamesAreCutToTheKeyLength) {
  CallNameTable t;
  addCallToNameTable(t, "LONGNAME-ONE", 4, 1);
  addCallToNameTable(t, "LONGNAME-TWO", 4, 2);
  addCallToNameTable(t, "LONGNAME-TWO", 25, 4);  // a program with a longer key
  addCallToNameTable(t, "LON", 25, 8);           // shorter than the entry: its own entry
  EXPECT_EQ(tableEntries(t), (Entries{{"LONG", 7}, {"LON", 8}}));
  // A longer entry counts a call of a shorter key length that its first characters give.
  CallNameTable longer;
  addCallToNameTable(longer, "ABCDEFGH", 25, 1);
  addCallToNameTable(longer, "ABC", 5, 2);  // too short for the entry's first five
  addCallToNameTable(longer, "ABCDExyz", 5, 4);
  EXPECT_EQ(tableEntries(longer), (Entries{{"ABCDEFGH", 5}, {"ABC", 2}}));
  EXPECT_EQ(findCallName(longer, "ABCxy", 3), 0);
}

TEST(CallNameTable, EmptyNamesAndEmptyEntries) {
  CallNameTable t;
  addCallToNameTable(t, "", 8, 5);
  addCallToNameTable(t, "A", 8, 6);
  addCallToNameTable(t, "", 8, 7);
  EXPECT_EQ(tableEntries(t), (Entries{{"", 12}, {"A", 6}}));
}

// Under key length 0 every entry a named call makes is cut to nothing: a later named call
// counts under the first entry with a name or makes another, a call without a name counts
// under the first entry.
TEST(CallNameTable, KeyLengthZero) {
  CallNameTable alone;
  addCallToNameTable(alone, "X", 0, 1);
  addCallToNameTable(alone, "Y", 0, 2);
  addCallToNameTable(alone, "", 0, 4);
  addCallToNameTable(alone, "", 5, 8);  // a program with a key: the first empty entry
  addCallToNameTable(alone, "Z", 0, 16);
  EXPECT_EQ(tableEntries(alone), (Entries{{"", 13}, {"", 2}, {"", 16}}));
  EXPECT_EQ(findCallName(alone, "X", 0), -1);

  CallNameTable named;
  addCallToNameTable(named, "", 0, 1);
  addCallToNameTable(named, "PCNET", 8, 2);
  addCallToNameTable(named, "X", 0, 4);
  addCallToNameTable(named, "", 0, 8);
  EXPECT_EQ(tableEntries(named), (Entries{{"", 9}, {"PCNET", 6}}));
}

TEST(CallNameTable, AFullTableListsNoMore) {
  CallNameTable t;
  Entries expected;
  for (int i = 0; i < kCallNames; ++i) {
    char name[8];
    std::snprintf(name, sizeof name, "N%03d", i);
    addCallToNameTable(t, name, 8, 1);
    expected.emplace_back(name, i == 7 ? 4 : 1);
  }
  addCallToNameTable(t, "NEW", 8, 50);
  addCallToNameTable(t, "N007", 8, 3);
  EXPECT_EQ(tableEntries(t), expected);
  EXPECT_EQ(findCallName(t, "NEW", 8), -1);
  EXPECT_EQ(callNameCount(t), static_cast<std::size_t>(kCallNames));
}

// The table against the plain scan, on names from a small alphabet so that prefixes of
// each other are common, with key lengths that vary from call to call.
TEST(CallNameTable, TheTableGivesThePlainScansResultOnRandomNames) {
  std::mt19937 rng(12345);
  for (int round = 0; round < 40; ++round) {
    CallNameTable fast;
    Entries plain;
    const unsigned alphabet = 2 + static_cast<unsigned>(round % 4);
    for (int i = 0; i < std::max(600, kCallNames + 300); ++i) {
      const int length = static_cast<int>(rng() % 30);
      std::string name;
      for (int k = 0; k < length; ++k) name.push_back(static_cast<char>('A' + rng() % alphabet));
      const int keyLength =
          round % 5 == 0 ? static_cast<int>(rng() % 27) - 1 : static_cast<int>(rng() % 8) + 1;
      const auto charge = static_cast<std::int32_t>(rng() % 1000);
      SCOPED_TRACE(testing::Message() << "round " << round << " call " << i << " " << name);
      addCallToNameTable(fast, name, keyLength, charge);
      plainAdd(plain, name, keyLength, charge);
      ASSERT_EQ(tableEntries(fast), plain);
    }
  }
}

}  // namespace
}  // namespace mibo::test
