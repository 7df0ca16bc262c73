#pragma once
// The UTC wall clock of the navigation framework (the back key's double
// press, the asynchronous popups' time limits). Millisecond resolution.
// Tests replace the source to drive it from the test world's clock.
// Main thread only.

#include <chrono>
#include <functional>

namespace ZelkorNavigation {

class NavigationClock {
 public:
  /// A UTC time in milliseconds.
  using TimePoint = std::chrono::sys_time<std::chrono::milliseconds>;
  /// A function giving the current UTC time.
  using Source = std::function<TimePoint()>;

  /// The smallest time the framework uses: 1 January of year 1 (far enough from overflow to subtract from).
  static constexpr TimePoint MinValue{std::chrono::sys_days{std::chrono::year{1} / std::chrono::January / 1}};
  /// The greatest representable time ("no time limit").
  static constexpr TimePoint MaxValue = TimePoint::max();

  NavigationClock() = delete;

  /// The current UTC time.
  static TimePoint UtcNow();
  /// Replaces the clock; an empty source returns to the system clock.
  static void SetSource(Source source);
};

}  // namespace ZelkorNavigation
