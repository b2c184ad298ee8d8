// The lookups of a loading: the dates its periods touch, worked out once, and the
// destination names of a program's log, each matched against the nets and the
// destination table once.
#include "charges/call_lookups.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include "charges/charges.h"
#include "charges/charges_internal.h"

namespace mibo {

DateLookup::DateLookup(const Context& ctx)
    : ctx_(ctx), nets_(std::clamp(ctx.config.netCount, 0, kMaxNets)) {
  monthSlot_.fill(-1);
  for (const auto& row : ctx.calendar.periodTable) {
    for (int slot = 0; slot <= nets_; ++slot) {
      const AggregationPeriod& period = row[static_cast<std::size_t>(slot)];
      for (const auto& [year, month] : {std::pair<int, int>{period.startYear, period.startMonth},
                                        std::pair<int, int>{period.endYear, period.endMonth}}) {
        if (year < 0 || year > 99 || month < 0 || month > 15) continue;
        std::int8_t& index = monthSlot_[static_cast<std::size_t>(year * 16 + month)];
        if (index >= 0) continue;
        index = static_cast<std::int8_t>(months_.size());
        months_.emplace_back();
        for (int day = 0; day < kDays; ++day) {
          months_.back()[static_cast<std::size_t>(day)] = compute(year, month, day);
        }
      }
    }
  }
}

DateFacts DateLookup::compute(int year, int month, int day) const {
  DateFacts facts;
  for (int p = 0; p <= 1; ++p) {
    for (int slot = 0; slot <= nets_; ++slot) {
      if (!isInPeriod(ctx_.calendar, year, month, day, p, slot)) continue;
      facts.held |= std::uint32_t{1} << (p * kPeriodSlots + slot);
      const int d = dayIndexInPeriod(ctx_.calendar, month, day, p, slot);
      facts.day[static_cast<std::size_t>(p)][static_cast<std::size_t>(slot)] =
          static_cast<std::int8_t>(d >= 0 && d < kDaySlots ? d : -1);
    }
  }
  facts.holiday = isHolidayOrWeekend(month, day, computeDayNumber(year, month, day));
  return facts;
}

namespace {

// The slot of `name` in an open-addressed table of names, or the free slot where it
// would go; the table always has a free slot.
template <class Slots>
auto& slotOf(Slots& slots, std::string_view name) {
  const std::size_t mask = slots.size() - 1;
  for (std::size_t i = destinationHash(name) & mask;; i = (i + 1) & mask) {
    auto& slot = slots[i];
    if (!slot.used || (slot.length == name.size() &&
                       std::memcmp(slot.name.data(), name.data(), name.size()) == 0)) {
      return slot;
    }
  }
}

}  // namespace

NameLookup::NameLookup(const Context& ctx, int keyLength, const KnownNames* known)
    : ctx_(ctx), keyLength_(keyLength), known_(known), slots_(kSlots) {
  if (known_ != nullptr &&
      (known_->slots.size() != kSlots || known_->fingerprint != fingerprint(ctx, keyLength))) {
    known_ = nullptr;
  }
}

std::uint64_t NameLookup::fingerprint(const Context& ctx, int keyLength) {
  // FNV-1a over the key length and every net's names, each name ended by a zero.
  std::uint64_t hash = 14695981039346656037ULL;
  const auto mix = [&](unsigned char c) { hash = (hash ^ c) * 1099511628211ULL; };
  const auto mixNumber = [&](int n) {
    for (int i = 0; i < 4; ++i)
      mix(static_cast<unsigned char>(static_cast<unsigned>(n) >> (8 * i)));
  };
  mixNumber(keyLength);
  const int count = std::clamp(ctx.config.netCount, 0, kMaxNets);
  mixNumber(count);
  for (int n = 0; n < count; ++n) {
    const NetEntry& net = ctx.config.netTable[static_cast<std::size_t>(n)];
    mixNumber(static_cast<int>(net.names.size()));
    for (const std::string& name : net.names) {
      for (const char c : name) mix(static_cast<unsigned char>(c));
      mix(0);
    }
  }
  return hash;
}

void NameLookup::remember(KnownNames& known, std::uint64_t fingerprint,
                          const std::vector<KnownName>& names) {
  if (known.slots.size() != kSlots || known.fingerprint != fingerprint) {
    known = KnownNames{fingerprint, std::vector<KnownName>(kSlots), 0};
  }
  for (const KnownName& name : names) {
    if (known.held >= kMaxNames) return;
    KnownName& slot = slotOf(known.slots, std::string_view(name.name.data(), name.length));
    if (slot.used) continue;
    slot = name;
    slot.used = true;
    ++known.held;
  }
}

std::vector<KnownName> NameLookup::newlyKnown() const {
  std::vector<KnownName> names;
  for (const Slot& slot : slots_) {
    if (!slot.newlyKnown) continue;
    KnownName& name = names.emplace_back();
    name.length = slot.length;
    name.nets = slot.nets;
    name.name = slot.name;
  }
  return names;
}

std::uint32_t NameLookup::netsOf(std::string_view name, bool& worked) const {
  if (known_ != nullptr && name.size() <= KnownName{}.name.size()) {
    const KnownName& slot = slotOf(known_->slots, name);
    if (slot.used) {
      worked = false;
      return slot.nets;
    }
  }
  worked = true;
  return matchNets(name);
}

NameLookup::Slot* NameLookup::find(std::string_view name) {
  if (name.size() > Slot{}.name.size()) return nullptr;
  Slot& slot = slotOf(slots_, name);
  if (!slot.used) {
    if (held_ >= kMaxNames) return nullptr;
    ++held_;
    slot.used = true;
    slot.length = static_cast<std::uint8_t>(name.size());
    std::memcpy(slot.name.data(), name.data(), name.size());
  }
  return &slot;
}

std::uint32_t NameLookup::matchNets(std::string_view name) const {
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

std::uint32_t NameLookup::nets(const Name& looked) {
  Slot* slot = looked.slot;
  bool worked = false;
  if (slot == nullptr) return netsOf(looked.text, worked);
  if (!slot->netsKnown) {
    slot->nets = netsOf(looked.text, worked);
    slot->netsKnown = true;
    slot->newlyKnown = worked;
  }
  return slot->nets;
}

void NameLookup::listName(ProgramSums& sums, const Name& looked, std::int32_t charge) {
  // Calls to one name count under one entry, whichever comes first, since entries are
  // only ever added behind the others; but an entry that the key length cuts to nothing
  // matches only an empty name, so a named call makes one of its own each time.
  Slot* slot = looked.slot;
  // A place past the entry's range is not kept: the call makes an entry of its own.
  if (slot == nullptr || (keyLength_ <= 0 && !looked.text.empty()) ||
      (slot->entry == kUnknown && sums.names.size() >= std::numeric_limits<std::int32_t>::max())) {
    sums.names.push_back({std::string(looked.text), charge});
    return;
  }
  if (slot->entry == kUnknown) {
    slot->entry = static_cast<std::int32_t>(sums.names.size());
    sums.names.push_back({std::string(looked.text), charge});
    return;
  }
  sums.names[static_cast<std::size_t>(slot->entry)].charge += charge;
}

}  // namespace mibo
