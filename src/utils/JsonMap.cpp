#include "utils/JsonMap.h"

#include <cstring>
#include <functional>
#include <tuple>
#include <utility>

namespace ZelkorUtils {

namespace {

// Up to this many members a linear scan beats hashing the key.
constexpr std::size_t kScanLimit = 8;

// A fast hash of short keys, eight bytes at a time; lookups check the key itself, so its only
// job is to spread settings names ("popupConfig_17", "featureEnabled_3") over the slots.
std::size_t HashKey(std::string_view key) noexcept {
  constexpr std::uint64_t kMultiplier = 0x9E3779B97F4A7C15ULL;
  std::uint64_t hash = key.size() * kMultiplier;
  const char* p = key.data();
  std::size_t left = key.size();
  while (left >= 8) {
    std::uint64_t word = 0;
    std::memcpy(&word, p, 8);
    hash = (hash ^ word) * kMultiplier;
    hash ^= hash >> 29U;
    p += 8;
    left -= 8;
  }
  if (left > 0) {
    std::uint64_t word = 0;
    std::memcpy(&word, p, left);
    hash = (hash ^ word) * kMultiplier;
  }
  hash ^= hash >> 32U;
  hash *= kMultiplier;
  return static_cast<std::size_t>(hash ^ (hash >> 29U));
}

// The smallest power of two holding count members at most half full.
std::size_t SlotCountFor(std::size_t count) noexcept {
  std::size_t slots = 32;
  while (slots < count * 2) slots *= 2;
  return slots;
}

std::uint32_t ShortHash(std::size_t hash) noexcept { return static_cast<std::uint32_t>(hash); }

}  // namespace

JsonMap::JsonMap() noexcept = default;

JsonMap::JsonMap(std::initializer_list<Entry> entries) {
  for (const Entry& entry : entries) {
    Set(entry.first, entry.second);
  }
}

JsonMap::~JsonMap() = default;
JsonMap::JsonMap(const JsonMap& other) = default;
JsonMap& JsonMap::operator=(const JsonMap& other) = default;

JsonMap::JsonMap(JsonMap&& other) noexcept
    : _entries(std::move(other._entries)), _slots(std::move(other._slots)) {
  other._entries.clear();
  other._slots.clear();
}

JsonMap& JsonMap::operator=(JsonMap&& other) noexcept {
  if (this != &other) {
    _entries = std::move(other._entries);
    _slots = std::move(other._slots);
    other._entries.clear();
    other._slots.clear();
  }
  return *this;
}

std::size_t JsonMap::Size() const noexcept { return _entries.size(); }

bool JsonMap::IsEmpty() const noexcept { return _entries.empty(); }

bool JsonMap::Contains(std::string_view key) const noexcept { return Find(key) != nullptr; }

const JsonValue* JsonMap::Find(std::string_view key) const noexcept {
  const std::size_t index = FindIndex(key, _slots.empty() ? 0 : HashKey(key));
  return index < _entries.size() ? &_entries[index].second : nullptr;
}

JsonValue* JsonMap::Find(std::string_view key) noexcept {
  const std::size_t index = FindIndex(key, _slots.empty() ? 0 : HashKey(key));
  return index < _entries.size() ? &_entries[index].second : nullptr;
}

JsonMap JsonMap::FromEntries(std::vector<Entry> entries) {
  JsonMap map;
  map._entries = std::move(entries);
  std::vector<Entry>& all = map._entries;
  const bool indexed = all.size() > kScanLimit;
  if (indexed) map._slots.assign(SlotCountFor(all.size()), Slot{});
  // Members are kept in place up to `kept`; a repeat hands its value to the first one.
  std::size_t kept = 0;
  for (std::size_t i = 0; i < all.size(); ++i) {
    const std::size_t hash = indexed ? HashKey(all[i].first) : 0;
    const std::size_t first = indexed ? map.FindIndexIn(all[i].first, hash, kept) : map.ScanIndexIn(all[i].first, kept);
    if (first < kept) {
      all[first].second = std::move(all[i].second);
      continue;
    }
    if (kept != i) all[kept] = std::move(all[i]);
    if (indexed) map.InsertSlot(hash, kept);
    ++kept;
  }
  all.resize(kept);
  if (indexed && kept <= kScanLimit) map._slots.clear();
  return map;
}

std::size_t JsonMap::ScanIndexIn(std::string_view key, std::size_t count) const noexcept {
  for (std::size_t i = 0; i < count; ++i) {
    if (_entries[i].first == key) return i;
  }
  return count;
}

std::size_t JsonMap::FindIndexIn(std::string_view key, std::size_t hash, std::size_t count) const noexcept {
  const std::size_t mask = _slots.size() - 1;
  const std::uint32_t shortHash = ShortHash(hash);
  for (std::size_t i = hash & mask;; i = (i + 1) & mask) {
    const Slot& slot = _slots[i];
    if (slot.entry == 0) return count;
    if (slot.hash == shortHash && _entries[slot.entry - 1].first == key) return slot.entry - 1;
  }
}

void JsonMap::Set(std::string key, JsonValue value) { GetOrAdd(std::move(key)) = std::move(value); }

JsonValue& JsonMap::GetOrAdd(std::string key) {
  // Hash only once the index exists or is about to be built.
  const bool hashed = !_slots.empty() || _entries.size() >= kScanLimit;
  const std::size_t hash = hashed ? HashKey(key) : 0;
  const std::size_t found = FindIndex(key, hash);
  if (found < _entries.size()) {
    return _entries[found].second;
  }
  _entries.emplace_back(std::piecewise_construct, std::forward_as_tuple(std::move(key)), std::forward_as_tuple());
  if (!_slots.empty() && _entries.size() * 2 <= _slots.size()) {
    InsertSlot(hash, _entries.size() - 1);
  } else if (_entries.size() > kScanLimit) {
    Rehash(_slots.empty() ? 32 : _slots.size() * 2);
  }
  return _entries.back().second;
}

JsonMap::ConstIterator JsonMap::begin() const noexcept { return _entries.begin(); }

JsonMap::ConstIterator JsonMap::end() const noexcept { return _entries.end(); }

bool JsonMap::operator==(const JsonMap& other) const {
  if (_entries.size() != other._entries.size()) {
    return false;
  }
  for (const Entry& entry : _entries) {
    const JsonValue* theirs = other.Find(entry.first);
    if (theirs == nullptr || !(*theirs == entry.second)) {
      return false;
    }
  }
  return true;
}

std::size_t JsonMap::FindIndex(std::string_view key, std::size_t hash) const noexcept {
  if (_slots.empty()) {
    for (std::size_t i = 0; i < _entries.size(); ++i) {
      if (_entries[i].first == key) {
        return i;
      }
    }
    return _entries.size();
  }
  const std::size_t mask = _slots.size() - 1;
  const std::uint32_t shortHash = ShortHash(hash);
  for (std::size_t i = hash & mask;; i = (i + 1) & mask) {
    const Slot& slot = _slots[i];
    if (slot.entry == 0) {
      return _entries.size();
    }
    if (slot.hash == shortHash && _entries[slot.entry - 1].first == key) {
      return slot.entry - 1;
    }
  }
}

void JsonMap::InsertSlot(std::size_t hash, std::size_t entryIndex) noexcept {
  const std::size_t mask = _slots.size() - 1;
  std::size_t i = hash & mask;
  while (_slots[i].entry != 0) {
    i = (i + 1) & mask;
  }
  _slots[i] = Slot{ShortHash(hash), static_cast<std::uint32_t>(entryIndex + 1)};
}

void JsonMap::Rehash(std::size_t slotCount) {
  // slotCount is a power of two at least twice the member count, so probing always ends.
  _slots.assign(slotCount, Slot{});
  for (std::size_t i = 0; i < _entries.size(); ++i) {
    InsertSlot(HashKey(_entries[i].first), i);
  }
}

}  // namespace ZelkorUtils
