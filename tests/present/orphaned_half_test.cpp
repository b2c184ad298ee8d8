// A half of a double-byte character whose other half was overwritten is a blank in every
// presenter: the terminal's frame, the --screen text, and the composed picture that the
// PNG and the window show.
#include <gtest/gtest.h>

#include <string>

#include "platform/console_kit.h"
#include "platform/sjis.h"
#include "present/compositor.h"
#include "present/presenter.h"
#include "present/terminal_render.h"

namespace mibo {
namespace {

// Writes UTF-8 text through the kit at (column, row), as the screens do.
void write(PlaneKit& kit, int column, int row, const std::string& utf8) {
  kit.Locate(row, column);
  kit.PutString(sjis(utf8).c_str());
}

// A screen with graphics under the text, so a stroke or a blank shows in every presenter.
Screen screenWithGraphics() {
  Screen screen;
  screen.graphics.visible = true;
  screen.graphics.palette[0] = Rgb4{0, 0, 8};
  return screen;
}

TEST(OrphanedHalf, EveryPresenterShowsALeadOrTrailHalfLeftAloneAsABlank) {
  Screen shown = screenWithGraphics();
  PlaneKit kit(shown);
  kit.SetTextColour(7);
  // A connection time with three-digit hours, then one with two: column 39 keeps the
  // trail 62 of the old 秒, which alone would read as 'b'.
  write(kit, 25, 8, "113時間46分43秒");
  write(kit, 25, 8, "16時間14分 9秒");
  // A lead half: 円 at column 30, then X over its trail.
  write(kit, 30, 9, "円");
  write(kit, 31, 9, "X");

  // The same texts with blanks where the halves are.
  Screen blanked = screenWithGraphics();
  PlaneKit blankKit(blanked);
  blankKit.SetTextColour(7);
  write(blankKit, 25, 8, "16時間14分 9秒 ");
  write(blankKit, 30, 9, " X");
  // And with the byte that the bytes alone would show.
  Screen stray = blanked;
  PlaneKit strayKit(stray);
  strayKit.SetTextColour(7);
  write(strayKit, 39, 8, "b");

  ASSERT_EQ(shown.text.at(39, 8).byte, 0x62);  // the plane keeps what was written
  EXPECT_EQ(textPlaneToUtf8(shown), textPlaneToUtf8(blanked));
  EXPECT_NE(textPlaneToUtf8(stray), textPlaneToUtf8(blanked));
  const std::string row8 = "16時間14分 9秒 ";
  EXPECT_EQ(textPlaneToUtf8(shown).substr(7 * 81 + 24, row8.size()), row8);

  const TerminalFrame frame = composeFrame(shown);
  EXPECT_EQ(frame, composeFrame(blanked));
  EXPECT_NE(composeFrame(stray), composeFrame(blanked));
  EXPECT_EQ(frameCell(frame, 39, 8).glyph, U' ');
  EXPECT_EQ(frameCell(frame, 30, 9).glyph, U' ');

  EXPECT_EQ(composeScreen(shown).pixels, composeScreen(blanked).pixels);
  EXPECT_NE(composeScreen(stray).pixels, composeScreen(blanked).pixels);
}

}  // namespace
}  // namespace mibo
