// The number and colour readers over the line buffer.
#include <gtest/gtest.h>

#include "config/config.h"
#include "support/memory_files.h"

namespace mibo {
namespace {

struct NumberCase {
  const char* line;
  int column;
  int length;
  std::int32_t expected;
};

TEST(ReadNumberAt, ReadsTheNumberOfAColumnSpan) {
  const NumberCase cases[] = {
      {"20\n", 0, 3, 20},                     // shorter than the width, ended by the line end
      {"  20\n", 0, 3, 2},                    // only the first three characters count
      {"\t 7x\n", 0, 5, 7},                   // tab and blank skipped, stops at the letter
      {"-15\n", 0, 5, -15},                   // sign
      {"+15\n", 0, 5, 15},                    // plus sign
      {"- 5\n", 0, 5, 0},                     // a blank after the sign ends it: no digits
      {"abc\n", 0, 5, 0},                     // no digits
      {"150000\n", 0, 6, 150000},             // beyond 16 bits
      {"1234567890123\n", 0, 12, 123456789},  // never more than nine characters
      {"ab12cd\n", 2, 2, 12},                 // from a column
      {"12", 5, 3, 0},                        // past the end of the line
      {"12", -1, 3, 0},                       // a column before the start
      {"12", 0, 0, 0},                        // nothing to look at
  };
  for (const auto& c : cases) {
    LineBuffer line;
    line.assign(c.line);
    EXPECT_EQ(readNumberAt(line, c.column, c.length), c.expected)
        << "line '" << c.line << "' column " << c.column << " length " << c.length;
  }
}

struct TripleCase {
  const char* line;
  std::int16_t red, green, blue;
};

TEST(ReadColorTriple, ReadsRedGreenBlueIntoTheGivenPaletteSetting) {
  const TripleCase cases[] = {
      {"15,8,0\n", 15, 8, 0}, {" 4, 5 ,6\n", 4, 5, 6},
      {"1,2\n", 1, 2, 0},                            // one comma: the blue part is missing
      {"3\n", 3, 0, 0},                              // no comma
      {"a,b,c\n", 0, 0, 0},   {"7,7,15", 7, 7, 15},  // no line end
      {",,9\n", 0, 0, 9},
  };
  for (const auto& c : cases) {
    auto ctx = test::freshContext();
    ctx->line.assign(c.line);
    readColorTriple(*ctx, 2);
    const ColorTriple& t = ctx->config.settings.paletteSettings[2];
    EXPECT_EQ(t.red, c.red) << c.line;
    EXPECT_EQ(t.green, c.green) << c.line;
    EXPECT_EQ(t.blue, c.blue) << c.line;
    EXPECT_EQ(ctx->config.settings.paletteSettings[1].red, 0) << "only index 2 is written";
  }
}

TEST(ReadColorTriple, AnIndexOutsideThePaletteSettingsChangesNothing) {
  auto ctx = test::freshContext();
  ctx->line.assign("15,15,15\n");
  readColorTriple(*ctx, 4);
  readColorTriple(*ctx, -1);
  for (const auto& t : ctx->config.settings.paletteSettings) {
    EXPECT_EQ(t.red + t.green + t.blue, 0);
  }
}

}  // namespace
}  // namespace mibo
