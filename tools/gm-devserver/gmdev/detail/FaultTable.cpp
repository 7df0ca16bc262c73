/*
 * Keeps one fault rule per endpoint name and hands it out request by request. Take prefers the
 * endpoint's own rule to the fallback and uses up limited rules as it goes. Each method holds the
 * mutex for its whole run, so a lookup and its count change are one step.
 */
#include "gmdev/detail/FaultTable.h"

#include "gmdev/Endpoints.h"

namespace gmdev::detail {

void FaultTable::Set(std::string_view endpoint, Fault fault) {
    const std::lock_guard lock(_mutex);
    // A rule of kind None with a positive delay is still stored; without one it would do nothing,
    // so it removes the entry.
    if (fault.kind == FaultKind::None && fault.delayMs <= 0) {
        _rules.erase(std::string(endpoint));
        return;
    }
    _rules.insert_or_assign(std::string(endpoint), fault);
}

void FaultTable::Clear(std::string_view endpoint) {
    const std::lock_guard lock(_mutex);
    if (const auto it = _rules.find(endpoint); it != _rules.end()) {
        _rules.erase(it);
    }
}

void FaultTable::ClearAll() {
    const std::lock_guard lock(_mutex);
    _rules.clear();
}

std::optional<Fault> FaultTable::Take(std::string_view endpoint) {
    const std::lock_guard lock(_mutex);
    auto it = _rules.find(endpoint);
    if (it == _rules.end()) {
        it = _rules.find(Endpoints::Any);
    }
    if (it == _rules.end()) {
        return std::nullopt;
    }
    // Copied first, because the erase below invalidates `it`; the caller sees the count from
    // before this use.
    const Fault fault = it->second;
    // A count of 0 never runs out; with 2, the first call leaves 1 and the second erases the rule.
    if (it->second.count > 0 && --it->second.count == 0) {
        _rules.erase(it);
    }
    return fault;
}

std::vector<std::pair<std::string, Fault>> FaultTable::Snapshot() const {
    const std::lock_guard lock(_mutex);
    return {_rules.begin(), _rules.end()};
}

} // namespace gmdev::detail
