// Padding marks of terminfo strings, as terminfo(5) describes them: a number of
// milliseconds with at most one decimal, then '*' (per line affected) and '/'
// (mandatory) in either order.
#include "present/terminfo_padding.h"

#include <algorithm>

namespace mibo {

namespace {

// The longest delay honoured, a second in tenths of a millisecond: padding is for old
// terminals, not for stalling the screen.
constexpr long kLongestTenthsOfMs = 10000;

// One padding mark at text[at] (just past "$<"); false when it is not one. tenths gets the delay
// in tenths of a millisecond, end the index past '>'.
bool parsePaddingMark(std::string_view text, std::size_t at, long& tenths, bool& perLine,
                      bool& mandatory, std::size_t& end) {
  std::size_t i = at;
  long whole = 0;
  bool digits = false;
  while (i < text.size() && text[i] >= '0' && text[i] <= '9') {
    whole = std::min(whole * 10 + (text[i] - '0'), kLongestTenthsOfMs);
    digits = true;
    ++i;
  }
  long tenth = 0;
  if (i < text.size() && text[i] == '.') {
    ++i;
    if (i < text.size() && text[i] >= '0' && text[i] <= '9') {
      tenth = text[i] - '0';
      digits = true;
      ++i;
    }
  }
  if (!digits) return false;
  perLine = false;
  mandatory = false;
  while (i < text.size() && (text[i] == '*' || text[i] == '/')) {
    if (text[i] == '*') perLine = true;
    if (text[i] == '/') mandatory = true;
    ++i;
  }
  if (i >= text.size() || text[i] != '>') return false;
  tenths = std::min(whole * 10 + tenth, kLongestTenthsOfMs);
  end = i + 1;
  return true;
}

}  // namespace

PaddingRules terminfoPaddingRules(bool xon, int paddingBaud, bool noPadCharacter,
                                  const char* padString, long baud) {
  PaddingRules rules;
  rules.advisoryToo = !xon && (paddingBaud <= 0 || baud >= paddingBaud);
  rules.canPad = !noPadCharacter;
  if (padString != nullptr && *padString != '\0') rules.padCharacter = *padString;
  rules.baud = baud;
  return rules;
}

std::string withPadding(std::string_view capability, int linesAffected, const PaddingRules& rules) {
  std::string out;
  out.reserve(capability.size());
  std::size_t i = 0;
  while (i < capability.size()) {
    long tenths = 0;
    bool perLine = false;
    bool mandatory = false;
    std::size_t end = 0;
    if (capability[i] != '$' || i + 1 >= capability.size() || capability[i + 1] != '<' ||
        !parsePaddingMark(capability, i + 2, tenths, perLine, mandatory, end)) {
      out.push_back(capability[i]);
      ++i;
      continue;
    }
    i = end;
    if (!(mandatory || rules.advisoryToo) || !rules.canPad) continue;
    if (perLine) tenths = std::min(tenths * std::max(linesAffected, 1), kLongestTenthsOfMs);
    // Ten bits a character on the line: baud / 10 characters a second.
    const long pads = tenths * std::max(rules.baud, 0L) / 100000;
    out.append(static_cast<std::size_t>(pads), rules.padCharacter);
  }
  return out;
}

}  // namespace mibo
