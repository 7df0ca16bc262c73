#pragma once
// GmClock: the UTC wall clock of the GM client (server-time difference,
// first-launch and last-active dates, user age). Tests replace the source to
// put the client at a chosen moment. Main thread.

#include <functional>

#include "utils/DateTimeExtensions.h"

namespace ZelkorGM {

class GmClock {
 public:
  /// A function giving the current UTC time.
  using Source = std::function<ZelkorUtils::DateTime()>;

  /// Static class; not constructible.
  GmClock() = delete;

  /// The current UTC time, in milliseconds.
  static ZelkorUtils::DateTime UtcNow();
  /// Replaces the clock; an empty source returns to the system clock.
  static void SetSource(Source source);
};

}  // namespace ZelkorGM
