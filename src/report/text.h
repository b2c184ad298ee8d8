// Text for the reports: the files' Shift-JIS turned into printable UTF-8, widths as a
// terminal or mail reader shows them, and numbers written for people.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace mibo {

// Shift-JIS to UTF-8 with every control character (C0, DEL, C1) shown as '?'.
std::string shownText(std::string_view sjisText);
// UTF-8 with every control character shown as '?' (line feeds too).
std::string printableUtf8(std::string_view utf8);
// Columns UTF-8 text takes: two for wide and full-width characters, one otherwise.
int displayWidth(std::string_view utf8);
// UTF-8 text cut to at most `columns` columns at a character boundary.
std::string cutToWidth(std::string_view utf8, int columns);
// A whole number with a comma between thousands: 1,000 and -12,345.
std::string grouped(std::int64_t value);

}  // namespace mibo
