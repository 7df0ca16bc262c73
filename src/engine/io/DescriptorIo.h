#pragma once
// Whole transfers over a pipe or socket descriptor: short reads and writes are continued and a signal
// interruption is retried, so a caller sees either every byte moved or a failure.

#include <unistd.h>

#include <cerrno>
#include <cstddef>

namespace engine {

/// Reads exactly `size` bytes into `data`; false on an error or when the other end closes first.
inline bool ReadAll(int fd, void* data, std::size_t size) {
  auto* bytes = static_cast<char*>(data);
  while (size > 0) {
    const ssize_t n = ::read(fd, bytes, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    bytes += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
}

/// Writes all `size` bytes of `data`; false on an error.
inline bool WriteAll(int fd, const void* data, std::size_t size) {
  const auto* bytes = static_cast<const char*>(data);
  while (size > 0) {
    const ssize_t n = ::write(fd, bytes, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    bytes += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
}

}  // namespace engine
