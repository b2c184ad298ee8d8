// Terminfo padding marks: taken out, or turned into pad characters where needed.
#include "present/terminfo_padding.h"

#include <gtest/gtest.h>

#include <string>

namespace mibo {
namespace {

struct PaddingCase {
  const char* name;
  std::string capability;
  int lines;
  std::string expected;
};

TEST(TerminfoPadding, AdvisoryPaddingOfAFlowControlledTerminalIsTakenOut) {
  // vt100 has xon: its padding is for cost estimates only, whatever the speed.
  const PaddingRules rules = terminfoPaddingRules(true, -1, false, nullptr, 38400);
  const PaddingCase cases[] = {
      {"cursor move", "\x1b[5;7H$<5>", 1, "\x1b[5;7H"},
      {"inside a string", "\x1b[m\x0f$<2>", 1, "\x1b[m\x0f"},
      {"per line", "\x1b[H\x1b[J$<50*>", 24, "\x1b[H\x1b[J"},
      {"tenths", "\x1b[K$<3.5>", 1, "\x1b[K"},
      {"no padding", "\x1b[?1049h", 1, "\x1b[?1049h"},
      // Not padding, so kept as written.
      {"no number", "a$<x>b", 1, "a$<x>b"},
      {"no closing bracket", "a$<5", 1, "a$<5"},
      {"a lone dollar", "$5<", 1, "$5<"},
      {"empty", "$<>", 1, "$<>"},
  };
  for (const PaddingCase& c : cases) {
    EXPECT_EQ(withPadding(c.capability, c.lines, rules), c.expected) << c.name;
  }
  // Mandatory padding is sent even so: 100 ms at 9600 baud is 96 characters.
  const PaddingRules slow = terminfoPaddingRules(true, -1, false, nullptr, 9600);
  EXPECT_EQ(withPadding("\x1b[?5h$<100/>\x1b[?5l", 1, slow),
            "\x1b[?5h" + std::string(96, '\0') + "\x1b[?5l");
}

TEST(TerminfoPadding, ATerminalWithoutFlowControlGetsPadCharactersAboveItsPaddingSpeed) {
  // 5 ms at 9600 baud: 4.8 characters, 4 sent; with '*' for 3 lines, 14.
  const PaddingRules nulls = terminfoPaddingRules(false, 1200, false, nullptr, 9600);
  EXPECT_EQ(withPadding("A$<5>B", 1, nulls), "A" + std::string(4, '\0') + "B");
  EXPECT_EQ(withPadding("A$<5*>", 3, nulls), "A" + std::string(14, '\0'));
  EXPECT_EQ(withPadding("A$<5*/>", 3, nulls), "A" + std::string(14, '\0'));
  // Its own pad character.
  const PaddingRules own = terminfoPaddingRules(false, -1, false, "\x7f", 9600);
  EXPECT_EQ(withPadding("A$<2.5>", 1, own), "A\x7f\x7f");
  // Below pb no padding is needed; with npc none can be sent.
  const PaddingRules belowPb = terminfoPaddingRules(false, 19200, false, nullptr, 9600);
  EXPECT_EQ(withPadding("A$<5>", 1, belowPb), "A");
  const PaddingRules noPad = terminfoPaddingRules(false, -1, true, nullptr, 9600);
  EXPECT_EQ(withPadding("A$<5/>", 1, noPad), "A");
  // An absurd delay is bounded (a second at most, 960 characters at 9600 baud).
  EXPECT_EQ(withPadding("$<99999999999>", 1, nulls).size(), 960U);
}

}  // namespace
}  // namespace mibo
