#pragma once

#include <cstdint>
#include <mutex>
#include <optional>

namespace gmdev::detail {

/// The server's clock in Unix milliseconds, optionally pinned to a fixed value. Thread-safe.
class ServerClock {
public:
    /// Pins the clock to `unixMs`; none returns to the system clock.
    void Pin(std::optional<std::int64_t> unixMs);
    /// The current server time, Unix milliseconds.
    [[nodiscard]] std::int64_t NowMs() const;
    /// The system clock, Unix milliseconds (for record times, never pinned).
    static std::int64_t SystemNowMs();

private:
    mutable std::mutex _mutex;
    std::optional<std::int64_t> _pinned;
};

} // namespace gmdev::detail
