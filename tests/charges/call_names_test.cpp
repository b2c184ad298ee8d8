// Destination table tests: entries matched over their own length, every destination kept,
// key length 0, the best ten, and the table against the plain scan of every entry on
// random names.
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

  // Of the entries cut to nothing only the ten the best ten can show are kept: the
  // highest charges, of equal ones the first met.
  CallNameTable many;
  const int charges[] = {5, 1, 9, 9, 3, 7, 2, 9, 4, 6, 8, 1, 9, 2, 7};
  for (const int charge : charges) addCallToNameTable(many, "X", 0, charge);
  EXPECT_EQ(tableEntries(many), (Entries{{"", 5},
                                         {"", 9},
                                         {"", 9},
                                         {"", 3},
                                         {"", 7},
                                         {"", 9},
                                         {"", 4},
                                         {"", 6},
                                         {"", 8},
                                         {"", 9},
                                         {"", 7}}));
}

// After a hundred one-yen destinations, five of 5,002 yen: every one is kept, and the
// best ten are the five, then the first five of one yen.
TEST(CallNameTable, EveryDestinationIsKeptAndTheBestTenAreTheHighest) {
  CallNameTable t;
  Entries expected;
  for (int i = 0; i < 100; ++i) {
    char name[8];
    std::snprintf(name, sizeof name, "N%03d", i);
    addCallToNameTable(t, name, 8, 1);
    expected.emplace_back(name, 1);
  }
  for (int i = 1; i <= 5; ++i) {
    addCallToNameTable(t, "BIG" + std::to_string(i), 8, 5002);
    expected.emplace_back("BIG" + std::to_string(i), 5002);
  }
  EXPECT_EQ(tableEntries(t), expected);
  EXPECT_EQ(callNameCount(t), 105U);
  EXPECT_EQ(rankCallNames(t, kBestTen), (std::vector<RankedCallName>{{"BIG1", 5002},
                                                                     {"BIG2", 5002},
                                                                     {"BIG3", 5002},
                                                                     {"BIG4", 5002},
                                                                     {"BIG5", 5002},
                                                                     {"N000", 1},
                                                                     {"N001", 1},
                                                                     {"N002", 1},
                                                                     {"N003", 1},
                                                                     {"N004", 1}}));
  EXPECT_EQ(rankCallNames(t, 2).size(), 2U);
}

// The entries of a plain table a CallNameTable keeps with their names: all but the empty
// ones after the first, which only named calls under key length 0 make.
Entries keptOf(const Entries& plain) {
  Entries kept;
  bool empty = false;
  for (const auto& entry : plain) {
    if (entry.first.empty() && empty) continue;
    empty = empty || entry.first.empty();
    kept.push_back(entry);
  }
  return kept;
}

// The plain table's best ten: highest charge first, equal ones in the order first met.
std::vector<RankedCallName> bestOf(const Entries& plain) {
  std::vector<RankedCallName> best;
  for (const auto& entry : plain) best.push_back({entry.first, entry.second});
  std::stable_sort(best.begin(), best.end(), [](const RankedCallName& a, const RankedCallName& b) {
    return a.charge > b.charge;
  });
  best.resize(std::min(best.size(), kBestTen));
  return best;
}

// The table against the plain scan, on names from a small alphabet so that prefixes of
// each other are common, with key lengths that vary from call to call.
TEST(CallNameTable, TheTableGivesThePlainScansResultOnRandomNames) {
  std::mt19937 rng(12345);
  for (int round = 0; round < 40; ++round) {
    CallNameTable fast;
    Entries plain;
    const unsigned alphabet = 2 + static_cast<unsigned>(round % 4);
    for (int i = 0; i < 600; ++i) {
      const int length = static_cast<int>(rng() % 30);
      std::string name;
      for (int k = 0; k < length; ++k) name.push_back(static_cast<char>('A' + rng() % alphabet));
      const int keyLength =
          round % 5 == 0 ? static_cast<int>(rng() % 27) - 1 : static_cast<int>(rng() % 8) + 1;
      const auto charge = static_cast<std::int32_t>(rng() % 1000);
      SCOPED_TRACE(testing::Message() << "round " << round << " call " << i << " " << name);
      addCallToNameTable(fast, name, keyLength, charge);
      plainAdd(plain, name, keyLength, charge);
      Entries kept;
      for (std::uint32_t e = 0; e < fast.entries.size(); ++e) {
        kept.emplace_back(std::string(fast.entries.name(e)), fast.entries.value(e));
      }
      ASSERT_EQ(kept, keptOf(plain));
      ASSERT_EQ(rankCallNames(fast, kBestTen), bestOf(plain));
    }
  }
}

}  // namespace
}  // namespace mibo::test
