/*
 * Returns the pinned time when there is one and the system time otherwise.
 */
#include "gmdev/detail/ServerClock.h"

#include <chrono>

namespace gmdev::detail {

void ServerClock::Pin(std::optional<std::int64_t> unixMs) {
    const std::lock_guard lock(_mutex);
    _pinned = unixMs;
}

std::int64_t ServerClock::NowMs() const {
    {
        // The inner block ends the lock before the system clock is read, which touches no shared
        // state.
        const std::lock_guard lock(_mutex);
        if (_pinned) {
            return *_pinned;
        }
    }
    return SystemNowMs();
}

std::int64_t ServerClock::SystemNowMs() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

} // namespace gmdev::detail
