// Fuzzes the log reader over random layouts: numeric and month-name dates, any date
// separators, both destination forms, start or end times, any key length, and columns
// anywhere (even far outside a line), for any program slot, today and closing days.
// The log is read twice: once by a period loading, by position in reads of chosen sizes,
// and once line by line with every line parsed whole and every call added; both must
// leave the same totals, and the destination table must be the one a plain linear
// scan builds. Every record must stay within its fields.
#include <string>

#include "charges/charges.h"
#include "fuzz_support.h"

namespace {

using mibo::fuzz::check;

// The layout, calendar and nets of one run, chosen from the input.
struct Setup {
  int program = 0;
  mibo::SoftwareEntry layout;
  int mainStartDay = 0;
  mibo::CivilDate today;
  int offset = 0;
  std::array<int, 4> netStartDays{};
  std::int16_t changeSec = 0;
  std::int16_t fix = 0;
};

// Chooses everything but the log's bytes.
Setup choose(mibo::fuzz::Choices& c) {
  Setup s;
  s.program = c.below(mibo::kMaxPrograms);
  mibo::SoftwareEntry& e = s.layout;
  e.name = "TERM";
  e.logPath = "term.log";
  e.dateColumn = c.column();
  e.timeColumn = c.column();
  e.durationColumn = c.column();
  e.chargeColumn = c.column();
  e.destinationColumn = c.column();
  // Bit 0: a name followed by further text; bit 1: the time is the call's end; bit 2: a
  // month-name date. The high bits pick the other values a layout may hold there.
  const std::uint8_t forms = c.byte();
  e.destinationTrim = (forms & 1) != 0 ? static_cast<std::int16_t>(1 + (forms >> 6)) : 0;
  e.timeIsEnd = (forms & 2) != 0 ? 1 : static_cast<std::int16_t>(((forms >> 3) & 1) * 2);
  // Key lengths as a configuration can store them: at most 25, perhaps negative.
  e.keyLength = static_cast<std::int16_t>(c.below(32) - 5);
  if ((forms & 4) != 0) {
    e.monthNameColumn = static_cast<std::int16_t>(c.column() + 1);
  } else {
    const int count = c.below(6);
    for (int i = 0; i < count; ++i) {
      e.dateSeparators[static_cast<std::size_t>(i)] = static_cast<char>(c.byte());
    }
  }
  s.mainStartDay = c.below(33);
  s.today = chooseToday(c);
  s.offset = -c.below(3);
  for (int& day : s.netStartDays) day = c.below(33);
  s.changeSec = static_cast<std::int16_t>(c.below(90));
  s.fix = static_cast<std::int16_t>(c.below(40));
  return s;
}

// Four nets, one of each rule kind and one whose rule has no unit, all with names the
// seed logs use.
void defineNets(mibo::Context& ctx, const Setup& s) {
  auto& nets = ctx.config.netTable;
  nets[0].title = "MYNET";
  nets[0].names[0] = "MYNET";
  nets[0].rules[0] = {10, 1, -1, -1};
  nets[0].ruleCount = 1;
  nets[1].title = "NIGHT";
  nets[1].names[0] = "[TEST]";
  nets[1].names[1] = "OTHER";
  nets[1].rules[0] = {10, 1, -1, -1};
  nets[1].rules[1] = {8, 1, 1380, 480};
  nets[1].rules[2] = {10, 3, 1140, 1380};
  nets[1].ruleCount = 3;
  nets[1].ruleKind = mibo::RuleKind::TimeWindows;
  nets[2].title = "TIERS";
  nets[2].names[0] = "MY";
  nets[2].rules[0] = {10, 1, -1, -1};
  nets[2].rules[1] = {10, 1, 0, 60};
  nets[2].rules[2] = {5, 1, 60, 32767};
  nets[2].ruleCount = 3;
  nets[2].ruleKind = mibo::RuleKind::MinuteTiers;
  nets[3].title = "MYNET";
  nets[3].names[0] = "N";
  nets[3].ruleCount = 0;
  for (std::size_t n = 0; n < 4; ++n) {
    nets[n].periodStartDay = static_cast<std::int16_t>(s.netStartDays[n]);
    nets[n].changeSec = s.changeSec;
    nets[n].fix = s.fix;
  }
  ctx.config.netCount = 4;
}

// A harness with the setup's program, nets and periods, the log in its files.
std::unique_ptr<mibo::fuzz::Harness> prepare(const Setup& s, const mibo::fuzz::MemoryFile& log,
                                             bool whole) {
  auto h = mibo::fuzz::makeHarness();
  mibo::Context& ctx = *h->ctx;
  h->files.files["term.log"] = log;
  h->files.wholeReads = whole;
  ctx.config.softwareTable[static_cast<std::size_t>(s.program)] = s.layout;
  ctx.config.softwareCount = s.program + 1;
  ctx.config.settings.periodStartDay = static_cast<std::int16_t>(s.mainStartDay);
  defineNets(ctx, s);
  h->clock.date = s.today;
  mibo::readToday(ctx);
  for (int step = 0; step > s.offset; --step) mibo::stepShownPeriod(ctx, -1);
  mibo::computeNetPeriods(ctx, s.offset);
  mibo::completeMainPeriodEnd(ctx, 0);
  mibo::completeMainPeriodEnd(ctx, 1);
  return h;
}

// What every accepted record must hold, whatever the line.
void checkRecord(const mibo::CallRecord& call, const mibo::SoftwareEntry& layout) {
  check(call.charge >= 0 && call.charge <= 999999, "charge outside 0-999999");
  check(call.destinationName.size() <= 35, "destination name longer than 35 bytes");
  check(call.destinationName.find('\n') == std::string::npos, "destination name holds LF");
  check(call.destinationName.find('\0') == std::string::npos, "destination name holds NUL");
  if (layout.timeIsEnd == 1) check(call.startSeconds >= 0, "start before midnight");
  if (layout.monthNameColumn != 0) {
    check(call.month >= 1 && call.month <= 13, "month-name date with another month");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  mibo::fuzz::Choices choices(data, size);
  const Setup s = choose(choices);
  mibo::fuzz::MemoryFile log = mibo::fuzz::chosenFile(choices);
  log.bytes = choices.rest();

  // As a period loading reads the log.
  const auto loaded = prepare(s, log, false);
  mibo::loadPeriod(*loaded->ctx);
  mibo::fuzz::checkClampedTotals(*loaded->ctx);

  // Line by line, every line parsed whole.
  const auto plain = prepare(s, log, true);
  mibo::Context& ctx = *plain->ctx;
  auto reader = ctx.openFile("term.log");
  check(reader != nullptr, "the log did not open");
  mibo::fuzz::ReferenceNames names;
  mibo::CallRecord call;
  while (reader->next(ctx.line)) {
    if (!mibo::parseLogLine(s.layout, ctx.line, call)) continue;
    checkRecord(call, s.layout);
    if (mibo::isInPeriod(ctx.calendar, call.year, call.month, call.day, 0, 0)) {
      names.add(call.destinationName, s.layout.keyLength, call.charge);
    }
  }
  mibo::fuzz::referenceLoad(ctx);
  names.compare(ctx.totals);

  const std::string difference = mibo::fuzz::totalsDifference(loaded->ctx->totals, ctx.totals);
  check(difference.empty(), "the log reading and the plain reading differ in " + difference);
  return 0;
}
