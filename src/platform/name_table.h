// Short names, each with a value, found by hashing: the names a loading looks up for
// every call (destinations, the keys of the destination table). The names are kept one
// after another in one buffer, so a table costs little more than their bytes; it grows
// with the names, never with how often they are looked up.
#pragma once

#include <cstdint>
#include <cstring>
#include <limits>
#include <string_view>
#include <vector>

namespace mibo {

// A hash of a name: all its bytes, eight at a time, mixed. Every load has a fixed size
// (the last eight bytes overlap the ones before, a short name is read in overlapping
// halves): a copy of a varying size into a word would be stored and loaded again.
inline std::uint64_t nameHash(std::string_view name) {
  constexpr std::uint64_t kMix = 0xC2B2AE3D27D4EB4FULL;
  const char* p = name.data();
  const std::size_t n = name.size();
  std::uint64_t hash = 0x9E3779B97F4A7C15ULL ^ n;
  std::uint64_t word = 0;
  if (n >= 8) {
    for (std::size_t at = 0; at + 8 < n; at += 8) {
      std::memcpy(&word, p + at, 8);
      hash = (hash ^ word) * kMix;
      hash ^= hash >> 29;
    }
    std::memcpy(&word, p + n - 8, 8);
  } else if (n >= 4) {
    std::uint32_t low = 0;
    std::uint32_t high = 0;
    std::memcpy(&low, p, 4);
    std::memcpy(&high, p + n - 4, 4);
    word = low | (std::uint64_t{high} << 32);
  } else if (n > 0) {
    word = static_cast<unsigned char>(p[0]) |
           (std::uint64_t{static_cast<unsigned char>(p[n / 2])} << 8) |
           (std::uint64_t{static_cast<unsigned char>(p[n - 1])} << 16);
  }
  // A product carries its bits upward only: the final mixing brings them down again.
  hash = (hash ^ word) * kMix;
  hash = (hash ^ (hash >> 33)) * 0xFF51AFD7ED558CCDULL;
  return hash ^ (hash >> 33);
}

// True when n bytes at a and b are the same; inline, since names are short and every call
// of a loading compares one.
inline bool sameBytes(const char* a, const char* b, std::size_t n) {
  for (; n >= 8; n -= 8, a += 8, b += 8) {
    std::uint64_t x = 0;
    std::uint64_t y = 0;
    std::memcpy(&x, a, 8);
    std::memcpy(&y, b, 8);
    if (x != y) return false;
  }
  for (; n > 0; --n, ++a, ++b) {
    if (*a != *b) return false;
  }
  return true;
}

template <class Value>
class NameTable {
 public:
  // No name: what find gives for a name not held, insert for one it cannot hold.
  static constexpr std::uint32_t kNone = std::numeric_limits<std::uint32_t>::max();
  // The longest name held.
  static constexpr std::size_t kLongest = 255;

  // The index of a name, or kNone.
  std::uint32_t find(std::string_view name) const {
    if (slots_.empty() || name.size() > kLongest) return kNone;
    const std::uint64_t hash = nameHash(name);
    const std::uint32_t slot = slots_[slotOf(name, hash)];
    return slot == 0 ? kNone : slot - 1;
  }
  // The index of a name, added with a value-initialised value when it is not held
  // (`added` tells which); kNone for a name too long, or when the buffer of names would
  // pass 4 GiB. Indexes count from 0 in the order the names were added.
  std::uint32_t insert(std::string_view name, bool* added = nullptr) {
    if (added != nullptr) *added = false;
    if (name.size() > kLongest) return kNone;
    if (2 * (entries_.size() + 1) > slots_.size()) grow();
    const std::uint64_t hash = nameHash(name);
    const std::size_t at = slotOf(name, hash);
    std::uint32_t& slot = slots_[at];
    if (slot != 0) return slot - 1;
    if (bytes_.size() + name.size() + 1 > std::numeric_limits<std::uint32_t>::max() ||
        entries_.size() + 1 >= kNone) {
      return kNone;
    }
    entries_.push_back({static_cast<std::uint32_t>(bytes_.size()), Value{}});
    bytes_.push_back(static_cast<char>(name.size()));
    bytes_.insert(bytes_.end(), name.begin(), name.end());
    slot = static_cast<std::uint32_t>(entries_.size());
    tags_[at] = tagOf(hash);
    if (added != nullptr) *added = true;
    return slot - 1;
  }
  std::uint32_t size() const { return static_cast<std::uint32_t>(entries_.size()); }
  std::string_view name(std::uint32_t i) const {
    const std::uint32_t at = entries_[i].at;
    return {bytes_.data() + at + 1, static_cast<unsigned char>(bytes_[at])};
  }
  Value& value(std::uint32_t i) { return entries_[i].value; }
  const Value& value(std::uint32_t i) const { return entries_[i].value; }
  void clear() { *this = NameTable{}; }
  // The same names with the same values in the same order.
  bool operator==(const NameTable& other) const {
    if (size() != other.size()) return false;
    for (std::uint32_t i = 0; i < size(); ++i) {
      if (name(i) != other.name(i) || !(value(i) == other.value(i))) return false;
    }
    return true;
  }

 private:
  struct Entry {
    std::uint32_t at;  // where its length and bytes are in bytes_
    Value value;
  };
  // A few bits of a name's hash kept beside its slot, so that most other names in the
  // way are passed over without comparing their bytes.
  static std::uint8_t tagOf(std::uint64_t hash) { return static_cast<std::uint8_t>(hash >> 56); }
  // The slot that holds a name, or the free one where it would go.
  std::size_t slotOf(std::string_view name, std::uint64_t hash) const {
    const std::size_t mask = slots_.size() - 1;
    const std::uint8_t tag = tagOf(hash);
    for (std::size_t i = hash & mask;; i = (i + 1) & mask) {
      const std::uint32_t slot = slots_[i];
      if (slot == 0) return i;
      if (tags_[i] != tag) continue;
      const std::uint32_t at = entries_[slot - 1].at;
      if (static_cast<unsigned char>(bytes_[at]) == name.size() &&
          sameBytes(bytes_.data() + at + 1, name.data(), name.size())) {
        return i;
      }
    }
  }
  // Twice the slots, every name placed again; never more than half of them in use.
  void grow() {
    slots_.assign(slots_.empty() ? 16 : 2 * slots_.size(), 0);
    tags_.assign(slots_.size(), 0);
    const std::size_t mask = slots_.size() - 1;
    for (std::uint32_t e = 0; e < size(); ++e) {
      const std::uint64_t hash = nameHash(name(e));
      std::size_t i = hash & mask;
      while (slots_[i] != 0) i = (i + 1) & mask;
      slots_[i] = e + 1;
      tags_[i] = tagOf(hash);
    }
  }

  std::vector<char> bytes_;           // each name as its length, then its bytes
  std::vector<Entry> entries_;        // in the order added
  std::vector<std::uint32_t> slots_;  // index + 1 of a name, 0 free; a power of two
  std::vector<std::uint8_t> tags_;    // beside each slot in use, tagOf its name's hash
};

}  // namespace mibo
