#include "utils/JsonMap.h"

#include <cstring>
#include <memory>
#include <tuple>
#include <utility>

#include "utils/detail/JsonArena.h"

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

// The smallest power of two holding count members at most half full; none for maps that are scanned.
std::uint32_t SlotCountFor(std::size_t count) noexcept {
  if (count <= kScanLimit) return 0;
  std::size_t slots = 32;
  while (slots < count * 2) slots *= 2;
  return static_cast<std::uint32_t>(slots);
}

// Keeps the low 32 bits, enough to reject most mismatches before comparing strings.
std::uint32_t ShortHash(std::size_t hash) noexcept { return static_cast<std::uint32_t>(hash); }

// Settings keys often share a prefix and part at their end ("section_0", "section_1"), so the
// last byte is looked at first.
bool SameKey(const std::string& key, std::string_view other) noexcept {
  return key.size() == other.size() &&
         (other.empty() || (key.back() == other.back() && std::memcmp(key.data(), other.data(), other.size()) == 0));
}

}  // namespace

// The members, then the index: open-addressing slots holding a key's hash and its member's index
// plus one (0 = free). The index has room for twice the capacity, so probing always ends; it is
// in use once the map holds more than kScanLimit members.
struct JsonMap::Block {
  struct Slot {
    std::uint32_t hash;
    std::uint32_t entry;
  };

  static constexpr std::size_t kHeaderBytes = 24;

  detail::JsonArena* arena;  // Null for a block on the heap.
  std::uint32_t size;
  std::uint32_t capacity;
  std::uint32_t slotCount;
  bool indexed;

  static std::size_t Bytes(std::size_t capacity, std::size_t slotCount) noexcept {
    return kHeaderBytes + capacity * sizeof(Entry) + slotCount * sizeof(Slot);
  }

  // An empty block, on the heap or in the arena.
  static Block* New(std::size_t capacity, std::uint32_t slotCount, detail::JsonArena* arena) {
    static_assert(sizeof(Block) <= kHeaderBytes && kHeaderBytes % alignof(Entry) == 0,
                  "members start right after the header");
    const std::size_t bytes = Bytes(capacity, slotCount);
    void* memory = arena != nullptr ? arena->Allocate(bytes) : std::allocator<std::byte>().allocate(bytes);
    if (arena != nullptr) arena->AddReference();
    auto* block = ::new (memory) Block{arena, 0, static_cast<std::uint32_t>(capacity), slotCount, false};
    if (slotCount != 0) std::memset(block->Slots(), 0, slotCount * sizeof(Slot));
    return block;
  }

  Entry* Entries() noexcept { return reinterpret_cast<Entry*>(reinterpret_cast<std::byte*>(this) + kHeaderBytes); }
  Slot* Slots() noexcept { return reinterpret_cast<Slot*>(Entries() + capacity); }

  // The member with the key, or size when absent.
  std::size_t IndexOf(std::string_view key, std::size_t hash) noexcept {
    Entry* entries = Entries();
    if (!indexed) {
      for (std::size_t i = 0; i < size; ++i) {
        if (SameKey(entries[i].first, key)) return i;
      }
      return size;
    }
    const Slot* slots = Slots();
    const std::size_t mask = slotCount - 1;
    const std::uint32_t shortHash = ShortHash(hash);
    for (std::size_t i = hash & mask;; i = (i + 1) & mask) {
      const Slot& slot = slots[i];
      if (slot.entry == 0) return size;
      if (slot.hash == shortHash && SameKey(entries[slot.entry - 1].first, key)) return slot.entry - 1;
    }
  }

  std::size_t IndexOf(std::string_view key) noexcept { return IndexOf(key, indexed ? HashKey(key) : 0); }

  void InsertSlot(std::size_t hash, std::size_t entryIndex) noexcept {
    Slot* slots = Slots();
    const std::size_t mask = slotCount - 1;
    std::size_t i = hash & mask;
    while (slots[i].entry != 0) i = (i + 1) & mask;
    slots[i] = Slot{ShortHash(hash), static_cast<std::uint32_t>(entryIndex + 1)};
  }

  // Indexes every member; slotCount is non-zero.
  void BuildIndex() noexcept {
    std::memset(Slots(), 0, slotCount * sizeof(Slot));
    Entry* entries = Entries();
    for (std::size_t i = 0; i < size; ++i) InsertSlot(HashKey(entries[i].first), i);
    indexed = true;
  }
};

JsonMap::JsonMap(std::initializer_list<Entry> entries) {
  for (const Entry& entry : entries) {
    Set(entry.first, entry.second);
  }
}

void JsonMap::Release() noexcept {
  std::destroy_n(_block->Entries(), _block->size);
  if (detail::JsonArena* arena = _block->arena) {
    arena->Release();
  } else {
    std::allocator<std::byte>().deallocate(reinterpret_cast<std::byte*>(_block),
                                           Block::Bytes(_block->capacity, _block->slotCount));
  }
  _block = nullptr;
}

