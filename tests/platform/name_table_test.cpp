// Name table tests: every name found again under the index it was added with, in the order
// added, through the growth of the table; names that differ in one byte anywhere, empty
// and longest names, and a name too long to hold.
#include "platform/name_table.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace mibo::test {
namespace {

TEST(NameTable, EveryNameFoundUnderItsIndexThroughGrowth) {
  NameTable<int> table;
  std::vector<std::string> names = {"", "A", std::string(255, 'x')};
  // Names that share all but one byte, at every place of names of every length up to 40.
  for (std::size_t length = 1; length <= 40; ++length) {
    for (std::size_t at = 0; at < length; ++at) {
      std::string name(length, 'N');
      name[at] = 'd';
      names.push_back(name);
    }
  }
  for (int i = 0; i < 50000; ++i) {
    char name[24];
    std::snprintf(name, sizeof name, "BBS-%06d", i);
    names.push_back(name);
  }
  for (std::size_t i = 0; i < names.size(); ++i) {
    bool added = false;
    ASSERT_EQ(table.insert(names[i], &added), i) << names[i];
    ASSERT_TRUE(added);
    table.value(static_cast<std::uint32_t>(i)) = static_cast<int>(i) * 3;
  }
  ASSERT_EQ(table.size(), names.size());
  for (std::size_t i = 0; i < names.size(); ++i) {
    bool added = true;
    EXPECT_EQ(table.insert(names[i], &added), i);
    EXPECT_FALSE(added);
    EXPECT_EQ(table.find(names[i]), i);
    EXPECT_EQ(table.name(static_cast<std::uint32_t>(i)), names[i]);
    EXPECT_EQ(table.value(static_cast<std::uint32_t>(i)), static_cast<int>(i) * 3);
  }
  EXPECT_EQ(table.find("BBS-050000"), NameTable<int>::kNone);
  EXPECT_EQ(table.find("NNN"), NameTable<int>::kNone);
  EXPECT_EQ(table.insert(std::string(256, 'x')), NameTable<int>::kNone);
  EXPECT_EQ(table.size(), names.size());
}

TEST(NameTable, EqualWhenTheSameNamesAndValuesStandInTheSameOrder) {
  NameTable<int> a;
  NameTable<int> b;
  for (const char* name : {"X", "YY", "Z"}) {
    a.value(a.insert(name)) = 1;
    b.value(b.insert(name)) = 1;
  }
  EXPECT_TRUE(a == b);
  b.value(2) = 2;
  EXPECT_FALSE(a == b);
  NameTable<int> c;
  for (const char* name : {"YY", "X", "Z"}) c.value(c.insert(name)) = 1;
  EXPECT_FALSE(a == c);
  c.clear();
  EXPECT_EQ(c.size(), 0U);
  EXPECT_EQ(c.find("X"), NameTable<int>::kNone);
}

}  // namespace
}  // namespace mibo::test
