// Reading the main configuration file: the '#' keys with their value lines, and the '@'
// lines of the communication programs with their log paths.
#include <algorithm>
#include <cstddef>
#include <string>

#include "config/config.h"
#include "config/config_internal.h"
#include "platform/sjis.h"

namespace mibo {

namespace {
using config_detail::beginsWith;
using config_detail::blankText;
using config_detail::colorTripleSpans;
using config_detail::kAmount;
using config_detail::kClosingDay;
using config_detail::kScale;
using config_detail::low16;
using config_detail::noteNumber;
using config_detail::NumberedReader;
using config_detail::NumberRange;
using config_detail::textEnd;

// Display widths of the program fields.
constexpr std::size_t kNameBytes = 19;
constexpr std::size_t kSeparatorBytes = 5;
constexpr std::int16_t kMaxKeyLength = 25;
constexpr int kLayoutValues = 9;

// The keys in the order a key line is compared with them.
enum class Key {
  CDay,
  TelBase,
  FeeTarget,
  TeleJawsType,
  GraphMax,
  GraphMx2,
  GraphType,
  WordColor,
  SpecialParameter,
  TitleColor,
  WindowTitleColor,
  BackColor,
  WindowColor,
  GraphColor,
};

struct KeyEntry {
  const char* text;
  Key key;
};

constexpr KeyEntry kKeys[] = {
    {"#C_DAY", Key::CDay},
    {"#TELBASE", Key::TelBase},
    {"#FEETARGET", Key::FeeTarget},
    {"#TELEJAWSTYPE", Key::TeleJawsType},
    {"#GRAPHMAX", Key::GraphMax},
    {"#GRAPHMX2", Key::GraphMx2},
    {"#GRAPHTYPE", Key::GraphType},
    {"#WORDCOLOR", Key::WordColor},
    {"#SPECIALPARAMETER", Key::SpecialParameter},
    {"#TITLECOLOR", Key::TitleColor},
    {"#WINDOWTITLECOLOR", Key::WindowTitleColor},
    {"#BACKCOLOR", Key::BackColor},
    {"#WINDOWCOLOR", Key::WindowColor},
    {"#GRAPHCOLOR", Key::GraphColor},
};

// Column of the palette digit after "#GRAPHCOLOR".
constexpr std::size_t kGraphColorDigitColumn = 11;

constexpr NumberRange kColumn{1, 255, " (the columns a line is read in)"};
constexpr NumberRange kKeyLength{0, 25, ""};
constexpr NumberRange kCourse{1, 5, " (courses 1-4, 5 for none)"};
constexpr NumberRange kGraphKind{1, 2, " (1 yen, 2 minutes)"};
constexpr NumberRange kTextColour{0, 31, " (text colour numbers)"};
constexpr NumberRange kComponent{0, 15, " (a palette component)"};

// Stores the value of one key, read from the value line now in the line buffer; notes
// what it kept otherwise than written.
void storeKeyValue(Context& ctx, NumberedReader& reader, const char* keyText, Key key,
                   int paletteIndex) {
  MainSettings& s = ctx.config.settings;
  const LineBuffer& v = ctx.line;
  // A number of the first `width` characters, stored by `store`, which returns what mibo
  // goes on with in the terms of the file.
  const auto number = [&](int width, const NumberRange& range, auto store) {
    const std::int32_t read = readNumberAt(v, 0, width);
    const std::int64_t used = store(read);
    noteNumber(reader, v, 0, textEnd(v), keyText, read, used, range, width);
  };
  switch (key) {
    case Key::CDay:
      number(3, kClosingDay, [&](std::int32_t n) {
        s.periodStartDay = low16(n + 1);
        return std::int64_t{s.periodStartDay} - 1;
      });
      break;
    case Key::TelBase:
      number(5, kAmount, [&](std::int32_t n) { return s.telBase = low16(n); });
      break;
    case Key::FeeTarget:
      number(6, {0, 999999, ""}, [&](std::int32_t n) { return s.feeTarget = n; });
      break;
    case Key::TeleJawsType:
      number(1, kCourse, [&](std::int32_t n) {
        s.teleJawsType = low16(n - 1);
        return std::int64_t{s.teleJawsType} + 1;
      });
      break;
    case Key::GraphMax:
      number(5, kScale, [&](std::int32_t n) { return s.graphMax[0] = low16(n); });
      break;
    case Key::GraphMx2:
      number(5, kScale, [&](std::int32_t n) { return s.graphMax[1] = low16(n); });
      break;
    case Key::GraphType:
      number(1, kGraphKind, [&](std::int32_t n) { return s.graphType = low16(n); });
      break;
    // The kit takes a text colour number's low five bits, a component's low four.
    case Key::WordColor:
      number(2, kTextColour, [&](std::int32_t n) { return (s.wordColor = low16(n)) & 0x1F; });
      break;
    case Key::SpecialParameter:
      number(2, kTextColour,
             [&](std::int32_t n) { return (s.specialParameter = low16(n)) & 0x1F; });
      break;
    case Key::TitleColor:
      number(2, kTextColour, [&](std::int32_t n) { return (s.titleColor = low16(n)) & 0x1F; });
      break;
    case Key::WindowTitleColor:
      number(2, kTextColour,
             [&](std::int32_t n) { return (s.windowTitleColor = low16(n)) & 0x1F; });
      break;
    case Key::BackColor:
    case Key::WindowColor:
    case Key::GraphColor: {
      const int index = key == Key::BackColor ? 0 : key == Key::WindowColor ? 1 : paletteIndex;
      readColorTriple(ctx, index);
      const ColorTriple& c = s.paletteSettings[static_cast<std::size_t>(index)];
      const std::int16_t parts[3] = {c.red, c.green, c.blue};
      const char* names[3] = {" red", " green", " blue"};
      const auto spans = colorTripleSpans(v);
      for (std::size_t k = 0; k < 3; ++k) {
        const auto [from, to] = spans[k];
        const int width = static_cast<int>(std::min<std::size_t>(to - from, 9));
        noteNumber(reader, v, from, to, std::string(keyText) + names[k],
                   readNumberAt(v, static_cast<int>(from), width), parts[k] & 0x0F, kComponent, 9);
      }
      break;
    }
  }
}

// A key line in the buffer: each matching key takes the next line as its value, and
// that value line is compared with the later keys in turn.
void readKeyLine(Context& ctx, NumberedReader& reader) {
  bool matched = false;
  for (const KeyEntry& entry : kKeys) {
    if (!beginsWith(ctx.line, entry.text)) continue;
    int paletteIndex = 0;
    if (entry.key == Key::GraphColor) {
      // Only the digits 1 and 2 name a graph colour; any other leaves the line inert.
      const unsigned char digit = ctx.line.at(kGraphColorDigitColumn);
      if (digit != '1' && digit != '2') {
        if (!matched) reader.passOver(PassedOver::NoSuchSlot, ctx.line, digit);
        matched = true;
        continue;
      }
      paletteIndex = digit - '0' + 1;
    }
    matched = true;
    // A key on the last line has no value and is ignored.
    const LineBuffer keyLine = ctx.line;
    if (!reader.next(ctx.line)) {
      reader.passOver(PassedOver::NoValueLine, keyLine);
      return;
    }
    std::string keyText = entry.text;
    if (entry.key == Key::GraphColor) keyText += static_cast<char>('0' + paletteIndex - 1);
    storeKeyValue(ctx, reader, keyText.c_str(), entry.key, paletteIndex);
  }
  if (!matched) reader.passOver(PassedOver::UnknownKey, ctx.line);
}

// Reads a whole line, however many pieces the reader hands it over in, without its
// line feed; false when the file has no further line.
bool readWholeLine(Context& ctx, NumberedReader& reader, std::string& text) {
  if (!reader.next(ctx.line)) return false;
  text.assign(ctx.line.view());
  while (text.empty() || text.back() != '\n') {
    if (!reader.next(ctx.line)) return true;
    text.append(ctx.line.view());
  }
  text.pop_back();
  return true;
}

// Fills one program record from the '@' line in the buffer (the path comes later);
// returns how many layout values the line gave, -1 when it has no '('.
int parseProgramLine(const LineBuffer& line, SoftwareEntry& entry, NumberedReader& reader) {
  const std::size_t end = textEnd(line);
  std::size_t i = 1;
  // The name runs to the '('; a ',' or ')' before it would end a value, so the name
  // stops there too and never holds one.
  std::size_t nameEnd = 1;
  while (nameEnd < end && line.text[nameEnd] != '(' && line.text[nameEnd] != ',' &&
         line.text[nameEnd] != ')') {
    ++nameEnd;
  }
  entry.name = cutSjis(std::string_view(line.text + 1, nameEnd - 1), kNameBytes);
  while (i < end && line.text[i] != '(') ++i;
  // Without a '(' no value is reached, and every one stays 0.
  std::int32_t numbers[kLayoutValues] = {};
  std::pair<std::size_t, std::size_t> spans[kLayoutValues] = {};
  std::size_t start = i + 1;
  int k = 0;
  std::size_t ninthStart = 0;
  std::size_t ninthEnd = 0;
  bool ninthSeen = false;
  for (std::size_t pos = start; pos < end && k < kLayoutValues; ++pos) {
    const char c = line.text[pos];
    if (c != ',' && c != ')') continue;
    if (k == kLayoutValues - 1) {
      ninthStart = start;
      ninthEnd = pos;
      ninthSeen = true;
    } else {
      numbers[k] = readNumberAt(line, static_cast<int>(start), static_cast<int>(pos - start));
      spans[k] = {start, pos};
    }
    ++k;
    start = pos + 1;
  }
  entry.dateColumn = low16(numbers[0] - 1);
  entry.timeColumn = low16(numbers[1] - 1);
  entry.durationColumn = low16(numbers[2] - 1);
  entry.chargeColumn = low16(numbers[3] - 1);
  entry.destinationColumn = low16(numbers[4] - 1);
  entry.destinationTrim = low16(numbers[5]);
  entry.timeIsEnd = low16(numbers[6]);
  entry.keyLength = low16(numbers[7]);
  if (entry.keyLength > kMaxKeyLength) entry.keyLength = kMaxKeyLength;
  const std::int16_t columns[5] = {entry.dateColumn, entry.timeColumn, entry.durationColumn,
                                   entry.chargeColumn, entry.destinationColumn};
  const char* names[5] = {"date column", "time column", "duration column", "charge column",
                          "destination column"};
  for (int c = 0; c < 5 && c < k; ++c) {
    const auto ci = static_cast<std::size_t>(c);
    noteNumber(reader, line, spans[ci].first, spans[ci].second,
               "layout value " + std::to_string(c + 1) + " (" + names[ci] + ")", numbers[ci],
               std::int64_t{columns[ci]} + 1, kColumn, 9);
  }
  if (k > 7) {
    noteNumber(reader, line, spans[7].first, spans[7].second, "layout value 8 (key length)",
               numbers[7], entry.keyLength, kKeyLength, 9);
  }
  if (i >= end) return -1;
  if (!ninthSeen) return k;
  entry.dateSeparators.fill('\0');
  entry.monthNameColumn = 0;
  const unsigned char first = line.at(ninthStart);
  if (ninthEnd > ninthStart && first >= '0' && first <= '9') {
    const std::int32_t column =
        readNumberAt(line, static_cast<int>(ninthStart), static_cast<int>(ninthEnd - ninthStart));
    entry.monthNameColumn = low16(column);
    noteNumber(reader, line, ninthStart, ninthEnd, "layout value 9 (month name column)", column,
               entry.monthNameColumn, kColumn, 9);
    return k;
  }
  const std::string separators =
      cutSjis(std::string_view(line.text + ninthStart, ninthEnd - ninthStart), kSeparatorBytes);
  for (std::size_t j = 0; j < separators.size(); ++j) entry.dateSeparators[j] = separators[j];
  return k;
}

// A program line in the buffer: its record, then its log path from the next line.
void readProgramLine(Context& ctx, NumberedReader& reader) {
  SoftwareEntry entry;
  const int values = parseProgramLine(ctx.line, entry, reader);
  const LineBuffer programLine = ctx.line;
  const int number = reader.lineNumber;
  if (values < 0) {
    reader.passOver(PassedOver::NoLayout, programLine);
  } else if (values < kLayoutValues) {
    reader.passOver(PassedOver::ShortLayout, programLine, values);
  }
  // A program line on the last line has no path and is ignored.
  if (!readWholeLine(ctx, reader, entry.logPath)) {
    reader.passOver(PassedOver::NoLogPath, number,
                    std::string(programLine.text, textEnd(programLine)));
    return;
  }
  // The table holds ten programs; further lines (and their paths) are passed over.
  if (ctx.config.softwareCount >= kMaxPrograms) {
    reader.passOver(PassedOver::ExtraProgram, number,
                    std::string(programLine.text, textEnd(programLine)));
    return;
  }
  ctx.config.softwareTable[static_cast<std::size_t>(ctx.config.softwareCount)] = std::move(entry);
  ++ctx.config.softwareCount;
}
}  // namespace

FileRead readMainConfig(Context& ctx, ReadNotes* notes) {
  FileRead read;
  int found = -1;
  auto file = openInSearchList(ctx, ctx.options.configFileName, &found);
  if (!file) return read;
  read.found = true;
  ctx.search.configDirIndex = found;
  NumberedReader reader{*file, notes};
  while (reader.next(ctx.line)) {
    switch (ctx.line.at(0)) {
      case '#':
        readKeyLine(ctx, reader);
        break;
      case '@':
        readProgramLine(ctx, reader);
        break;
      case ';':
        break;  // a comment
      default:
        // Ignored as well; but a line of text where a key or a value was meant is worth
        // a note (a blank line, or the rest of a long line, is not).
        if (reader.startsLine && !blankText(ctx.line)) {
          reader.passOver(PassedOver::NotAKeyLine, ctx.line);
        }
        break;
    }
  }
  read.readError = file->readError();
  return read;
}

}  // namespace mibo
