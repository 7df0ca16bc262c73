/*
 * Sets, clears and waits on one mutex-guarded flag.
 */
#include "gmdev/detail/StopSignal.h"

namespace gmdev::detail {

void StopSignal::Reset() {
    const std::lock_guard lock(_mutex);
    _triggered = false;
}

void StopSignal::Trigger() {
    {
        const std::lock_guard lock(_mutex);
        _triggered = true;
    }
    _changed.notify_all();
}

bool StopSignal::IsTriggered() const {
    const std::lock_guard lock(_mutex);
    return _triggered;
}

bool StopSignal::WaitFor(std::chrono::milliseconds duration) const {
    std::unique_lock lock(_mutex);
    // The predicate is tested before sleeping, so a call after Trigger() returns false at once,
    // and a spurious wake-up does not end the wait.
    return !_changed.wait_for(lock, duration, [this] { return _triggered; });
}

} // namespace gmdev::detail
