#pragma once
// The memory one decoded text's strings, lists and maps are placed in, so a
// decode costs a few chunk allocations instead of two per container.
//
//   Lifetime: every node placed in the arena holds one reference, and the
//             reader holds one while it reads. The arena frees all its chunks
//             when the last reference goes, so a value moved out of a decoded
//             tree keeps its memory alive on its own; copies never refer to it.
//   Threads:  references are released atomically, so parts of one tree may be
//             destroyed on different threads. Allocating and adding references
//             happen only on the reading thread, before the tree is shared.

#include <atomic>
#include <cstddef>

namespace ZelkorUtils::detail {

/// Monotonic, reference-counted memory for the nodes of one decoded text.
class JsonArena {
 public:
  /// A new arena holding one reference (the caller's); its first chunk holds about firstChunkBytes.
  /// Throws std::bad_alloc when memory runs out.
  static JsonArena* Create(std::size_t firstChunkBytes);

  JsonArena(const JsonArena&) = delete;
  JsonArena& operator=(const JsonArena&) = delete;

  /// Room for bytes, aligned for any node (8 bytes); valid until the arena is freed. Throws
  /// std::bad_alloc when memory runs out. Reading thread only.
  void* Allocate(std::size_t bytes) {
    bytes = (bytes + kAlignment - 1) & ~(kAlignment - 1);
    if (static_cast<std::size_t>(_limit - _cursor) < bytes) {
      AddChunk(bytes);
    }
    void* at = _cursor;
    _cursor += bytes;
    return at;
  }

  /// One more reference, for a node just placed here. Reading thread only, before the tree is
  /// shared, so no atomic read-modify-write is paid.
  void AddReference() noexcept {
    _references.store(_references.load(std::memory_order_relaxed) + 1, std::memory_order_relaxed);
  }

  /// Drops one reference; the last one frees the arena. Any thread.
  void Release() noexcept {
    if (_references.fetch_sub(1, std::memory_order_acq_rel) == 1) {
      Destroy();
    }
  }

 private:
  static constexpr std::size_t kAlignment = 8;

  struct Chunk {
    Chunk* previous;
    std::size_t bytes;
  };

  JsonArena(Chunk* first, std::size_t firstChunkBytes) noexcept;
  void AddChunk(std::size_t atLeast);
  void Destroy() noexcept;

  std::atomic<std::size_t> _references{1};
  Chunk* _chunk;
  char* _cursor;
  char* _limit;
  std::size_t _nextChunkBytes;
};

}  // namespace ZelkorUtils::detail
