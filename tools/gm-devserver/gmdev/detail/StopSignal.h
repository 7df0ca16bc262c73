#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>

namespace gmdev::detail {

/// A latch that request handlers wait on, so delays and held connections end
/// as soon as the server stops. Thread-safe.
class StopSignal {
public:
    /// Arms the signal again for a new start.
    void Reset();
    /// Releases every waiter, now and until the next Reset().
    void Trigger();
    /// True after Trigger() and before Reset().
    [[nodiscard]] bool IsTriggered() const;
    /// Waits up to `duration`; false when the wait was cut short by Trigger().
    bool WaitFor(std::chrono::milliseconds duration) const;

private:
    mutable std::mutex _mutex;
    mutable std::condition_variable _changed;
    bool _triggered = false;
};

} // namespace gmdev::detail
