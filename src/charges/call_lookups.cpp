// The lookups of a loading: the dates its periods touch, worked out once, and the
// destinations of each part of a log, each matched against the nets once and summed for
// the destination table.
#include <algorithm>

#include "charges/charges_internal.h"
#include "charges/loading.h"

namespace mibo {

// Only the first kMaxPassLoadings calendars are looked at, and slot 0 is the main period, so the
// slots run up to and including nets_.
DateLookup::DateLookup(const Context& ctx, std::span<const Calendar> calendars)
    : calendars_(calendars.first(std::min(calendars.size(), kMaxPassLoadings))),
      nets_(std::clamp(ctx.config.netCount, 0, kMaxNets)) {
  // -1 marks a month without a table entry; the test for a negative index in mark relies on it.
  monthSlot_.fill(-1);
  // Each period marks the days of its two months it holds, as compute() finds them.
  const auto mark = [&](std::size_t i, int p, int slot, int year, int month) {
    const int key = monthKey(year, month);
    if (key < 0) return;
    std::int16_t& index = monthSlot_[static_cast<std::size_t>(key)];
    if (index < 0) {
      // The size is read before emplace_back, so it is the position of the month about to be
      // added.
      index = static_cast<std::int16_t>(months_.size());
      months_.emplace_back();
      // The holiday flag is filled for the whole month, also for days that no period holds.
      for (int day = 0; day < kDays; ++day) {
        months_.back()[static_cast<std::size_t>(day)].holiday =
            isHolidayOrWeekend(month, day, computeDayNumber(year, month, day));
      }
    }
    const Calendar& calendar = calendars_[i];
    const auto pi = static_cast<std::size_t>(p);
    const auto si = static_cast<std::size_t>(slot);
    for (int day = 0; day < kDays; ++day) {
      if (!isInPeriod(calendar, year, month, day, p, slot)) continue;
      DateFacts& facts = months_[static_cast<std::size_t>(index)][static_cast<std::size_t>(day)];
      // Tested before the bit is set, or every date would clash with itself. A period marks a day
      // once per calendar, so a set bit means an earlier calendar's same period and slot holds the
      // date too; the later calendar's day and loading then replace the earlier ones.
      if (facts.holds(p, slot)) facts.clash = clashes_ = true;
      facts.periods |= std::uint32_t{1} << (p * kPeriodSlots + slot);
      const int d = dayIndexInPeriod(calendar, month, day, p, slot);
      // The range is checked before narrowing to eight bits. A date outside the day slots gets -1
      // but still counts as held.
      facts.day[pi][si] = static_cast<std::int8_t>(d >= 0 && d < kDaySlots ? d : -1);
      facts.loading[pi][si] = static_cast<std::uint8_t>(i);
    }
  };
  for (std::size_t i = 0; i < calendars_.size(); ++i) {
    for (int p = 0; p <= 1; ++p) {
      for (int slot = 0; slot <= nets_; ++slot) {
        const AggregationPeriod& period =
            calendars_[i].periodTable[static_cast<std::size_t>(p)][static_cast<std::size_t>(slot)];
        mark(i, p, slot, period.startYear, period.startMonth);
        // A period can start and end in one month: with a start day of 31, nominal February runs
        // from 1 to 30 March. Marking March twice would make the period clash with itself.
        if (monthKey(period.endYear, period.endMonth) !=
            monthKey(period.startYear, period.startMonth)) {
          mark(i, p, slot, period.endYear, period.endMonth);
        }
      }
    }
  }
}

// Works out a single date by the same steps as the constructor's table, but reports a clash only
// in the facts it returns and leaves clashes_ alone.
DateFacts DateLookup::compute(int year, int month, int day) const {
  DateFacts facts;
  for (std::size_t i = 0; i < calendars_.size(); ++i) {
    const Calendar& calendar = calendars_[i];
    for (int p = 0; p <= 1; ++p) {
      for (int slot = 0; slot <= nets_; ++slot) {
        if (!isInPeriod(calendar, year, month, day, p, slot)) continue;
        const auto pi = static_cast<std::size_t>(p);
        const auto si = static_cast<std::size_t>(slot);
        if (facts.holds(p, slot)) facts.clash = true;
        facts.periods |= std::uint32_t{1} << (p * kPeriodSlots + slot);
        const int d = dayIndexInPeriod(calendar, month, day, p, slot);
        facts.day[pi][si] = static_cast<std::int8_t>(d >= 0 && d < kDaySlots ? d : -1);
        facts.loading[pi][si] = static_cast<std::uint8_t>(i);
      }
    }
  }
  facts.holiday = isHolidayOrWeekend(month, day, computeDayNumber(year, month, day));
  return facts;
}

// Returns null when nothing is kept. What it hands out still holds its former contents;
// PartLoadings::make does the clearing.
std::unique_ptr<LoadingSums> LoadingSumsPool::take() {
  const std::lock_guard<std::mutex> lock(mutex_);
  if (kept_.empty()) return nullptr;
  std::unique_ptr<LoadingSums> sums = std::move(kept_.back());
  kept_.pop_back();
  return sums;
}

void LoadingSumsPool::give(std::unique_ptr<LoadingSums> sums) {
  const std::lock_guard<std::mutex> lock(mutex_);
  kept_.push_back(std::move(sums));
}

// There is at least one entry even for zero loadings, because readingWasted reads entries_[0] once
// the size is 1.
PartLoadings::PartLoadings(const Context& ctx, int keyLength, const KnownNames* known,
                           std::size_t loadings, LoadingSumsPool* pool)
    : ctx_(ctx),
      keyLength_(keyLength),
      known_(known),
      pool_(pool),
      entries_(std::max<std::size_t>(loadings, 1)) {}

// Entries go back to the pool here, so the pool must outlive this object; without a pool they are
// simply freed.
PartLoadings::~PartLoadings() {
  if (pool_ == nullptr) return;
  for (auto& e : entries_) {
    if (e) pool_->give(std::move(e));
  }
}

void PartLoadings::make(std::unique_ptr<LoadingSums>& entry) {
  entry = pool_ != nullptr ? pool_->take() : nullptr;
  if (entry) {
    // Cleared as new, the room of its tier calls kept.
    std::vector<TierCall> tierCalls = std::move(entry->sums.tierCalls);
    tierCalls.clear();
    // The tier call vector was moved out first, since this assignment would otherwise drop its
    // buffer.
    entry->sums = PartSums{};
    entry->sums.tierCalls = std::move(tierCalls);
  } else {
    entry = std::make_unique<LoadingSums>();
  }
  // Built anew for a pooled entry as well, so no name or net match carries over from its former
  // use.
  entry->names.emplace(ctx_, keyLength_, known_);
}

// Each set bit of touched_ is the index of an entry, which must already be made. Clearing the
// lowest bit each round visits them in turn: binary 101 adds the reach to entries 0 and 2.
void PartLoadings::endCall(std::int64_t reach) {
  for (std::uint64_t bits = touched_; bits != 0; bits &= bits - 1) {
    entries_[static_cast<std::size_t>(__builtin_ctzll(bits))]->sums.reach += reach;
  }
}

bool PartLoadings::readingWasted() const {
  // With more loadings, a later call may yet count in another.
  return entries_.size() == 1 && entries_[0] && entries_[0]->sums.plain;
}

void PartLoadings::finish() {
  for (const auto& e : entries_) {
    if (e) e->names->finish();
  }
}

void PartLoadings::rememberIn(KnownNames& known, std::uint64_t fingerprint) const {
  for (const auto& e : entries_) {
    if (e) e->names->rememberIn(known, fingerprint);
  }
}

PartNames::PartNames(const Context& ctx, int keyLength, const KnownNames* known)
    : ctx_(ctx), keyLength_(std::clamp(keyLength, 0, kCallNameLength)), known_(known) {
  // Remembered matches hold only for the same net names and key length; with another fingerprint
  // they are ignored and every name is matched here.
  if (known_ != nullptr && known_->fingerprint != fingerprint(ctx, keyLength)) known_ = nullptr;
  const int nets = std::clamp(ctx.config.netCount, 0, kMaxNets);
  for (int n = 0; n < nets; ++n) {
    for (const std::string& slot : ctx.config.netTable[static_cast<std::size_t>(n)].names) {
      if (!slot.empty()) namedNets_ |= std::uint32_t{1} << n;
    }
  }
}

std::uint64_t PartNames::fingerprint(const Context& ctx, int keyLength) {
  // FNV-1a over the key length and every net's names, each name ended by a zero.
  std::uint64_t hash = 14695981039346656037ULL;
  const auto mix = [&](unsigned char c) { hash = (hash ^ c) * 1099511628211ULL; };
  const auto mixNumber = [&](int n) {
    // Four bytes, lowest first: 258 is mixed as 2, 1, 0, 0.
    for (int i = 0; i < 4; ++i)
      mix(static_cast<unsigned char>(static_cast<unsigned>(n) >> (8 * i)));
  };
  mixNumber(keyLength);
  const int count = std::clamp(ctx.config.netCount, 0, kMaxNets);
  mixNumber(count);
  for (int n = 0; n < count; ++n) {
    const NetEntry& net = ctx.config.netTable[static_cast<std::size_t>(n)];
    // The count keeps net boundaries apart: names a and b in one net followed by an empty net hash
    // the counts 2 and 0, one name in each net 1 and 1.
    mixNumber(static_cast<int>(net.names.size()));
    for (const std::string& name : net.names) {
      for (const char c : name) mix(static_cast<unsigned char>(c));
      mix(0);
    }
  }
  return hash;
}

// With key length 0 no text is stored and the result only tells empty from non-empty destinations.
// Otherwise destinations alike in their first keyLength_ characters share an entry: at length 3,
// "osaka" and "oslo" stay apart as "osa" and "osl".
std::uint32_t PartNames::look(std::string_view destination) {
  if (keyLength_ == 0) return destination.empty() ? kUnnamed : kNamed;
  const std::uint32_t name =
      table_.insert(destination.substr(0, static_cast<std::size_t>(keyLength_)));
  if (name == NameTable<int>::kNone) full_ = true;
  return name;
}

std::uint32_t PartNames::matchNets(std::string_view name) const {
  std::uint32_t nets = 0;
  const int count = std::clamp(ctx_.config.netCount, 0, kMaxNets);
  for (int n = 0; n < count; ++n) {
    if (detail::callMatchesNet(ctx_.config.netTable[static_cast<std::size_t>(n)], name,
                               keyLength_)) {
      nets |= std::uint32_t{1} << n;
    }
  }
  return nets;
}

std::uint32_t PartNames::nets(std::uint32_t name) {
  if (name == kNamed) return namedNets_;
  if (name >= kUnnamed) return 0;
  Name& entry = table_.value(name);
  // Matched on first use only. Zero is a valid answer, a name of no net, so an entry not yet asked
  // for needs its own mark.
  if (entry.nets == kUnknownNets) {
    const std::string_view text = table_.name(name);
    const std::uint32_t known = known_ != nullptr ? known_->nets.find(text) : NameTable<int>::kNone;
    // Marks only matches made here, which are the ones rememberIn passes on.
    entry.worked = known == NameTable<int>::kNone;
    entry.nets =
        static_cast<std::uint16_t>(entry.worked ? matchNets(text) : known_->nets.value(known));
  }
  return entry.nets;
}

// Charges of the shared key-length-0 names are summed in keyZero_, those of table names in their
// entries; a name that found no room is skipped.
void PartNames::list(std::uint32_t name, std::int32_t charge) {
  if (name == NameTable<int>::kNone) return;
  if (name == kNamed || name == kUnnamed) {
    KeyZero& k = keyZero_;
    if (name == kUnnamed) {
      k.unnamed = true;
      addSaturated(k.unnamedCharge, charge);
      return;
    }
    if (!k.named) {
      k.named = true;
      // Must be read at the first named call, when k.unnamed still tells whether an unnamed one
      // came before.
      k.namedFirst = !k.unnamed;
      k.firstNamed = charge;
    } else {
      // The first named charge is kept apart: for 30, 50, 20, firstNamed is 30, only 50 and 20
      // reach highest, and namedCharge becomes 100.
      keepHighest(k.highest, charge, [](std::int32_t c) { return c; });
    }
    addSaturated(k.namedCharge, charge);
    return;
  }
  Name& entry = table_.value(name);
  // A name enters listed_ once, in the order first met; charges of 10 and 15 give one place and
  // add 25.
  if (!entry.listed) {
    entry.listed = true;
    listed_.push_back(name);
  }
  addSaturated(entry.charge, charge);
}

namespace {

void addKnown(KnownNames& known, std::string_view name, std::uint32_t nets) {
  // Once the limit is reached nothing is stored, not even for a name already held.
  if (known.nets.size() >= KnownNames::kMaxKnownNames) return;
  if (const std::uint32_t at = known.nets.insert(name); at != NameTable<int>::kNone) {
    known.nets.value(at) = nets;
  }
}

}  // namespace

void PartNames::rememberIn(KnownNames& known, std::uint64_t fingerprint) const {
  // Net bits learned under another fingerprint would point at the wrong nets, so the whole store
  // is replaced.
  if (known.fingerprint != fingerprint) known = KnownNames{fingerprint, {}};
  for (std::uint32_t i = 0; i < table_.size(); ++i) {
    if (table_.value(i).worked) addKnown(known, table_.name(i), table_.value(i).nets);
  }
}

void PartNames::remember(KnownNames& known, const KnownNames& learned) {
  // Returns before the fingerprint check, so an empty set never wipes what is already known.
  if (learned.nets.size() == 0) return;
  if (known.fingerprint != learned.fingerprint) known = KnownNames{learned.fingerprint, {}};
  for (std::uint32_t i = 0; i < learned.nets.size(); ++i) {
    addKnown(known, learned.nets.name(i), learned.nets.value(i));
  }
}

}  // namespace mibo
