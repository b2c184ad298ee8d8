// The padding of terminfo capability strings ("$<5>", "$<2*>", "$<100/>"): the delay an
// old terminal needs after a command, given as pad characters. It is sent only where the
// terminal needs it, and never as the text it is written in.
#pragma once

#include <string>
#include <string_view>

namespace mibo {

// What a terminal's entry and line say about padding.
struct PaddingRules {
  bool advisoryToo = false;  // also the padding without '/': no xon, at or above pb
  bool canPad = true;        // false with npc: no character pads
  char padCharacter = '\0';  // pad's first character, else NUL
  long baud = 0;             // the line's speed; pad characters fill ms x baud / 10000
};

// The rules of the terminal whose entry setupterm loaded, on a line of that speed:
// padding without '/' is for terminals without flow control (xon) at or above pb.
PaddingRules terminfoPaddingRules(bool xon, int paddingBaud, bool noPadCharacter,
                                  const char* padString, long baud);

// The capability with each padding mark replaced by the pad characters the rules ask
// for, or by nothing; linesAffected multiplies a mark written '*'. Text that only looks
// like a mark ("$<x>") is kept as it is.
std::string withPadding(std::string_view capability, int linesAffected, const PaddingRules& rules);

}  // namespace mibo
