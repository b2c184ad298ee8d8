// Memory files, harnesses, descriptions, the plain reference loading and the checks
// shared by the fuzz targets.
#include "fuzz_support.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <limits>
#include <new>
#include <sstream>
#include <type_traits>

#include "charges/charges.h"
#include "charges/charges_internal.h"
#include "charges/loading.h"

namespace mibo::fuzz {

namespace {

// Bytes of a memory file in the reads its schedule gives, then the end or an error.
class MemorySource : public ByteSource {
 public:
  // Keeps a reference to the file, not a copy, so the MemoryFile must outlive the source and keep
  // its address.
  MemorySource(const MemoryFile& file, bool whole) : file_(file), whole_(whole) {}

  // The next piece, never more than asked.
  long read(char* buffer, std::size_t size) override {
    const std::size_t total = file_.bytes.size();
    const bool failing = file_.errorAfter >= 0;
    // A planned error hides the bytes behind it: with 10 bytes and errorAfter 4, bytes 0 to 3 are
    // delivered and the next read returns -1. With errorAfter 20 all 10 bytes come first, then -1
    // where a sound file gives 0.
    const std::size_t limit =
        failing ? std::min(total, static_cast<std::size_t>(file_.errorAfter)) : total;
    if (pos_ >= limit) return failing ? -1 : 0;
    std::size_t n = std::min(size, limit - pos_);
    if (!whole_ && !file_.readSizes.empty()) {
      // Sizes are used in rotation, one per read. A size of 0 means no shortening, as a read of no
      // bytes would look like the end of the file. With sizes 3 and 0, a 10-byte file and a buffer
      // of 8, the reads give 3 and then 7 bytes.
      const std::uint8_t piece = file_.readSizes[turn_++ % file_.readSizes.size()];
      if (piece != 0) n = std::min<std::size_t>(n, piece);
    }
    std::memcpy(buffer, file_.bytes.data() + pos_, n);
    pos_ += n;
    return static_cast<long>(n);
  }

 private:
  const MemoryFile& file_;
  bool whole_;
  std::size_t pos_ = 0;
  std::size_t turn_ = 0;
};

// A memory file read by position: the reads a schedule of sizes cuts short (by the place
// they start at, so reads side by side need no shared turn), failing from the error on.
class MemoryRandomAccessFile : public RandomAccessFile {
 public:
  MemoryRandomAccessFile(const MemoryFile& file, const std::string& path, bool whole)
      : file_(file), whole_(whole) {
    identity_.device = 1;
    // The path stands in for the inode, so opening one path twice gives one identity, while
    // different paths practically always differ. Raising the file's version changes both times and
    // makes the same path look modified.
    identity_.inode = std::hash<std::string>{}(path);
    identity_.size = file.bytes.size();
    identity_.modifiedNs = file.version;
    identity_.changedNs = file.version;
  }
  long readAt(std::uint64_t offset, char* buffer, std::size_t size) const override {
    const std::size_t total = file_.bytes.size();
    const bool failing = file_.errorAfter >= 0;
    const std::size_t limit =
        failing ? std::min(total, static_cast<std::size_t>(file_.errorAfter)) : total;
    // The comparison is made in 64 bits before the offset is narrowed, and it keeps the
    // subtraction below from wrapping.
    if (offset >= limit) return failing ? -1 : 0;
    std::size_t n = std::min<std::size_t>(size, limit - static_cast<std::size_t>(offset));
    if (!whole_ && !file_.readSizes.empty()) {
      // The offset picks the size, so a repeated read at one place is cut the same way whatever
      // other reads run. With sizes 3, 5 and 2, a read at offset 3 gets at most 3 bytes and one at
      // offset 4 at most 5.
      const std::uint8_t piece = file_.readSizes[offset % file_.readSizes.size()];
      if (piece != 0) n = std::min<std::size_t>(n, piece);
    }
    std::memcpy(buffer, file_.bytes.data() + offset, n);
    return static_cast<long>(n);
  }
  const FileIdentity& identity() const override { return identity_; }
  bool settled() const override { return file_.settled; }

