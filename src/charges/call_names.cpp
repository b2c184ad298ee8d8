// The destination table of the shown period for the best-ten list: each call counts under
// the first entry that matches it over the entry's own length (or the key length), found
// by looking its name up cut at the lengths of the entries, and at its key length among
// the longer entries cut to it, so the cost per call stays small however many there are.
// Every destination is kept but those cut to nothing, of which the best ten needs only the
// highest.
#include <algorithm>

#include "charges/loading.h"

namespace mibo {

namespace {

constexpr std::uint32_t kNone = NameTable<std::int32_t>::kNone;

// Notes entry e cut to a key length shorter than it, when no earlier entry has that cut.
void indexCut(CallNameTable& t, std::uint32_t e, int length) {
  const std::string_view name = t.entries.name(e);
  const auto cut = static_cast<std::size_t>(length);
  if (name.size() <= cut) return;
  bool added = false;
  const std::uint32_t at = t.cuts.insert(name.substr(0, cut), &added);
  if (added) t.cuts.value(at) = e;
}

// Cuts every entry to a key length, the first time a call of that length needs them.
void cutEntries(CallNameTable& t, int length) {
  if (((t.cutLengths >> length) & 1U) != 0) return;
  t.cutLengths |= std::uint32_t{1} << length;
  for (std::uint32_t e = 0; e < t.entries.size(); ++e) indexCut(t, e, length);
}

// The first entry with a name, -1 for none: the first or the second entry, since only one
// is kept without a name.
std::int64_t firstNamed(const CallNameTable& t) {
  if (t.entries.size() > 0 && !t.entries.name(0).empty()) return 0;
  return t.entries.size() > 1 ? 1 : -1;
}

void addTo(CallNameTable& t, std::uint32_t e, std::int32_t charge) {
  std::int32_t& total = t.entries.value(e);
  addSaturated(total, charge);
  t.largestCharge = std::max(t.largestCharge, total);
}

// A new entry kept with its name; one whose bytes find no room (past 4 GiB of names) is
// not listed, its calls still counting in every total.
void makeEntry(CallNameTable& t, std::string_view name, int keyLength, std::int32_t charge) {
  bool added = false;
  const std::uint32_t e = t.entries.insert(name, &added);
  if (e == kNone) return;
  if (!added) {
    addTo(t, e, charge);
    return;
  }
  t.entries.value(e) = charge;
  t.entries.setMark(e, static_cast<std::uint8_t>(keyLength));
  t.entryLengths |= std::uint32_t{1} << name.size();
  for (int length = 1; length <= kCallNameLength; ++length) {
    if (((t.cutLengths >> length) & 1U) != 0) indexCut(t, e, length);
  }
  t.largestCharge = std::max(t.largestCharge, charge);
}

// A call under key length 0: a name cut to nothing counts under the first entry with a
// name, else it makes an entry of its own, which the calls after it never match; a call
// without a name counts under the first entry.
void addKeyZeroCall(CallNameTable& t, bool named, std::int32_t charge) {
  if (t.entries.size() == 0) {
    makeEntry(t, "", 0, charge);
  } else if (!named) {
    addTo(t, 0, charge);
  } else if (const std::int64_t first = firstNamed(t); first >= 0) {
    addTo(t, static_cast<std::uint32_t>(first), charge);
  } else {
    keepHighest(t.fixed, FixedCallName{t.entries.size(), charge},
                [](const FixedCallName& f) { return f.charge; });
    t.largestCharge = std::max(t.largestCharge, charge);
  }
}

}  // namespace

int findCallName(CallNameTable& t, std::string_view name, int keyLength) {
  const int key = std::clamp(keyLength, 0, kCallNameLength);
  if (name.empty()) {
    // An empty entry matches only an empty name; with no significant characters every
    // entry does.
    if (key == 0) return t.entries.size() > 0 ? 0 : -1;
    const std::uint32_t e = t.entries.find("");
    return e == kNone ? -1 : static_cast<int>(e);
  }
  if (key == 0) return static_cast<int>(firstNamed(t));
  const std::string_view cut = name.substr(0, std::min(name.size(), static_cast<std::size_t>(key)));
  // An entry made from the same cut under the same key length is the first to match it: no
  // entry before it matched when it was made.
  const std::uint32_t same = t.entries.find(cut);
  if (same != kNone && t.entries.mark(same) == key) return static_cast<int>(same);
  // An entry matches exactly when it is a beginning of the cut name (over its own length,
  // no longer than the key), or is longer than the key and begins with the cut name.
  std::uint32_t best = kNone;
  for (std::size_t length = 1; length <= cut.size(); ++length) {
    if (((t.entryLengths >> length) & 1U) == 0) continue;
    best = std::min(best, t.entries.find(cut.substr(0, length)));
  }
  if (cut.size() == static_cast<std::size_t>(key)) {
    cutEntries(t, key);
    if (const std::uint32_t at = t.cuts.find(cut); at != kNone) {
      best = std::min(best, t.cuts.value(at));
    }
  }
  return best == kNone ? -1 : static_cast<int>(best);
}

void addCallToNameTable(CallNameTable& t, std::string_view name, int keyLength,
                        std::int32_t charge) {
  const int key = std::clamp(keyLength, 0, kCallNameLength);
  if (key == 0) {
    addKeyZeroCall(t, !name.empty(), charge);
    return;
  }
  if (const int found = findCallName(t, name, key); found >= 0) {
    addTo(t, static_cast<std::uint32_t>(found), charge);
    return;
  }
  makeEntry(t, name.substr(0, std::min(name.size(), static_cast<std::size_t>(key))), key, charge);
}

void addPartNames(CallNameTable& t, const PartNames& names) {
  if (names.keyLength() > 0) {
    // Each name as its calls would: the first matches the same entry as every later one.
    for (const std::uint32_t name : names.listed()) {
      addCallToNameTable(t, names.name(name), names.keyLength(), names.charge(name));
    }
    return;
  }
  // Under key length 0 the order of the calls matters only for the first, which may make
  // the first entry; the calls without a name count under that one. The named calls after
  // it all count under the first entry with a name, or each makes an entry of its own.
  const PartNames::KeyZero& k = names.keyZero();
  if (k.namedFirst) addKeyZeroCall(t, true, k.firstNamed);
  if (k.unnamed) addKeyZeroCall(t, false, k.unnamedCharge);
  if (!k.named) return;
  if (const std::int64_t first = firstNamed(t); first >= 0) {
    addTo(t, static_cast<std::uint32_t>(first), k.namedCharge - (k.namedFirst ? k.firstNamed : 0));
    return;
  }
  if (!k.namedFirst) addKeyZeroCall(t, true, k.firstNamed);
  for (const std::int32_t charge : k.highest) addKeyZeroCall(t, true, charge);
}

std::size_t callNameCount(const CallNameTable& table) {
  return table.entries.size() + table.fixed.size();
}

std::vector<RankedCallName> rankCallNames(const CallNameTable& t, std::size_t count) {
  std::vector<RankedCallName> best;
  if (count == 0) return best;
  // In the order first met, each entry goes in after those with an equal charge or more.
  const auto consider = [&](std::string_view name, std::int32_t charge) {
    if (best.size() == count && charge <= best.back().charge) return;
    const auto at = std::upper_bound(
        best.begin(), best.end(), charge,
        [](std::int32_t value, const RankedCallName& entry) { return value > entry.charge; });
    best.insert(at, {name, charge});
    if (best.size() > count) best.pop_back();
  };
  std::size_t fixed = 0;
  for (std::uint32_t e = 0; e <= t.entries.size(); ++e) {
    for (; fixed < t.fixed.size() && t.fixed[fixed].before <= e; ++fixed) {
      consider({}, t.fixed[fixed].charge);
    }
    if (e < t.entries.size()) consider(t.entries.name(e), t.entries.value(e));
  }
  return best;
}

}  // namespace mibo
