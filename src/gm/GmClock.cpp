/*
 * Serves UTC time from a replaceable source kept in a function-local static, which is constructed
 * on first use.
 */
#include "gm/GmClock.h"

#include <chrono>
#include <utility>

namespace ZelkorGM {
namespace {

GmClock::Source& Installed() {
  static GmClock::Source source;
  return source;
}

}  // namespace

ZelkorUtils::DateTime GmClock::UtcNow() {
  // An empty std::function tests false, which selects the system clock.
  if (const Source& source = Installed()) return source();
  return std::chrono::floor<std::chrono::milliseconds>(std::chrono::system_clock::now());
}

void GmClock::SetSource(Source source) { Installed() = std::move(source); }

}  // namespace ZelkorGM