JsonMap::JsonMap(const JsonMap& other) {
  if (other.IsEmpty()) return;
  const std::size_t count = other._block->size;
  // Counted as they are made, so a copy that throws frees what it made.
  JsonMap copy(Block::New(count, SlotCountFor(count), nullptr));
  Block& block = *copy._block;
  const Entry* from = other._block->Entries();
  for (std::size_t i = 0; i < count; ++i) {
    std::construct_at(block.Entries() + i, from[i]);
    ++block.size;
  }
  if (count > kScanLimit) {
    // An index of the same size holds the same slots; only a differently sized one is built again.
    if (other._block->indexed && other._block->slotCount == block.slotCount) {
      std::memcpy(block.Slots(), other._block->Slots(), block.slotCount * sizeof(Block::Slot));
      block.indexed = true;
    } else {
      block.BuildIndex();
    }
  }
  _block = std::exchange(copy._block, nullptr);
}

JsonMap& JsonMap::operator=(const JsonMap& other) {
  if (this != &other) {
    JsonMap copy(other);
    *this = std::move(copy);
  }
  return *this;
}

JsonMap& JsonMap::operator=(JsonMap&& other) noexcept {
  if (this != &other) {
    // Taken out first: other may live inside a value this map frees.
    Block* taken = other._block;
    other._block = nullptr;
    if (_block != nullptr) Release();
    _block = taken;
  }
  return *this;
}

std::size_t JsonMap::Size() const noexcept { return _block != nullptr ? _block->size : 0; }

const JsonValue* JsonMap::Find(std::string_view key) const noexcept {
  if (_block == nullptr) return nullptr;
  const std::size_t index = _block->IndexOf(key);
  return index < _block->size ? &_block->Entries()[index].second : nullptr;
}

JsonValue* JsonMap::Find(std::string_view key) noexcept {
  if (_block == nullptr) return nullptr;
  const std::size_t index = _block->IndexOf(key);
  return index < _block->size ? &_block->Entries()[index].second : nullptr;
}

JsonMap JsonMap::FromEntries(std::vector<Entry> entries) { return Build(entries.data(), entries.size(), nullptr); }

JsonMap JsonMap::Build(Entry* first, std::size_t count, detail::JsonArena* arena) {
  if (count == 0) return {};
  const std::uint32_t slotCount = SlotCountFor(count);
  JsonMap map(Block::New(count, slotCount, arena));
  Block& block = *map._block;
  block.indexed = slotCount != 0;
  Entry* entries = block.Entries();
  // A repeated key hands its value to the first member with that key.
  for (std::size_t i = 0; i < count; ++i) {
    Entry& entry = first[i];
    const std::size_t hash = block.indexed ? HashKey(entry.first) : 0;
    const std::size_t found = block.IndexOf(entry.first, hash);
    if (found < block.size) {
      entries[found].second = std::move(entry.second);
      continue;
    }
    std::construct_at(entries + block.size, std::move(entry));
    if (block.indexed) block.InsertSlot(hash, block.size);
    ++block.size;
  }
  if (block.size <= kScanLimit) block.indexed = false;
  return map;
}

void JsonMap::Grow() {
  const std::size_t size = Size();
  const std::size_t capacity = size < 4 ? 4 : size * 2;
  JsonMap grown(Block::New(capacity, SlotCountFor(capacity), nullptr));
  Entry* from = _block != nullptr ? _block->Entries() : nullptr;
  for (std::size_t i = 0; i < size; ++i) {
    std::construct_at(grown._block->Entries() + i, std::move(from[i]));
  }
  grown._block->size = static_cast<std::uint32_t>(size);
  if (size > kScanLimit) grown._block->BuildIndex();
  *this = std::move(grown);
}

void JsonMap::Set(std::string key, JsonValue value) { GetOrAdd(std::move(key)) = std::move(value); }

JsonValue& JsonMap::GetOrAdd(std::string key) {
  if (JsonValue* found = Find(key)) return *found;
  if (_block == nullptr || _block->size == _block->capacity) Grow();
  Block& block = *_block;
  Entry* entry = std::construct_at(block.Entries() + block.size, std::piecewise_construct,
                                   std::forward_as_tuple(std::move(key)), std::forward_as_tuple());
  ++block.size;
  if (block.indexed) {
    block.InsertSlot(HashKey(entry->first), block.size - 1);
  } else if (block.size > kScanLimit) {
    block.BuildIndex();
  }
  return entry->second;
}

JsonMap::ConstIterator JsonMap::begin() const noexcept { return _block != nullptr ? _block->Entries() : nullptr; }

JsonMap::ConstIterator JsonMap::end() const noexcept {
  return _block != nullptr ? _block->Entries() + _block->size : nullptr;
}

bool JsonMap::operator==(const JsonMap& other) const {
  if (Size() != other.Size()) return false;
  for (const Entry& entry : *this) {
    const JsonValue* theirs = other.Find(entry.first);
    if (theirs == nullptr || !(*theirs == entry.second)) return false;
  }
  return true;
}

}  // namespace ZelkorUtils
