// The codesets a terminal may read, and glyphs in the Japanese ones.
#include "present/terminal_codeset.h"

#include <gtest/gtest.h>

#include <string>

namespace mibo {
namespace {

TEST(TerminalCodeset, FamiliesByTheNamesLocalesGive) {
  struct Case {
    const char* codeset;
    CodesetFamily family;
  };
  const Case cases[] = {
      {"UTF-8", CodesetFamily::Utf8},
      {"utf8", CodesetFamily::Utf8},
      {"ANSI_X3.4-1968", CodesetFamily::Utf8},  // the C and POSIX locales
      {"", CodesetFamily::Utf8},
      {"EUC-JP", CodesetFamily::EucJp},
      {"eucJP", CodesetFamily::EucJp},
      {"eucJP-ms", CodesetFamily::EucJp},
      {"ujis", CodesetFamily::EucJp},
      {"SHIFT_JIS", CodesetFamily::ShiftJis},
      {"SJIS", CodesetFamily::ShiftJis},
      {"CP932", CodesetFamily::ShiftJis},
      {"WINDOWS-31J", CodesetFamily::ShiftJis},
      {"ISO-8859-1", CodesetFamily::Other},
      {"KOI8-R", CodesetFamily::Other},
      {"GB18030", CodesetFamily::Other},
      {"EUC-KR", CodesetFamily::Other},
  };
  for (const Case& c : cases) EXPECT_EQ(codesetFamily(c.codeset), c.family) << c.codeset;
}

TEST(TerminalCodeset, GraphicsDotsAsTheAsciiThatLooksLikeThem) {
  struct Case {
    std::uint8_t dots;
    char ascii;
  };
  const Case cases[] = {
      {0x00, ' '},  {0x47, '|'},   // ⡇ the left column: the frame's left edge
      {0xB8, '|'},                 // ⢸ the right column
      {0x07, '|'},                 // ⠇ three dots of one column
      {0x36, '-'},                 // ⠶ the middle rows: the divider
      {0xC0, '_'},                 // ⣀ the bottom row: the graphs' base line
      {0x40, '_'},  {0x24, '-'},   // ⠤ the third row
      {0x12, '-'},                 // ⠒ the second row
      {0xE4, '.'},                 // ⣤ the two bottom rows
      {0x60, '.'},  {0x09, '\''},  // ⠉ the top row
      {0x1B, '\''},                // ⠛ the top two rows
      {0xBE, ':'},                 // ⢾ dots all over: where the divider meets the frame
      {0x81, ':'},                 // ⢁ top left and bottom right
      {0x41, '|'},                 // ⡁ the top and bottom dots of one column
  };
  for (const Case& c : cases) {
    EXPECT_EQ(asciiForDots(c.dots), c.ascii) << std::hex << static_cast<int>(c.dots);
  }
}

struct GlyphCase {
  char32_t glyph;
  bool wide;
  std::string euc;
  std::string sjis;
};

TEST(TerminalCodeset, GlyphsInEucJpAndShiftJisInTheirWidth) {
  GlyphEncoder euc("EUC-JP", CodesetFamily::EucJp);
  GlyphEncoder sjis("SHIFT_JIS", CodesetFamily::ShiftJis);
  ASSERT_TRUE(euc.usable());
  ASSERT_TRUE(sjis.usable());
  const GlyphCase cases[] = {
      {U'A', false, "A", "A"},
      {U'~', false, "~", "~"},
      {U'円', true, "\xB1\xDF", "\x89\x7E"},
      {U'ｱ', false, "\x8E\xB1", "\xB1"},          // half-width kana, one column
      {U'\u00A5', false, "\\", "\\"},             // the yen sign of 5C is that byte
      {U'～', true, "\xA1\xC1", "\x81\x60"},      // CP932's wave dash, JIS 2141
      {U'①', true, "\xAD\xA1", "\x87\x40"},       // NEC's row 13
      {U'⡇', false, "|", "|"},                    // graphics dots
      {U'\uAC00', true, "\xA2\xAE", "\x81\xAC"},  // no such character: 〓
      {U'\u00E9', false, "?", "?"},  // only a two-column code in JIS X 0212: not in one
  };
  for (const GlyphCase& c : cases) {
    SCOPED_TRACE(static_cast<unsigned>(c.glyph));
    EXPECT_EQ(euc.encode(c.glyph, c.wide), c.euc);
    EXPECT_EQ(sjis.encode(c.glyph, c.wide), c.sjis);
    EXPECT_EQ(euc.encode(c.glyph, c.wide), c.euc);  // again, from what was kept
  }
}

TEST(TerminalCodeset, ALocaleCodesetWithoutAConverterFallsBackToItsFamily) {
  GlyphEncoder euc("no-such-codeset", CodesetFamily::EucJp);
  ASSERT_TRUE(euc.usable());
  EXPECT_EQ(euc.encode(U'円', true), "\xB1\xDF");
}

}  // namespace
}  // namespace mibo
