/*
 * Parks calling threads per endpoint on one shared condition variable. Hold sleeps until Release
 * raises that endpoint's release counter or Stop sets the flag; Reset clears the flag so that
 * holds block again.
 */
#include "gmdev/detail/HoldGate.h"

namespace gmdev::detail {

void HoldGate::Reset() {
    const std::lock_guard lock(_mutex);
    _stopped = false;
}

bool HoldGate::Hold(std::string_view endpoint) {
    std::unique_lock lock(_mutex);
    auto it = _endpoints.find(endpoint);
    if (it == _endpoints.end()) {
        it = _endpoints.emplace(std::string(endpoint), Endpoint{}).first;
    }
    Endpoint& entry = it->second;
    // Copied before waiting, so only a later release ends this hold: having read 2, it goes on
    // once the counter is 3. A wake-up for another endpoint leaves it waiting.
    const std::uint64_t releases = entry.releases;
    ++entry.held;
    _changed.wait(lock, [&] { return _stopped || entry.releases != releases; });
    --entry.held;
    return !_stopped;
}

std::size_t HoldGate::Release(std::string_view endpoint) {
    std::size_t released = 0;
    {
        const std::lock_guard lock(_mutex);
        const auto it = _endpoints.find(endpoint);
        if (it == _endpoints.end() || it->second.held == 0) {
            return 0;
        }
        released = it->second.held;
        ++it->second.releases;
    }
    _changed.notify_all();
    return released;
}

std::size_t HoldGate::Count(std::string_view endpoint) const {
    const std::lock_guard lock(_mutex);
    const auto it = _endpoints.find(endpoint);
    return it != _endpoints.end() ? it->second.held : 0;
}

void HoldGate::Stop() {
    {
        const std::lock_guard lock(_mutex);
        _stopped = true;
    }
    _changed.notify_all();
}

} // namespace gmdev::detail
