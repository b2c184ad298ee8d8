// Build-time generator of mibo's compiled-in font: reads a Unifont .hex file and writes
// a C++ table of every glyph that a Shift-JIS (CP932) byte or byte pair can show, so the
// program needs no font file when it runs.
//
// Usage: mibo_fontgen FONT.hex OUTPUT.cpp
#include <iconv.h>

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

struct HexGlyph {
  int width = 0;                    // 8 or 16
  std::vector<std::uint16_t> rows;  // 16 rows, leftmost pixel in bit 15
};

// Value of one hexadecimal digit, or -1.
int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// Parses "XXXX:bitmap" lines of 8x16 or 16x16 glyphs; other lines are skipped.
bool readHexFont(const std::string& path, std::map<std::uint32_t, HexGlyph>& glyphs) {
  std::ifstream in(path);
  if (!in) return false;
  std::string line;
  while (std::getline(in, line)) {
    const auto colon = line.find(':');
    if (colon == std::string::npos || colon == 0 || colon > 6) continue;
    std::uint32_t code = 0;
    bool ok = true;
    for (std::size_t i = 0; i < colon; ++i) {
      const int d = hexDigit(line[i]);
      if (d < 0) ok = false;
      code = code * 16 + static_cast<std::uint32_t>(d < 0 ? 0 : d);
    }
    std::string bits = line.substr(colon + 1);
    while (!bits.empty() && (bits.back() == '\r' || bits.back() == ' ')) bits.pop_back();
    if (!ok || (bits.size() != 32 && bits.size() != 64)) continue;
    HexGlyph glyph;
    glyph.width = bits.size() == 32 ? 8 : 16;
    const std::size_t digitsPerRow = bits.size() / 16;
    for (std::size_t row = 0; row < 16 && ok; ++row) {
      std::uint32_t value = 0;
      for (std::size_t k = 0; k < digitsPerRow; ++k) {
        const int d = hexDigit(bits[row * digitsPerRow + k]);
        if (d < 0) ok = false;
        value = value * 16 + static_cast<std::uint32_t>(d < 0 ? 0 : d);
      }
      if (glyph.width == 8) value <<= 8;
      glyph.rows.push_back(static_cast<std::uint16_t>(value));
    }
    if (ok) glyphs[code] = glyph;
  }
  return true;
}

// Decodes CP932 bytes to one code point; 0 when they form no single character.
std::uint32_t decode(iconv_t cd, const std::string& bytes) {
  std::string input = bytes;
  char* in = input.data();
  std::size_t inLeft = input.size();
  unsigned char out[16] = {};
  char* outPtr = reinterpret_cast<char*>(out);
  std::size_t outLeft = sizeof out;
  const std::size_t rc = iconv(cd, &in, &inLeft, &outPtr, &outLeft);
  iconv(cd, nullptr, nullptr, nullptr, nullptr);
  if (rc == static_cast<std::size_t>(-1) || inLeft != 0 || sizeof out - outLeft != 4) return 0;
  return static_cast<std::uint32_t>(out[0]) | (static_cast<std::uint32_t>(out[1]) << 8) |
         (static_cast<std::uint32_t>(out[2]) << 16) | (static_cast<std::uint32_t>(out[3]) << 24);
}

// True for the first byte of a double-byte character.
bool isLead(unsigned b) {
  return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC);
}

// Every code point that the screen can show through CP932.
std::set<std::uint32_t> reachableCodePoints(iconv_t cd) {
  std::set<std::uint32_t> points;
  for (unsigned b = 0x20; b <= 0x7E; ++b) points.insert(b);
  points.insert(0xA5);  // 5C is shown as the yen sign
  for (unsigned b = 0xA1; b <= 0xDF; ++b) points.insert(0xFF61 + (b - 0xA1));
  points.insert(0x3013);  // shown for a double-byte code that has no character
  for (unsigned lead = 0x81; lead <= 0xFC; ++lead) {
    if (!isLead(lead)) continue;
    for (unsigned trail = 0x40; trail <= 0xFC; ++trail) {
      if (trail == 0x7F) continue;
      const std::string pair{static_cast<char>(lead), static_cast<char>(trail)};
      const std::uint32_t cp = decode(cd, pair);
      if (cp != 0) points.insert(cp);
    }
  }
  return points;
}

}  // namespace

// Writes the table; exits non-zero when the font is missing or holds no glyphs.
int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: mibo_fontgen FONT.hex OUTPUT.cpp\n";
    return 2;
  }
  std::map<std::uint32_t, HexGlyph> glyphs;
  if (!readHexFont(argv[1], glyphs) || glyphs.empty()) {
    std::cerr << "mibo_fontgen: cannot read glyphs from " << argv[1] << "\n";
    return 1;
  }
  iconv_t cd = iconv_open("UTF-32LE", "CP932");
  if (cd == reinterpret_cast<iconv_t>(-1)) {
    std::cerr << "mibo_fontgen: iconv has no CP932\n";
    return 1;
  }
  const std::set<std::uint32_t> points = reachableCodePoints(cd);
  iconv_close(cd);

  std::ostringstream out;
  out << "// Generated at build time by mibo_fontgen from GNU Unifont; do not edit.\n"
      << "#include \"present/font.h\"\n\n"
      << "namespace mibo::fontdata {\n\n"
      << "extern const FontGlyph kGlyphs[];\n"
      << "extern const std::size_t kGlyphCount;\n\n"
      << "const FontGlyph kGlyphs[] = {\n";
  std::size_t count = 0;
  char buffer[16];
  for (const std::uint32_t cp : points) {
    const auto it = glyphs.find(cp);
    if (it == glyphs.end() || cp > 0xFFFF || (cp >= 0xE000 && cp <= 0xF8FF)) continue;
    std::snprintf(buffer, sizeof buffer, "0x%04X", static_cast<unsigned>(cp));
    out << "    {" << buffer << ", " << it->second.width << ", {";
    for (std::size_t row = 0; row < 16; ++row) {
      std::snprintf(buffer, sizeof buffer, "0x%04X", static_cast<unsigned>(it->second.rows[row]));
      out << buffer << (row + 1 < 16 ? "," : "");
    }
    out << "}},\n";
    ++count;
  }
  out << "};\n\nconst std::size_t kGlyphCount = " << count << ";\n\n"
      << "}  // namespace mibo::fontdata\n";

  std::ofstream file(argv[2], std::ios::binary | std::ios::trunc);
  file << out.str();
  file.close();
  if (!file) {
    std::cerr << "mibo_fontgen: cannot write " << argv[2] << "\n";
    return 1;
  }
  return 0;
}
