/*
 * Supplies the current UTC time from a replaceable function, and from the system clock, cut to
 * whole milliseconds, while no function is set.
 */
#include "navigation/NavigationClock.h"

#include <utility>

namespace ZelkorNavigation {
namespace {

// Built on first use, so a call during static initialization elsewhere already finds it.
NavigationClock::Source& CurrentSource() {
  static NavigationClock::Source source;
  return source;
}

}  // namespace

NavigationClock::TimePoint NavigationClock::UtcNow() {
  if (const Source& source = CurrentSource()) return source();
  return std::chrono::time_point_cast<std::chrono::milliseconds>(std::chrono::system_clock::now());
}

void NavigationClock::SetSource(Source source) { CurrentSource() = std::move(source); }

}  // namespace ZelkorNavigation
