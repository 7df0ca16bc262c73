#include "utils/detail/JsonArena.h"

#include <algorithm>
#include <memory>
#include <new>

namespace ZelkorUtils::detail {

namespace {

// Later chunks double up to this size, so a large text needs few of them and a small one wastes little.
constexpr std::size_t kLargestChunkBytes = std::size_t{1} << 20U;
constexpr std::size_t kSmallestChunkBytes = 256;

std::byte* AllocateBytes(std::size_t bytes) { return std::allocator<std::byte>().allocate(bytes); }

void FreeBytes(void* at, std::size_t bytes) noexcept {
  std::allocator<std::byte>().deallocate(static_cast<std::byte*>(at), bytes);
}

}  // namespace

JsonArena* JsonArena::Create(std::size_t firstChunkBytes) {
  firstChunkBytes = std::clamp(firstChunkBytes, kSmallestChunkBytes, kLargestChunkBytes);
  // The arena's own fields open its first chunk.
  constexpr std::size_t kHeaderBytes = (sizeof(Chunk) + sizeof(JsonArena) + kAlignment - 1) & ~(kAlignment - 1);
  const std::size_t bytes = kHeaderBytes + firstChunkBytes;
  std::byte* memory = AllocateBytes(bytes);
  auto* chunk = std::construct_at(reinterpret_cast<Chunk*>(memory), Chunk{nullptr, bytes});
  return ::new (memory + sizeof(Chunk)) JsonArena(chunk, firstChunkBytes);
}

JsonArena::JsonArena(Chunk* first, std::size_t firstChunkBytes) noexcept
    : _chunk(first),
      _cursor(reinterpret_cast<char*>(first) + first->bytes - firstChunkBytes),
      _limit(reinterpret_cast<char*>(first) + first->bytes),
      _nextChunkBytes(std::min(firstChunkBytes * 2, kLargestChunkBytes)) {}

void JsonArena::AddChunk(std::size_t atLeast) {
  const std::size_t room = std::max(_nextChunkBytes, atLeast);
  const std::size_t bytes = sizeof(Chunk) + room;
  std::byte* memory = AllocateBytes(bytes);
  _chunk = std::construct_at(reinterpret_cast<Chunk*>(memory), Chunk{_chunk, bytes});
  _cursor = reinterpret_cast<char*>(memory) + sizeof(Chunk);
  _limit = reinterpret_cast<char*>(memory) + bytes;
  _nextChunkBytes = std::min(_nextChunkBytes * 2, kLargestChunkBytes);
}

void JsonArena::Destroy() noexcept {
  // The first chunk holds this arena, so it goes last.
  Chunk* chunk = _chunk;
  while (chunk->previous != nullptr) {
    Chunk* previous = chunk->previous;
    FreeBytes(chunk, chunk->bytes);
    chunk = previous;
  }
  const std::size_t firstBytes = chunk->bytes;
  std::destroy_at(this);
  FreeBytes(chunk, firstBytes);
}

}  // namespace ZelkorUtils::detail
