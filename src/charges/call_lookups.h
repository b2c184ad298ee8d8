// What a loading looks up for each call instead of working it out again from the period
// table and the net names: which periods hold a date and at which day, whether the date
// is a holiday, and for each destination of a program's log the nets it belongs to and
// its entry in the destination table. Every answer is the one the plain computation
// gives; the lookups live for one loading (the names for one program's log in it).
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <string>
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

// What the calls of one program's log add to the totals, summed apart from them so that
// several logs can be read and added up side by side, then joined in program order
// (joinProgramSums): the fields as in Totals, for this program alone. What depends on
// the order of the calls across programs waits for the join: the destination table
// takes the listed names in the order they were first met, and the calls of nets billed
// in minute tiers are billed then, in the log's order.
// Aligned to a cache line, so that the sums of parts added up side by side never share
// one: two threads adding to neighbouring sums would pass it back and forth every call.
struct alignas(64) ProgramSums {
  std::int64_t logGrandTotal = 0;
  std::array<std::int32_t, 2> softwareCharge{};  // [p]
  std::array<std::int32_t, 2> softwareSeconds{};
  std::array<std::array<std::int32_t, 2>, kDaySlots> dayCharge{};  // [d][p]
  std::array<std::array<std::int32_t, 2>, kDaySlots> daySeconds{};
  std::int32_t nightCharge = 0;
  std::int32_t midnightChargeRaw = 0;
  std::int32_t teleJawsCharge = 0;
  std::array<std::array<std::int32_t, kMaxNets>, 2> netFee{};
  std::array<std::array<std::array<std::int32_t, kMaxNets>, 6>, 2> netRuleMinutes{};
  std::array<std::array<std::array<std::int32_t, kMaxNets>, kDaySlots>, 2> netDayMinutes{};
  std::array<std::array<std::array<std::int32_t, kMaxNets>, kDaySlots>, 2> netDayFee{};
  // The destinations of the shown period's calls, each name once in the order first met
  // with the sum of its charges; a name the key length cuts to nothing once per call.
  struct ListedName {
    std::string name;
    std::int64_t charge = 0;
  };
  std::vector<ListedName> names;
  // A call billed to a net of minute tiers: its period, the day slot (-1 outside) and
  // its billed minutes.
  struct TierCall {
    std::int8_t p = 0;
    std::int8_t net = 0;
    std::int8_t day = -1;
    std::int64_t minutes = 0;
  };
  std::vector<TierCall> tierCalls;
  // The destination names whose nets were worked out for these sums, for later loadings.
  std::vector<KnownName> newlyKnown;
  // The sum over the calls of the largest amount each adds to any one total: while the
  // totals stay this far from the 32-bit limits, no sum is ever held at a limit, and the
  // order in which the calls are added changes nothing.
  std::int64_t reach = 0;
  bool readError = false;
};

// A hash of a destination name: its first and last eight bytes and its length, mixed,
// since the names of one log differ in few places and this is done for every call.
inline std::size_t destinationHash(std::string_view name) {
  std::uint64_t head = 0;
  std::uint64_t tail = 0;
  const std::size_t n = std::min<std::size_t>(name.size(), 8);
  std::memcpy(&head, name.data(), n);
  std::memcpy(&tail, name.data() + name.size() - n, n);
  const std::uint64_t mixed =
      (head * 0x9E3779B97F4A7C15ULL) ^ (tail + name.size()) * 0xC2B2AE3D27D4EB4FULL;
  return static_cast<std::size_t>(mixed >> 40);
}

// What the nets and the destination table say of each destination name of one program's
// log in one loading.
class NameLookup {
 public:
  // `known` (nullptr: none) answers for the names it holds when their fingerprint is
  // this loading's; it is only read.
  NameLookup(const Context& ctx, int keyLength, const KnownNames* known = nullptr);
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
  // Lists a call of the shown period for the destination table (ProgramSums::names).
  void listName(ProgramSums& sums, const Name& name, std::int32_t charge);
  // The names whose nets this lookup worked out, not found in `known`.
  std::vector<KnownName> newlyKnown() const;

  // Which net names and key length a loading matches names with.
  static std::uint64_t fingerprint(const Context& ctx, int keyLength);
  // Adds names to `known`, made anew when its fingerprint is not this one; names that
  // find no room are left out.
  static void remember(KnownNames& known, std::uint64_t fingerprint,
                       const std::vector<KnownName>& names);

 private:
  static constexpr std::size_t kSlots = 512;  // a power of two
  static constexpr std::size_t kMaxNames = kSlots * 3 / 4;
  static constexpr std::int32_t kUnknown = -1;
  friend struct Slot;

 public:
  struct Slot {
    std::uint8_t length = 0;
    bool used = false;
    bool netsKnown = false;
    bool newlyKnown = false;        // its nets worked out here, not taken from `known`
    std::int32_t entry = kUnknown;  // its place in ProgramSums::names, or kUnknown
    std::uint32_t nets = 0;
    std::array<char, 35> name{};
  };

 private:
  // The slot of a name, or nullptr when it is not held and no room is left for it.
  Slot* find(std::string_view name);
  std::uint32_t matchNets(std::string_view name) const;
  // The nets of a name, from `known` when it holds the name.
  std::uint32_t netsOf(std::string_view name, bool& worked) const;

  const Context& ctx_;
  int keyLength_;
  const KnownNames* known_;
  std::vector<Slot> slots_;
  std::size_t held_ = 0;
};

// Both, for the calls of one program's log.
struct CallLookups {
  const DateLookup& dates;
  NameLookup names;
};

}  // namespace mibo
