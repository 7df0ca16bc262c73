/*
 * A failed assertion goes to the installed handler, or is logged and aborts the process when none
 * is set. If the handler returns, execution continues past the failed check.
 */
#include "engine/core/Assert.h"

#include <cstdlib>

#include <fmt/format.h>

#include "engine/core/Log.h"

namespace engine {
namespace {

AssertHandler& CurrentHandler() {
  // Built on first use, so static initialisers elsewhere can call it.
  static AssertHandler handler;
  return handler;
}

}  // namespace

AssertHandler SetAssertHandler(AssertHandler handler) {
  AssertHandler previous = std::move(CurrentHandler());
  CurrentHandler() = std::move(handler);
  return previous;
}

void ReportAssert(std::string_view condition, std::string_view message, std::string_view file, int line) {
  if (CurrentHandler()) {
    CurrentHandler()(condition, message, file, line);
    return;
  }
  Log::Error(fmt::format("Assertion failed: {} ({}) at {}:{}", condition, message, file, line));
  std::abort();
}

}  // namespace engine
