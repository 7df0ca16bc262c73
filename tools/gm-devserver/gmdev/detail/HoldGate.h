#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <string_view>

namespace gmdev::detail {

/// Requests held by a "hold" fault until their endpoint is released, so a test can keep
/// an answer back exactly as long as it needs, whatever the machine's speed. Thread-safe.
class HoldGate {
public:
    /// Accepts holds again after Stop().
    void Reset();
    /// Blocks until Release(endpoint) or Stop(); false when Stop() cut the hold short.
    bool Hold(std::string_view endpoint);
    /// Lets every request held on `endpoint` now go on (later ones are held again);
    /// returns how many were released.
    std::size_t Release(std::string_view endpoint);
    /// The number of requests held on `endpoint` now.
    [[nodiscard]] std::size_t Count(std::string_view endpoint) const;
    /// Ends every hold, now and until the next Reset(), as cut short.
    void Stop();

private:
    struct Endpoint {
        std::size_t held = 0;
        /// Counts the releases, so a waiter knows that one came since it started.
        std::uint64_t releases = 0;
    };

    mutable std::mutex _mutex;
    std::condition_variable _changed;
    std::map<std::string, Endpoint, std::less<>> _endpoints;
    bool _stopped = false;
};

} // namespace gmdev::detail
