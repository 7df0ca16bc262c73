#pragma once
// Programmer-error checks. A failed ENGINE_ASSERT reports file:line and the
// message through the assert handler (default: log an error and abort);
// tests can replace the handler.

#include <functional>
#include <string_view>

namespace engine {

/// Called on a failed assertion with the condition text, message, file and line.
using AssertHandler = std::function<void(std::string_view condition, std::string_view message,
                                         std::string_view file, int line)>;

/// Replaces the assert handler; returns the previous one. An empty handler restores the default.
AssertHandler SetAssertHandler(AssertHandler handler);

/// Reports a failed assertion through the current handler.
void ReportAssert(std::string_view condition, std::string_view message, std::string_view file, int line);

}  // namespace engine

#define ENGINE_ASSERT(cond, msg)                                     \
  do {                                                               \
    if (!(cond)) ::engine::ReportAssert(#cond, (msg), __FILE__, __LINE__); \
  } while (false)