 private:
  const MemoryFile& file_;
  bool whole_;
  FileIdentity identity_;
};

// Points the standard output at /dev/null once, so the program's messages stay out of
// the fuzzer's report.
void silenceStandardOutput() {
  // The static's initializer does the work, which the language runs a single time; the value
  // itself carries nothing.
  static const bool done = [] {
    // Text still buffered goes to the old output; after dup2 it would be lost in /dev/null.
    std::fflush(stdout);
    const int fd = ::open("/dev/null", O_WRONLY);
    if (fd >= 0) {
      ::dup2(fd, STDOUT_FILENO);
      ::close(fd);
    }
    return true;
  }();
  (void)done;
}

// Text with every byte outside printable ASCII written as \xNN.
std::string visible(const std::string& text) {
  std::string out;
  for (const char c : text) {
    // Where char is signed, a byte such as 0x93 would be negative and print as more than two hex
    // digits.
    const auto b = static_cast<unsigned char>(c);
    // The backslash is escaped too, so a literal \x41 in the text comes out as \x5Cx41 and cannot
    // be mistaken for an escaped byte.
    if (b >= 0x20 && b < 0x7F && b != '\\') {
      out.push_back(c);
    } else {
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\x%02X", b);
      out += hex;
    }
  }
  return out;
}

// True when the text holds one of the bytes.
bool holdsAny(const std::string& text, std::string_view bytes) {
  return text.find_first_of(bytes) != std::string::npos;
}

// A 32-bit sum held at the limits, as the totals hold theirs.
std::int64_t saturated(std::int64_t value) {
  // The sum has to arrive already widened to 64 bits, or it would overflow before it is held.
  // 2147483647 + 10 comes back as 2147483647.
  return std::clamp<std::int64_t>(value, std::numeric_limits<std::int32_t>::min(),
                                  std::numeric_limits<std::int32_t>::max());
}

// Room for the contexts of the harnesses alive at one time, reused from run to run: a
// context is large, and fresh pages for it on every run cost more than the run itself.
// Every context is still constructed anew, so no state passes from one run to the next.
constexpr std::size_t kContextRooms = 2;
// Raw aligned bytes, so no Context is constructed at program start; newContext builds one in
// place. Two rooms suffice for a target that keeps two harnesses side by side to compare them; a
// third one alive ends the run.
alignas(Context) unsigned char contextRoom[kContextRooms][sizeof(Context)];
// Plain flags without a lock: harnesses are to be made and released on one thread at a time.
bool roomTaken[kContextRooms];

// A newly constructed context in a free room.
Context* newContext() {
  for (std::size_t i = 0; i < kContextRooms; ++i) {
    if (roomTaken[i]) continue;
    roomTaken[i] = true;
    return new (contextRoom[i]) Context();
  }
  // fail aborts, so the function has no path that ends without a context.
  fail("more harnesses alive than there is room for");
}

}  // namespace

// The deleter of a harness's context. The memory is static, so the destructor is called by hand
// and the room is marked free; delete must not be used on it.
void ContextRelease::operator()(Context* ctx) const {
  if (ctx == nullptr) return;
  // Destruction comes before the room is given back, so a room marked free holds no living
  // context.
  ctx->~Context();
  for (std::size_t i = 0; i < kContextRooms; ++i) {
    if (reinterpret_cast<unsigned char*>(ctx) == contextRoom[i]) roomTaken[i] = false;
  }
}

// Tells whether a reader that stops at the DOS end mark 0x1A meets the planned error first.
// Without a mark, find returns npos, which is above every limit, so the error counts as reached.
// For the bytes a, b, 0x1A, c an errorAfter of 2 gives true, since the mark itself is not
// delivered, and 3 gives false.
bool errorReached(const MemoryFile& file) {
  if (file.errorAfter < 0) return false;
  const std::size_t limit = std::min(file.bytes.size(), static_cast<std::size_t>(file.errorAfter));
  return file.bytes.find('\x1A') >= limit;
}

// The context points at the clock, keys and files inside the same harness. The harness lives on
// the heap, so those addresses hold when the unique_ptr is moved.
std::unique_ptr<Harness> makeHarness() {
  silenceStandardOutput();
  auto h = std::make_unique<Harness>();
  h->ctx.reset(newContext());
  h->ctx->clock = &h->clock;
  h->ctx->keys = &h->keys;
  // Both openers look into the files when a path is opened, not now. A target can therefore add
  // files and set wholeReads after this returns, as long as it does so before the reading starts.
  MemoryFiles* files = &h->files;
  h->ctx->openFile = [files](const std::string& path) -> std::unique_ptr<DosLineReader> {
    const auto it = files->files.find(path);
    // A path not in the map opens as null, which is how a missing file is played.
    if (it == files->files.end()) return nullptr;
    return std::make_unique<DosLineReader>(
        std::make_unique<MemorySource>(it->second, files->wholeReads));
  };
  // The same lookup for readers that go by position; the path is passed on because the file's
  // identity is made from it.
  h->ctx->openLog = [files](const std::string& path) -> std::unique_ptr<RandomAccessFile> {
    const auto it = files->files.find(path);
    if (it == files->files.end()) return nullptr;
    return std::make_unique<MemoryRandomAccessFile>(it->second, path, files->wholeReads);
  };
  return h;
}

// Writes to the standard error because makeHarness has silenced the standard output. The abort is
// what libFuzzer takes as a crash, and it then keeps the input.
void fail(const std::string& what) {
  std::fprintf(stderr, "fuzz check failed: %s\n", what.c_str());
  std::fflush(stderr);
  std::abort();
}

std::string describe(const Configuration& config) {
  std::ostringstream out;
  const MainSettings& s = config.settings;
  out << "settings " << s.periodStartDay << ' ' << s.telBase << ' ' << s.feeTarget << ' '
      << s.teleJawsType << ' ' << s.graphMax[0] << ' ' << s.graphMax[1] << ' ' << s.graphType << ' '
      << s.wordColor << ' ' << s.specialParameter << ' ' << s.titleColor << ' '
      << s.windowTitleColor;
  for (const ColorTriple& c : s.paletteSettings)
    out << " (" << c.red << ',' << c.green << ',' << c.blue << ')';
  out << "\nprograms " << config.softwareCount << '\n';
  // The whole table is written, not just the first softwareCount entries, so something left in an
  // unused slot shows up as well. The net table below is treated alike.
  for (const SoftwareEntry& e : config.softwareTable) {
    // The separators are turned into a string with an explicit length, so zero bytes among them
    // appear as \x00 and do not cut the text short.
    out << visible(e.name) << ' ' << e.dateColumn << ' ' << e.timeColumn << ' ' << e.durationColumn
        << ' ' << e.chargeColumn << ' ' << e.destinationColumn << ' ' << e.destinationTrim << ' '
        << e.timeIsEnd << ' ' << e.keyLength << ' ' << e.monthNameColumn << ' '
        << visible(std::string(e.dateSeparators.data(), e.dateSeparators.size())) << ' '
        << visible(e.logPath) << '\n';
  }
  out << "nets " << config.netCount << '\n';
  for (const NetEntry& n : config.netTable) {
    out << visible(n.title) << " |";
    for (const std::string& name : n.names) out << ' ' << visible(name);
    out << " |";
    for (const FeeRule& r : n.rules)
      out << ' ' << r.amount << '/' << r.unitMinutes << '[' << r.low << ',' << r.high << ']';
    out << " | " << n.ruleCount << ' ' << static_cast<int>(n.ruleKind) << ' ' << n.baseFee << ' '
        << n.feeMin << ' ' << n.feeMax << ' ' << n.changeSec << ' ' << n.fix << ' '
        << n.periodStartDay << ' ' << n.graphMax[0] << ' ' << n.graphMax[1] << ' ' << n.graphType
        << ' ' << n.target << '\n';
  }
  return out.str();
}

// Returns the names of the parts that differ, joined by commas, and an empty string when none of
// the compared parts does.
std::string totalsDifference(const Totals& a, const Totals& b) {
  std::string out;
  const auto note = [&out](const std::string& name, const auto& x, const auto& y) {
    if (!(x == y)) out += (out.empty() ? "" : ", ") + name;
  };
  // The call figures are taken out of the totals as one block and compared with a single ==.
  const CallFigures& x = a;
  const CallFigures& y = b;
  if (!(x == y)) {
    // Where the first figure that differs lies, for finding its name.
    std::size_t at = 0;
    // The bytes serve to locate a difference that == has already found. The offset may lie inside
    // a figure: on a little-endian machine the values 1 and 257 share their first byte, so the
    // place reported is one past the figure's start.
    const auto* p = reinterpret_cast<const unsigned char*>(&x);
    const auto* q = reinterpret_cast<const unsigned char*>(&y);
    while (at < sizeof(CallFigures) && p[at] == q[at]) ++at;
    note("the call figures (from byte " + std::to_string(at) + ")", x, y);
  }
  note("logGrandTotal", a.logGrandTotal, b.logGrandTotal);
  note("periodTelCharge", a.periodTelCharge, b.periodTelCharge);
  note("periodSeconds", a.periodSeconds, b.periodSeconds);
  note("midnightCharge", a.midnightCharge, b.midnightCharge);
  note("callNames", a.callNames, b.callNames);
  note("netMerged", a.netMerged, b.netMerged);
  note("netExtraInfoFee", a.netExtraInfoFee, b.netExtraInfoFee);
  note("netSpecialDiscount", a.netSpecialDiscount, b.netSpecialDiscount);
  return out;
}

void checkConfiguration(const Configuration& config) {
  // The count is checked before it bounds the loop, as a larger one would index past the table.
  // The net count below follows the same order.
  check(config.softwareCount >= 0 && config.softwareCount <= kMaxPrograms, "softwareCount");
  for (int i = 0; i < config.softwareCount; ++i) {
    const SoftwareEntry& e = config.softwareTable[static_cast<std::size_t>(i)];
    check(e.name.size() <= 19, "program name longer than 19 bytes");
    check(!holdsAny(e.name, std::string_view("(,)\n", 4)), "program name holds ( , ) or LF");
    check(e.keyLength <= 25, "keyLength above 25");
    check(!holdsAny(e.logPath, "\n"), "log path holds a line feed");
    // A zero byte of the file may stand among the separators; it matches nothing.
    for (const char c : e.dateSeparators) {
      check(c != ',' && c != ')' && c != '\n', "date separator , ) or LF");
    }
    if (e.monthNameColumn != 0) {
      // A layout with a month name must leave the first separator zero; the two ways of reading a
      // date exclude each other.
      check(e.dateSeparators[0] == '\0', "month-name layout with date separators");
    }
  }
  check(config.netCount >= 0 && config.netCount <= kMaxNets, "netCount");
  for (int i = 0; i < config.netCount; ++i) {
    const NetEntry& n = config.netTable[static_cast<std::size_t>(i)];
    check(n.title.size() <= 39, "net title longer than 39 bytes");
    check(!holdsAny(n.title, "\n"), "net title holds a line feed");
    for (const std::string& name : n.names) {
      check(name.size() <= 39, "destination name longer than 39 bytes");
      check(!holdsAny(name, "\n"), "destination name holds a line feed");
    }
    check(n.names[9].empty(), "name slot 9 filled");
    check(n.ruleCount >= 0 && n.ruleCount <= 6, "ruleCount outside 0-6");
    // An enum can hold a number that has no name, so the kind is compared with each named value.
    check(n.ruleKind == RuleKind::None || n.ruleKind == RuleKind::TimeWindows ||
              n.ruleKind == RuleKind::MinuteTiers,
          "ruleKind outside 0-2");
  }
}

void checkClampedTotals(const Context& ctx) {
  const Totals& t = ctx.totals;
  check(t.periodTelCharge[0] >= 0 && t.periodTelCharge[1] >= 0, "period charge below zero");
  check(t.nightCharge >= 0, "night charge below zero");
  check(t.midnightCharge >= 0, "midnight charge below zero");
  check(t.teleJawsCharge >= 0, "TeleJaws charge below zero");
  check(t.callNames.fixed.size() <= kBestTen, "more destinations cut to nothing than shown");
  for (std::uint32_t i = 0; i < t.callNames.entries.size(); ++i) {
    check(t.callNames.entries.name(i).size() <= static_cast<std::size_t>(kCallNameLength),
          "destination entry longer than 25 bytes");
  }
  // -1 stands for the bare name, 0 to 10 for a search entry and 11 for a file found nowhere.
  check(ctx.search.adjustmentDirIndex >= -1 && ctx.search.adjustmentDirIndex <= 11,
        "adjustmentDirIndex");
}

// Loads the logs one after another, line by line, as a yardstick for other ways of loading. It
// shares parseLogLine and accumulateCall with the program, so a mistake inside those two would not
// show as a difference.
void referenceLoad(Context& ctx) {
  PeriodLoad load;
  startLoading(ctx);
  const int programs = std::clamp(ctx.config.softwareCount, 0, kMaxPrograms);
  for (int sw = 0; sw < programs; ++sw) {
    const auto si = static_cast<std::size_t>(sw);
    const std::string& path = ctx.config.softwareTable[si].logPath;
    // A context without an opener of its own falls back on real files.
    auto reader = ctx.openFile ? ctx.openFile(path) : openDosTextFile(path);
    if (reader) {
      // One record serves all lines of a log, so a field parseLogLine does not write keeps its
      // value from the line before.
      CallRecord call;
      while (reader->next(ctx.line)) {
        if (parseLogLine(ctx.config.softwareTable[si], ctx.line, call)) {
          accumulateCall(ctx, sw, call);
        }
      }
    }
    // Runs for a program whose log could not be opened too, so every program is closed in turn
    // before finishLoading.
    finishProgram(ctx.totals, sw);
  }
  finishLoading(ctx, load);
}

// A plain linear search in which the first matching entry takes the charge, so the order of the
// calls decides the result.
void ReferenceNames::add(const std::string& name, int keyLength, std::int32_t charge) {
  const auto key = static_cast<std::size_t>(std::clamp(keyLength, 0, kCallNameLength));
  for (std::size_t i = 0; i < names.size(); ++i) {
    const std::string& entry = names[i];
    bool match = false;
    if (entry.empty()) {
      // An empty entry takes nameless calls alone. Under the prefix rule below its k would be 0
      // and it would swallow every call.
      match = name.empty();
    } else {
      // The comparison covers the shorter of entry and key. With key 5, an entry N made by a call
      // named N also takes NIFTY, since k is 1; an entry NIFTY takes NIFTY-Serve, since k is 5.
      // Key 0 makes k 0, so the first entry with a name matches anything.
      const std::size_t k = std::min(entry.size(), key);
      match = name.size() >= k && name.compare(0, k, entry, 0, k) == 0;
    }
    if (match) {
      // The limit is applied at each addition, not at the end: 2147483640 + 100 - 50 gives
      // 2147483597, because the first step stops at 2147483647.
      charges[i] = saturated(charges[i] + charge);
      return;
    }
  }
  names.push_back(name.substr(0, std::min(name.size(), key)));
  charges.push_back(charge);
}

void ReferenceNames::compare(const Totals& totals) const {
  // The entries kept with their names: every entry but the empty ones after the first,
  // which only a named call under key length 0 makes and nothing matches again.
  std::vector<std::size_t> kept;
  bool empty = false;
  for (std::size_t i = 0; i < names.size(); ++i) {
    // For the names "", "" and NIFTY the kept indexes are 0 and 2.
    if (names[i].empty() && empty) continue;
    empty = empty || names[i].empty();
    kept.push_back(i);
  }
  const CallNameTable& t = totals.callNames;
  // Equal counts are required first, which keeps kept[e] in range in the loop below.
  check(t.entries.size() == kept.size(), "destination count " + std::to_string(t.entries.size()) +
                                             " against " + std::to_string(kept.size()));
  for (std::uint32_t e = 0; e < t.entries.size(); ++e) {
    const std::size_t i = kept[e];
    check(t.entries.name(e) == names[i], "destination entry " + std::to_string(e) + " '" +
                                             visible(std::string(t.entries.name(e))) +
                                             "' against '" + visible(names[i]) + "'");
    check(t.entries.value(e) == charges[i], "destination charge " + std::to_string(e) + ": " +
                                                std::to_string(t.entries.value(e)) + " against " +
                                                std::to_string(charges[i]));
  }
  // The best ten of every entry: highest charge first, equal ones in the order first met.
  std::vector<std::size_t> order(names.size());
  for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
  // Stability keeps ties in the order first met: charges 30, 50 and 30 give the order 1, 0, 2. All
  // names take part here, also the empty ones left out above, so rankCallNames must still account
  // for their charges.
  std::stable_sort(order.begin(), order.end(),
                   [&](std::size_t a, std::size_t b) { return charges[a] > charges[b]; });
  order.resize(std::min(order.size(), kBestTen));
  const std::vector<RankedCallName> best = rankCallNames(t, kBestTen);
  // Checked before the loop, which indexes best by the length of order.
  check(best.size() == order.size(), "the best ten's length");
  for (std::size_t k = 0; k < order.size(); ++k) {
    check(best[k].name == names[order[k]] && best[k].charge == charges[order[k]],
          "place " + std::to_string(k + 1) + " of the best ten: '" +
              visible(std::string(best[k].name)) + "' " + std::to_string(best[k].charge) +
              " against '" + visible(names[order[k]]) + "' " + std::to_string(charges[order[k]]));
  }
}

// Choices are taken from the end of the input, which leaves its front for rest. When the input is
// used up each further choice is 0, so short inputs still give a complete setup.
std::uint8_t Choices::byte() {
  if (size_ == 0) return 0;
  --size_;
  return data_[size_];
}

std::int16_t Choices::word() {
  // Two statements fix which byte is drawn first; within one expression the order would be open.
  // Input ending in 0x01, 0x02 gives 0x0201, or 513.
  const auto high = static_cast<std::uint16_t>(byte());
  const auto low = static_cast<std::uint16_t>(byte());
  return static_cast<std::int16_t>(static_cast<std::uint16_t>((high << 8) | low));
}

std::int16_t Choices::column() {
  // Columns a hostile configuration can give: before the line, at the buffer's edge,
  // and at the ends of the 16-bit range.
  static constexpr std::int16_t kFar[16] = {-32768, -32767, -1000, -40, -9,   -3,    -2,    200,
                                            248,    254,    255,   256, 1000, 32760, 32766, 32767};
  const std::uint8_t b = byte();
  // 240 is three times 80, so the values -1 to 78 come up equally often. Byte 0x50 gives -1, and
  // 0xF7 picks entry 7 of the table, 200.
  if (b < 0xF0) return static_cast<std::int16_t>(b % 80 - 1);
  return kFar[b - 0xF0];
}

// Returns what has not been drawn yet without using it up, so it belongs after the last choice.
std::string Choices::rest() const {
  return std::string(reinterpret_cast<const char*>(data_), size_);
}

CivilDate chooseToday(Choices& choices) {
  const int year = choices.below(100);
  CivilDate date;
  // The years run from 1980 to 2079: 80 becomes 1980 and 79 becomes 2079.
  date.year = year >= 80 ? 1900 + year : 2000 + year;
  date.month = 1 + choices.below(12);
  const bool leap = (date.year % 4 == 0 && date.year % 100 != 0) || date.year % 400 == 0;
  // daysInMonth is given no year, so the 29th of February is added here.
  const int length = date.month == 2 && leap ? 29 : daysInMonth(date.month);
  date.day = 1 + choices.below(length);
  return date;
}

// Cuts the bytes at each pair 0xFF 0xFF and returns exactly the number of parts asked for, at
// least one; those not reached stay empty. In the last part further pairs are kept as data, and so
// is a single 0xFF anywhere.
std::vector<std::string> splitParts(const std::string& bytes, std::size_t parts) {
  std::vector<std::string> out(std::max<std::size_t>(parts, 1));
  std::size_t part = 0;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    if (part + 1 < out.size() && i + 1 < bytes.size() && bytes[i] == '\xFF' &&
        bytes[i + 1] == '\xFF') {
      ++part;
      // Skips the pair's second byte. Of three 0xFF in a row the third therefore opens the next
      // part.
      ++i;
      continue;
    }
    out[part].push_back(bytes[i]);
  }
  return out;
}

MemoryFile chosenFile(Choices& choices) {
  MemoryFile file;
  const std::uint8_t mode = choices.byte();
  switch (mode & 3) {
    case 0:
      break;  // reads as large as asked
    case 1:
      file.readSizes = {choices.byte()};
      break;
    case 2:
      // A braced list is evaluated from left to right, so the three bytes are drawn in a fixed
      // order and an input replays alike.
      file.readSizes = {choices.byte(), choices.byte(), choices.byte()};
      break;
    default:
      file.readSizes = {1};
      break;
  }
  // One file in eight ends in a read error somewhere in its bytes.
  if ((mode & 0x70) == 0x70) {
    // The unsigned cast matters, as a negative errorAfter means no error: the word -1 becomes
    // 65535. A value past the file's end puts the error after its last byte.
    file.errorAfter = static_cast<std::uint16_t>(choices.word());
  }
  return file;
}

}  // namespace mibo::fuzz
