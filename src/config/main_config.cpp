// Reading the main configuration file: the '#' keys with their value lines, and the '@'
// lines of the communication programs with their log paths.
#include <cstddef>

#include "config/config.h"
#include "config/config_internal.h"
#include "platform/sjis.h"

namespace mibo {

namespace {
using config_detail::beginsWith;
using config_detail::blankText;
using config_detail::low16;
using config_detail::NumberedReader;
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

// Stores the value of one key, read from the value line now in the line buffer.
void storeKeyValue(Context& ctx, Key key, int paletteIndex) {
  MainSettings& s = ctx.config.settings;
  const LineBuffer& v = ctx.line;
  switch (key) {
    case Key::CDay:
      s.periodStartDay = low16(readNumberAt(v, 0, 3) + 1);
      break;
    case Key::TelBase:
      s.telBase = low16(readNumberAt(v, 0, 5));
      break;
    case Key::FeeTarget:
      s.feeTarget = readNumberAt(v, 0, 6);
      break;
    case Key::TeleJawsType:
      s.teleJawsType = low16(readNumberAt(v, 0, 1) - 1);
      break;
    case Key::GraphMax:
      s.graphMax[0] = low16(readNumberAt(v, 0, 5));
      break;
    case Key::GraphMx2:
      s.graphMax[1] = low16(readNumberAt(v, 0, 5));
      break;
    case Key::GraphType:
      s.graphType = low16(readNumberAt(v, 0, 1));
      break;
    case Key::WordColor:
      s.wordColor = low16(readNumberAt(v, 0, 2));
      break;
    case Key::SpecialParameter:
      s.specialParameter = low16(readNumberAt(v, 0, 2));
      break;
    case Key::TitleColor:
      s.titleColor = low16(readNumberAt(v, 0, 2));
      break;
    case Key::WindowTitleColor:
      s.windowTitleColor = low16(readNumberAt(v, 0, 2));
      break;
    case Key::BackColor:
      readColorTriple(ctx, 0);
      break;
    case Key::WindowColor:
      readColorTriple(ctx, 1);
      break;
    case Key::GraphColor:
      readColorTriple(ctx, paletteIndex);
      break;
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
    storeKeyValue(ctx, entry.key, paletteIndex);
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
int parseProgramLine(const LineBuffer& line, SoftwareEntry& entry) {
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
  if (i >= end) return -1;
  if (!ninthSeen) return k;
  entry.dateSeparators.fill('\0');
  entry.monthNameColumn = 0;
  const unsigned char first = line.at(ninthStart);
  if (ninthEnd > ninthStart && first >= '0' && first <= '9') {
    entry.monthNameColumn = low16(
        readNumberAt(line, static_cast<int>(ninthStart), static_cast<int>(ninthEnd - ninthStart)));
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
  const int values = parseProgramLine(ctx.line, entry);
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
  auto file = openInSearchList(ctx, ctx.options.configFileName);
  if (!file) return read;
  read.found = true;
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
