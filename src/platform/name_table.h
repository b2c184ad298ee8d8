// Short names, each with a value, found by hashing: the names a loading looks up for
// every call (destinations, the keys of the destination table). The names are kept one
// after another in chunks, so a table costs little more than their bytes and an index;
// it grows with the names, never with how often they are looked up.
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
  // The index of a name, added with a value-initialised value and mark 0 when it is not
  // held (`added` tells which); kNone for a name too long, or when the names would pass
  // 4 GiB. Indexes count from 0 in the order the names were added.
  std::uint32_t insert(std::string_view name, bool* added = nullptr) {
    if (added != nullptr) *added = false;
    if (name.size() > kLongest) return kNone;
    if (2 * (entries_.size() + 1) > slots_.size()) grow();
    const std::uint64_t hash = nameHash(name);
    const std::size_t at = slotOf(name, hash);
    std::uint32_t& slot = slots_[at];
    if (slot != 0) return slot - 1;
    if (chunks_.empty() || chunks_.back().size() + name.size() + 2 > kChunk) {
      if (chunks_.size() >= kMaxChunks) return kNone;
      chunks_.emplace_back();
    }
    if (entries_.size() + 1 >= kNone) return kNone;
    std::vector<char>& chunk = chunks_.back();
    entries_.push_back(
        {static_cast<std::uint32_t>((chunks_.size() - 1) * kChunk + chunk.size()), Value{}});
    chunk.push_back(static_cast<char>(name.size()));
    chunk.push_back(0);
    chunk.insert(chunk.end(), name.begin(), name.end());
    slot = static_cast<std::uint32_t>(entries_.size());
    tags_[at] = tagOf(hash);
    if (added != nullptr) *added = true;
    return slot - 1;
  }
  std::uint32_t size() const { return static_cast<std::uint32_t>(entries_.size()); }
  std::string_view name(std::uint32_t i) const {
    const char* bytes = bytesOf(i);
    return {bytes + 2, static_cast<unsigned char>(bytes[0])};
  }
  Value& value(std::uint32_t i) { return entries_[i].value; }
  const Value& value(std::uint32_t i) const { return entries_[i].value; }
  // A byte kept with each name, for what its owner needs to know besides the value.
  std::uint8_t mark(std::uint32_t i) const { return static_cast<std::uint8_t>(bytesOf(i)[1]); }
  void setMark(std::uint32_t i, std::uint8_t mark) {
    chunks_[entries_[i].at / kChunk][entries_[i].at % kChunk + 1] = static_cast<char>(mark);
  }
  // Lets the names' index go, for a table that is only read in order from now on: find
  // and insert may no longer be called.
  void dropIndex() {
    slots_ = {};
    tags_ = {};
  }
  void clear() { *this = NameTable{}; }
  // The same names with the same values and marks in the same order.
  bool operator==(const NameTable& other) const {
    if (size() != other.size()) return false;
    for (std::uint32_t i = 0; i < size(); ++i) {
      if (name(i) != other.name(i) || !(value(i) == other.value(i)) || mark(i) != other.mark(i)) {
        return false;
      }
    }
    return true;
  }

 private:
  // The names are kept in chunks of at most this many bytes, each as its length, its mark
  // and its bytes: a chunk that fills up is not moved again, and only the last one grows.
  static constexpr std::size_t kChunk = std::size_t{1} << 16;
  static constexpr std::size_t kMaxChunks = (std::size_t{1} << 32) / kChunk;
  struct Entry {
    std::uint32_t at;  // chunk * kChunk + where in the chunk its bytes begin
    Value value;
  };
  const char* bytesOf(std::uint32_t i) const {
    const std::uint32_t at = entries_[i].at;
    return chunks_[at / kChunk].data() + at % kChunk;
  }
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
      const char* bytes = bytesOf(slot - 1);
      if (static_cast<unsigned char>(bytes[0]) == name.size() &&
          sameBytes(bytes + 2, name.data(), name.size())) {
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

  std::vector<std::vector<char>> chunks_;
  std::vector<Entry> entries_;        // in the order added
  std::vector<std::uint32_t> slots_;  // index + 1 of a name, 0 free; a power of two
  std::vector<std::uint8_t> tags_;    // beside each slot in use, tagOf its name's hash
};

}  // namespace mibo
