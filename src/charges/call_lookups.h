// What a loading looks up for each call instead of working it out again from the period
// table and the net names: which periods hold a date and at which day, whether the date
// is a holiday, and for each destination of a program's log the nets it belongs to and
// its entry in the destination table. Every answer is the one the plain computation
// gives; the lookups live for one loading (the names for one program's log in it).
#pragma once

#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

#include "state/context.h"

namespace mibo {

// What the periods of a loading say of one date.
struct DateFacts {
  // Bit p * kPeriodSlots + slot: period p of the slot (0 main, n + 1 net n) holds it.
  std::uint32_t held = 0;
  // Its DayIndex in each period that holds it, -1 where that lies outside the 40 slots.
  std::array<std::array<std::int8_t, kPeriodSlots>, 2> day{};
  bool holiday = false;  // isHolidayOrWeekend of the date and its day number
  bool holds(int p, int slot) const { return ((held >> (p * kPeriodSlots + slot)) & 1U) != 0; }
};

// The facts of every date the periods of one loading touch.
class DateLookup {
 public:
  explicit DateLookup(const Context& ctx);
  // The facts of a date; held is 0 when no period of the loading holds it.
  DateFacts facts(int year, int month, int day) const {
    const int key = year >= 0 && year <= 99 && month >= 0 && month <= 15 ? year * 16 + month : -1;
    if (key < 0 || monthSlot_[static_cast<std::size_t>(key)] < 0) return DateFacts{};
    if (day < 0 || day >= kDays) return compute(year, month, day);
    return months_[static_cast<std::size_t>(monthSlot_[static_cast<std::size_t>(key)])]
                  [static_cast<std::size_t>(day)];
  }

 private:
  static constexpr int kDays = 32;  // days 0-31 looked up; a stranger day is worked out
  DateFacts compute(int year, int month, int day) const;
  const Context& ctx_;
  int nets_;
  std::array<std::int8_t, 1600> monthSlot_{};
  std::vector<std::array<DateFacts, kDays>> months_;
};

// What the nets and the destination table say of each destination name of one program's
// log in one loading.
class NameLookup {
 public:
  NameLookup(const Context& ctx, int keyLength);
  int keyLength() const { return keyLength_; }
  struct Slot;
  // A destination name looked up once for the uses below.
  struct Name {
    std::string_view text;
    Slot* slot;  // nullptr: not held (too long, or no room left), worked out each time
  };
  Name look(std::string_view name) { return {name, find(name)}; }
  // The nets (bit n) one of whose names the destination matches.
  std::uint32_t nets(const Name& name);
  // Adds a call of the shown period to the destination table: as addCallToNameTable.
  void addToNameTable(Totals& totals, const Name& name, std::int32_t charge);

 private:
  static constexpr std::size_t kSlots = 512;  // a power of two
  static constexpr std::size_t kMaxNames = kSlots * 3 / 4;
  static constexpr std::int16_t kUnknown = -1;
  static constexpr std::int16_t kNotListed = -2;
  friend struct Slot;

 public:
  struct Slot {
    std::uint8_t length = 0;
    bool used = false;
    bool netsKnown = false;
    std::int16_t entry = kUnknown;  // destination table entry, kNotListed, or kUnknown
    std::uint32_t nets = 0;
    std::array<char, 35> name{};
  };

 private:
  // The slot of a name, or nullptr when it is not held and no room is left for it.
  Slot* find(std::string_view name);
  std::uint32_t matchNets(std::string_view name) const;

  const Context& ctx_;
  int keyLength_;
  std::vector<Slot> slots_;
  std::size_t held_ = 0;
};

// Both, for the calls of one program's log.
struct CallLookups {
  const DateLookup& dates;
  NameLookup names;
};

}  // namespace mibo
