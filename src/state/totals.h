// Every total a period loading builds; the screens only read these.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "state/calendar.h"

namespace mibo {

// Destinations of one period the best-ten list ranks; further ones count in every total
// but are not listed.
constexpr int kCallNames = 100;
// Bytes of a destination the table compares at most.
constexpr int kCallNameLength = 25;

// Hash index over every prefix of every destination entry, so finding the entry of a
// call costs one probe per character of its key instead of a scan of all entries. It
// follows the table: a count that differs from the table's rebuilds it.
struct CallNameIndex {
  static constexpr int kSlots = 4096;  // 100 entries x 25 prefixes, kept under 2/3 full
  struct Slot {
    std::uint32_t hash = 0;
    std::int16_t entry = -1;  // an entry whose first `length` bytes are the key; -1 free
    std::int16_t length = 0;
    std::int16_t exact = -1;     // first entry equal to the key
    std::int16_t prefixed = -1;  // first entry that begins with the key
    bool operator==(const Slot&) const = default;
  };
  std::array<Slot, kSlots> slots{};
  int indexed = 0;  // entries indexed so far
  int firstEmpty = -1;
  int firstNonEmpty = -1;
  bool operator==(const CallNameIndex&) const = default;
};

// Every total of the shown main period (p = 0) and the one before (p = 1).
struct Totals {
  std::int32_t logGrandTotal = 0;
  std::array<std::array<std::int32_t, 10>, 2> softwareCharge{};   // [p][sw]
  std::array<std::array<std::int32_t, 10>, 2> softwareSeconds{};  // [p][sw]
  std::array<std::int32_t, 2> periodTelCharge{};
  std::array<std::int32_t, 2> periodSeconds{};
  // [d][p]; held in 32 bits so a long day online does not wrap.
  std::array<std::array<std::int32_t, 2>, kDaySlots> dayCharge{};
  std::array<std::array<std::int32_t, 2>, kDaySlots> daySeconds{};
  std::int32_t nightCharge = 0;
  std::int32_t midnightChargeRaw = 0;
  std::int32_t midnightCharge = 0;
  std::int32_t teleJawsCharge = 0;
  std::array<std::string, kCallNames> callNameTable{};
  std::array<std::int32_t, kCallNames> callNameCharge{};
  int callNameCount = 0;
  CallNameIndex callNameIndex;

  // Net totals, n = net index.
  std::array<std::array<std::int32_t, 10>, 2> netFee{};                                // [p][n]
  std::array<std::array<std::array<std::int32_t, 10>, 6>, 2> netRuleMinutes{};         // [p][r][n]
  std::array<std::array<std::array<std::int32_t, 10>, kDaySlots>, 2> netDayMinutes{};  // [p][d][n]
  std::array<std::array<std::array<std::int32_t, 10>, kDaySlots>, 2> netDayFee{};      // [p][d][n]
  std::array<std::int16_t, 10> netMerged{};
  std::array<std::int32_t, 10> netExtraInfoFee{};
  std::array<std::int32_t, 10> netSpecialDiscount{};
  bool operator==(const Totals&) const = default;
};

}  // namespace mibo
