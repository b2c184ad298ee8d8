// Reading the net definition file: "#START" ... "#END" blocks of KEY:value lines with
// the nets' titles, destination names, fee rules and settings.
#include <cstddef>
#include <string_view>

#include "config/config.h"
#include "config/config_internal.h"
#include "platform/sjis.h"

namespace mibo {

namespace {
using config_detail::beginsWith;
using config_detail::blankText;
using config_detail::kAmount;
using config_detail::kClosingDay;
using config_detail::kScale;
using config_detail::low16;
using config_detail::noteNumber;
using config_detail::NumberedReader;
using config_detail::NumberRange;
using config_detail::textEnd;

// Display width of a title and of each destination name.
constexpr std::size_t kTextBytes = 39;
constexpr int kMaxNumberLength = 9;
constexpr std::int16_t kOpenTier = 32767;
constexpr int kMaxRuleDigit = 5;
constexpr NumberRange kUnit{1, 32767, " (minutes an amount pays for)"};
constexpr NumberRange kHour{0, 24, " (hours of a day)"};
constexpr NumberRange kMinute{0, 59, " (minutes of an hour)"};
constexpr NumberRange kGraphKind{1, 2, " (1 minutes, 2 fee)"};

// Column just after the ':' that follows from the given column, or -1 without one.
int valueStart(const LineBuffer& line, std::size_t from) {
  const std::size_t end = textEnd(line);
  for (std::size_t i = from; i < end; ++i) {
    if (line.text[i] == ':') return static_cast<int>(i + 1);
  }
  return -1;
}

// The number between two columns of the line buffer.
std::int32_t numberBetween(const LineBuffer& line, std::size_t from, std::size_t to) {
  if (to <= from) return 0;
  const std::size_t span = to - from;
  return readNumberAt(line, static_cast<int>(from),
                      span > kMaxNumberLength ? kMaxNumberLength : static_cast<int>(span));
}

// Notes a number between two columns that the reader read with numberBetween and stored
// as `used`.
void noteBetween(NumberedReader& reader, const LineBuffer& line, std::size_t from, std::size_t to,
                 const std::string& field, std::int64_t used, const NumberRange& range) {
  if (to <= from) return;
  noteNumber(reader, line, from, to, field, numberBetween(line, from, to), used, range,
             kMaxNumberLength);
}

// First column in [from, end) holding one of the marks, or end.
std::size_t findMark(const LineBuffer& line, std::size_t from, std::size_t end,
                     std::string_view marks) {
  for (std::size_t i = from; i < end; ++i) {
    if (marks.find(line.text[i]) != std::string_view::npos) return i;
  }
  return end;
}

// Reads the fee rule whose value starts at column `from`; sets the net's rule kind as
// the rule's form says.
void parseFeeRule(const LineBuffer& line, std::size_t from, FeeRule& rule, NetEntry& net,
                  NumberedReader& reader, const std::string& name) {
  const std::size_t end = textEnd(line);
  if (from >= end) {
    rule = FeeRule{0, 1, -1, -1};
    return;
  }
  std::size_t mark = findMark(line, from, end, "/[");
  rule.amount = low16(numberBetween(line, from, mark));
  noteBetween(reader, line, from, mark, name + " amount", rule.amount, kAmount);
  // Without '/' or '[' the amount is per minute, with no condition.
  rule.unitMinutes = 1;
  std::size_t scan = mark;
  if (mark < end && line.text[mark] == '/') {
    scan = findMark(line, mark + 1, end, "([");
    rule.unitMinutes = low16(numberBetween(line, mark + 1, scan));
    noteBetween(reader, line, mark + 1, scan, name + " unit", rule.unitMinutes, kUnit);
  }
  if (scan < end && line.text[scan] == '(') {
    // hh:mm-hh:mm up to ')' (or the line end when it is missing).
    net.ruleKind = RuleKind::TimeWindows;
    const std::size_t close = findMark(line, scan + 1, end, ")");
    const std::size_t colon1 = findMark(line, scan + 1, close, ":");
    const std::size_t dash = findMark(line, colon1 < close ? colon1 + 1 : close, close, "-");
    const std::size_t colon2 = findMark(line, dash < close ? dash + 1 : close, close, ":");
    const auto minuteOfDay = [&](std::size_t hourFrom, std::size_t colon, std::size_t stop,
                                 const char* end) {
      const std::int64_t hours = numberBetween(line, hourFrom, colon);
      const std::int64_t minutes = colon < stop ? numberBetween(line, colon + 1, stop) : 0;
      noteBetween(reader, line, hourFrom, colon, name + " window " + end + " hour", hours, kHour);
      if (colon < stop) {
        noteBetween(reader, line, colon + 1, stop, name + " window " + end + " minute", minutes,
                    kMinute);
      }
      return low16(hours * 60 + minutes);
    };
    rule.low = minuteOfDay(scan + 1, colon1, dash, "start");
    rule.high = dash < close ? minuteOfDay(dash + 1, colon2, close, "end") : std::int16_t{0};
    return;
  }
  if (scan < end && line.text[scan] == '[') {
    // lo-hi up to ']'; an empty hi (or none at all) leaves the tier open.
    net.ruleKind = RuleKind::MinuteTiers;
    const std::size_t close = findMark(line, scan + 1, end, "]");
    const std::size_t dash = findMark(line, scan + 1, close, "-");
    rule.low = low16(numberBetween(line, scan + 1, dash));
    rule.high = dash + 1 < close ? low16(numberBetween(line, dash + 1, close)) : kOpenTier;
    noteBetween(reader, line, scan + 1, dash, name + " tier low bound", rule.low, kAmount);
    if (dash + 1 < close) {
      noteBetween(reader, line, dash + 1, close, name + " tier high bound", rule.high, kAmount);
    }
    if (rule.low > rule.high && reader.notes != nullptr) {
      const std::string tier = std::to_string(rule.low) + "-" + std::to_string(rule.high);
      reader.notes->numbers.push_back({reader.lineNumber, name + " tier", tier,
                                       "has its low bound above its high bound",
                                       tier + ", which holds no minute"});
    }
    return;
  }
  net.ruleKind = RuleKind::None;
  rule.low = -1;
  rule.high = -1;
}

// The block being read: its record and the digit of its last FEE line.
struct Block {
  NetEntry net;
  int lastFeeDigit = -1;
  int startLine = 0;  // where its "#START" stands, for the notes
};

// A number value of a key line (empty: 0), or nothing when the line has no ':'; notes
// a value kept otherwise than written, or outside `range`.
bool numberValue(const LineBuffer& line, std::size_t keyLength, std::int16_t& field,
                 NumberedReader& reader, const std::string& name, const NumberRange& range) {
  const int start = valueStart(line, keyLength);
  if (start < 0) return false;
  const std::int32_t read = readNumberAt(line, start, kMaxNumberLength);
  field = low16(read);
  noteNumber(reader, line, static_cast<std::size_t>(start), textEnd(line), name, read, field, range,
             kMaxNumberLength);
  return true;
}

// A text value of a key line, cut to its display width at a character boundary.
void textValue(const LineBuffer& line, std::size_t keyLength, std::string& field) {
  const int start = valueStart(line, keyLength);
  if (start < 0) return;
  const auto from = static_cast<std::size_t>(start);
  field = cutSjis(std::string_view(line.text + from, textEnd(line) - from), kTextBytes);
}

// The digit at a column, or -1 when it is none.
int digitAt(const LineBuffer& line, std::size_t column) {
  const unsigned char c = line.at(column);
  return c >= '0' && c <= '9' ? c - '0' : -1;
}

// What one line inside a block did.
enum class BlockLine { Taken, End, NoKey, NoSlot, NoColon };

// A key with a number value: NoColon when the line has no ':'.
BlockLine numberKey(const LineBuffer& line, std::size_t keyLength, std::int16_t& field,
                    NumberedReader& reader, const NumberRange& range = kAmount) {
  const std::string name(line.text, keyLength);
  return numberValue(line, keyLength, field, reader, name, range) ? BlockLine::Taken
                                                                  : BlockLine::NoColon;
}

// A key with a text value.
BlockLine textKey(const LineBuffer& line, std::size_t keyLength, std::string& field) {
  if (valueStart(line, keyLength) < 0) return BlockLine::NoColon;
  textValue(line, keyLength, field);
  return BlockLine::Taken;
}

// One line inside a block.
BlockLine readBlockLine(Context& ctx, Block& block, NumberedReader& reader) {
  const LineBuffer& line = ctx.line;
  NetEntry& net = block.net;
  if (beginsWith(line, "TITLE")) return textKey(line, 5, net.title);
  if (beginsWith(line, "FEE") && digitAt(line, 3) >= 0) {
    const int k = digitAt(line, 3);
    if (k > kMaxRuleDigit) return BlockLine::NoSlot;  // no such rule: the line changes nothing
    const int start = valueStart(line, 4);
    if (start < 0) return BlockLine::NoColon;
    parseFeeRule(line, static_cast<std::size_t>(start), net.rules[static_cast<std::size_t>(k)], net,
                 reader, "FEE" + std::to_string(k));
    block.lastFeeDigit = k;
    return BlockLine::Taken;
  }
  if (beginsWith(line, "BASEFEE")) return numberKey(line, 7, net.baseFee, reader);
  if (beginsWith(line, "FEEMIN")) return numberKey(line, 6, net.feeMin, reader);
  if (beginsWith(line, "FEEMAX")) return numberKey(line, 6, net.feeMax, reader);
  if (beginsWith(line, "CHANGESEC")) return numberKey(line, 9, net.changeSec, reader);
  if (beginsWith(line, "C_DAY")) {
    const int start = valueStart(line, 5);
    if (start < 0) return BlockLine::NoColon;
    if (static_cast<std::size_t>(start) >= textEnd(line)) {
      net.periodStartDay = ctx.config.settings.periodStartDay;
    } else {
      const std::int32_t read = readNumberAt(line, start, kMaxNumberLength);
      net.periodStartDay = low16(read + 1);
      noteNumber(reader, line, static_cast<std::size_t>(start), textEnd(line), "C_DAY", read,
                 std::int64_t{net.periodStartDay} - 1, kClosingDay, kMaxNumberLength);
    }
    return BlockLine::Taken;
  }
  if (beginsWith(line, "FIX")) return numberKey(line, 3, net.fix, reader);
  if (beginsWith(line, "GRAPHMAX")) {
    const int d = digitAt(line, 8);
    if (d != 1 && d != 2) return BlockLine::NoSlot;
    return numberKey(line, 9, net.graphMax[static_cast<std::size_t>(d - 1)], reader, kScale);
  }
  if (beginsWith(line, "GRAPHTYPE")) return numberKey(line, 9, net.graphType, reader, kGraphKind);
  if (beginsWith(line, "TARGET")) return numberKey(line, 6, net.target, reader);
  if (beginsWith(line, "NAME")) {
    const int d = digitAt(line, 4);
    if (d < 1) return BlockLine::NoSlot;
    return textKey(line, 5, net.names[static_cast<std::size_t>(d - 1)]);
  }
  if (beginsWith(line, "#END")) return BlockLine::End;
  return BlockLine::NoKey;
}

// True for a line outside a block that would be a key inside one.
bool looksLikeBlockKey(const LineBuffer& line) {
  for (const char* key : {"TITLE", "FEE", "BASEFEE", "CHANGESEC", "C_DAY", "FIX", "GRAPHMAX",
                          "GRAPHTYPE", "TARGET", "NAME", "#END"}) {
    if (beginsWith(line, key)) return true;
  }
  return false;
}

// Notes a block line that changed nothing.
void noteBlockLine(NumberedReader& reader, BlockLine result, const LineBuffer& line) {
  switch (result) {
    case BlockLine::NoKey:
      if (beginsWith(line, "#START")) {
        reader.passOver(PassedOver::SecondStart, line);
      } else if (!blankText(line)) {
        reader.passOver(PassedOver::UnknownKey, line);
      }
      break;
    case BlockLine::NoSlot:
      reader.passOver(PassedOver::NoSuchSlot, line);
      break;
    case BlockLine::NoColon:
      reader.passOver(PassedOver::NoColon, line);
      break;
    case BlockLine::Taken:
    case BlockLine::End:
      break;
  }
}

// Closes a block: its rule count, and its place in the table while there is room.
void closeBlock(Context& ctx, Block& block, NumberedReader& reader) {
  block.net.ruleCount = static_cast<std::int16_t>(block.lastFeeDigit + 1);
  if (ctx.config.netCount >= kMaxNets) {
    reader.passOver(PassedOver::ExtraNet, block.startLine, block.net.title);
    return;
  }
  ctx.config.netTable[static_cast<std::size_t>(ctx.config.netCount)] = std::move(block.net);
  ++ctx.config.netCount;
}
}  // namespace

FileRead readNetDefinitions(Context& ctx, ReadNotes* notes) {
  FileRead read;
  auto file = openInSearchList(ctx, ctx.options.netFileName);
  if (!file) return read;
  read.found = true;
  NumberedReader reader{*file, notes};
  bool inBlock = false;
  Block block;
  while (reader.next(ctx.line)) {
    if (!inBlock) {
      if (beginsWith(ctx.line, "#START")) {
        block = Block{};
        block.startLine = reader.lineNumber;
        inBlock = true;
      } else if (looksLikeBlockKey(ctx.line)) {
        reader.passOver(PassedOver::OutsideBlock, ctx.line);
      }
      continue;
    }
    const BlockLine result = readBlockLine(ctx, block, reader);
    if (result == BlockLine::End) {
      closeBlock(ctx, block, reader);
      inBlock = false;
    } else {
      noteBlockLine(reader, result, ctx.line);
    }
  }
  // Only the blocks closed before a read error stand.
  read.readError = file->readError();
  if (read.readError) return read;
  // A block the file ends before its "#END" still counts.
  if (inBlock) {
    reader.passOver(PassedOver::UnclosedBlock, block.startLine, block.net.title);
    closeBlock(ctx, block, reader);
  }
  return read;
}

}  // namespace mibo
