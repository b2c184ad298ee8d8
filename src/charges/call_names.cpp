// The destination table of the shown period for the best-ten list: each call counts under
// the first entry that matches it over the entry's own length (or the key length), found
// through a hash index of entry prefixes so the cost per call stays small and bounded.
#include <algorithm>
#include <cstring>

#include "charges/charges.h"
#include "charges/charges_internal.h"

namespace mibo {

namespace {

using Slot = CallNameIndex::Slot;
constexpr std::uint32_t kHashBasis = 2166136261U;
constexpr std::uint32_t kHashPrime = 16777619U;
constexpr std::size_t kSlotMask = CallNameIndex::kSlots - 1;
static_assert((CallNameIndex::kSlots & kSlotMask) == 0, "slot count must be a power of two");
static_assert(kCallNames * kCallNameLength * 3 / 2 < CallNameIndex::kSlots,
              "the index must never fill up");

// One more byte into a running prefix hash.
constexpr std::uint32_t hashStep(std::uint32_t hash, char c) {
  return (hash ^ static_cast<unsigned char>(c)) * kHashPrime;
}

// The slot that holds a key, or the free slot where it would go.
Slot& probe(const Totals& t, CallNameIndex& index, std::uint32_t hash, const char* key,
            int length) {
  std::size_t pos = hash & kSlotMask;
  for (;;) {
    Slot& slot = index.slots[pos];
    if (slot.entry < 0) return slot;
    if (slot.hash == hash && slot.length == length &&
        std::memcmp(t.callNameTable[static_cast<std::size_t>(slot.entry)].data(), key,
                    static_cast<std::size_t>(length)) == 0) {
      return slot;
    }
    pos = (pos + 1) & kSlotMask;
  }
}

// Adds entry i, the next one in table order, to the index.
void indexEntry(Totals& t, int i) {
  CallNameIndex& index = t.callNameIndex;
  const std::string& entry = t.callNameTable[static_cast<std::size_t>(i)];
  index.indexed = i + 1;
  if (entry.empty()) {
    if (index.firstEmpty < 0) index.firstEmpty = i;
    return;
  }
  if (index.firstNonEmpty < 0) index.firstNonEmpty = i;
  const int length = static_cast<int>(std::min<std::size_t>(entry.size(), kCallNameLength));
  std::uint32_t hash = kHashBasis;
  for (int j = 1; j <= length; ++j) {
    hash = hashStep(hash, entry[static_cast<std::size_t>(j - 1)]);
    Slot& slot = probe(t, index, hash, entry.data(), j);
    if (slot.entry < 0) {
      slot.entry = static_cast<std::int16_t>(i);
      slot.hash = hash;
      slot.length = static_cast<std::int16_t>(j);
    }
    // Entries come in table order, so the first one recorded is the first in the table.
    if (slot.prefixed < 0) slot.prefixed = static_cast<std::int16_t>(i);
    if (static_cast<std::size_t>(j) == entry.size() && slot.exact < 0) {
      slot.exact = static_cast<std::int16_t>(i);
    }
  }
}

// Brings the index up to the table: new entries are added, a shrunk table re-indexed.
void syncIndex(Totals& t) {
  const int count = std::clamp(t.callNameCount, 0, kCallNames);
  if (t.callNameIndex.indexed > count) t.callNameIndex = CallNameIndex{};
  while (t.callNameIndex.indexed < count) indexEntry(t, t.callNameIndex.indexed);
}

// The smaller of two entry numbers where -1 means none.
int firstOf(int a, int b) {
  if (a < 0) return b;
  if (b < 0) return a;
  return std::min(a, b);
}

}  // namespace

int findCallName(Totals& t, std::string_view name, int keyLength) {
  syncIndex(t);
  const int key = std::clamp(keyLength, 0, kCallNameLength);
  const CallNameIndex& index = t.callNameIndex;
  // With no significant characters every filled entry matches; an empty entry still
  // matches only an empty name.
  if (name.empty()) return key == 0 ? (index.indexed > 0 ? 0 : -1) : index.firstEmpty;
  if (key == 0) return index.firstNonEmpty;
  // An entry matches exactly when the entry cut to the key length is a prefix of the name
  // cut to it: an entry no longer than the key is a whole prefix, a longer one must agree
  // over all the key's characters.
  const int length =
      static_cast<int>(std::min<std::size_t>(name.size(), static_cast<std::size_t>(key)));
  int best = -1;
  std::uint32_t hash = kHashBasis;
  for (int j = 1; j <= length; ++j) {
    hash = hashStep(hash, name[static_cast<std::size_t>(j - 1)]);
    const Slot& slot = probe(t, t.callNameIndex, hash, name.data(), j);
    if (slot.entry < 0) break;  // no entry begins with this prefix, nor with a longer one
    best = firstOf(best, slot.exact);
    if (j == key) best = firstOf(best, slot.prefixed);
  }
  return best;
}

void addCallToNameTable(Totals& t, std::string_view name, int keyLength, std::int32_t charge) {
  const int found = findCallName(t, name, keyLength);
  if (found >= 0) {
    addSaturated(t.callNameCharge[static_cast<std::size_t>(found)], charge);
    return;
  }
  // A full table lists no more destinations; their calls still count in every total.
  if (t.callNameCount >= kCallNames) return;
  const auto i = static_cast<std::size_t>(t.callNameCount);
  const auto key = static_cast<std::size_t>(std::clamp(keyLength, 0, kCallNameLength));
  t.callNameTable[i].assign(name.substr(0, std::min(name.size(), key)));
  t.callNameCharge[i] = charge;
  ++t.callNameCount;
  indexEntry(t, static_cast<int>(i));
}

}  // namespace mibo
