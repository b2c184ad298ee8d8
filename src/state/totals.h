// Every total a period loading builds; the screens only read these.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/name_table.h"
#include "state/calendar.h"
#include "state/configuration.h"

namespace mibo {

// The longest key length, and so the bytes of a destination the table compares at most.
constexpr int kCallNameLength = 25;

// The figures the calls of a loading add to. The totals hold them, and so do the sums of
// each part of a log added up apart, so that joining the sums, checking how far the
// totals lie from the 32-bit limits and clearing them each take every figure at once.
// Only 32-bit figures, without gaps: they are joined and checked as one run of them.
struct CallFigures {
  std::array<std::array<std::int32_t, kMaxPrograms>, 2> softwareCharge{};   // [p][sw]
  std::array<std::array<std::int32_t, kMaxPrograms>, 2> softwareSeconds{};  // [p][sw]
  // [d][p]; held in 32 bits so a long day online does not wrap.
  std::array<std::array<std::int32_t, 2>, kDaySlots> dayCharge{};
  std::array<std::array<std::int32_t, 2>, kDaySlots> daySeconds{};
  std::int32_t nightCharge = 0;
  std::int32_t midnightChargeRaw = 0;
  std::int32_t teleJawsCharge = 0;
  // Net figures, n = net index.
  std::array<std::array<std::int32_t, kMaxNets>, 2> netFee{};  // [p][n]
  std::array<std::array<std::array<std::int32_t, kMaxNets>, kMaxRules>, 2>
      netRuleMinutes{};  // [p][r][n]
  std::array<std::array<std::array<std::int32_t, kMaxNets>, kDaySlots>, 2>
      netDayMinutes{};  // [p][d][n]
  std::array<std::array<std::array<std::int32_t, kMaxNets>, kDaySlots>, 2>
      netDayFee{};  // [p][d][n]
  bool operator==(const CallFigures&) const = default;
};

// An entry made by a named call under key length 0 after the first: cut to nothing, it
// matches no later call, so only its charge and its place are kept, and only while it is
// among the highest of them.
struct FixedCallName {
  std::uint32_t before = 0;  // entries with a name kept that were made before it
  std::int32_t charge = 0;
  bool operator==(const FixedCallName&) const = default;
};

// The destination table of the shown period: entries in the order first met, each the
// first call's destination cut to its program's key length; a later call counts under
// the first entry whose first characters, as many as the entry has or the key length
// allows, it begins with. Kept names are never equal: a name equal to an entry counts
// under it (or under an earlier one).
struct CallNameTable {
  // Each entry's charge, and as its mark the key length of the program whose call made it.
  NameTable<std::int32_t> entries;
  std::vector<FixedCallName> fixed;  // the highest charges, in the order made
  // The entries longer than a key length, cut to it: the first entry each cut begins.
  // Made for a key length when a call of that length first needs it (bit L of cutLengths).
  NameTable<std::uint32_t> cuts;
  std::uint32_t cutLengths = 0;
  std::uint32_t entryLengths = 0;  // bit n: an entry of n bytes is kept
  std::int32_t largestCharge = 0;  // of any entry, kept or fixed
  // The same entries with the same charges in the same order.
  bool operator==(const CallNameTable& other) const {
    return entries == other.entries && fixed == other.fixed;
  }
};

// Every total of the shown main period (p = 0) and the one before (p = 1).
struct Totals : CallFigures {
  std::int32_t logGrandTotal = 0;
  std::array<std::int32_t, 2> periodTelCharge{};
  std::array<std::int32_t, 2> periodSeconds{};
  std::int32_t midnightCharge = 0;
  CallNameTable callNames;
  std::array<std::int16_t, kMaxNets> netMerged{};
  std::array<std::int32_t, kMaxNets> netExtraInfoFee{};
  std::array<std::int32_t, kMaxNets> netSpecialDiscount{};
  bool operator==(const Totals&) const = default;
};

}  // namespace mibo
