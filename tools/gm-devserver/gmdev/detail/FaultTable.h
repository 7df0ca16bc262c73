#pragma once

#include "gmdev/Fault.h"

#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace gmdev::detail {

/// Fault rules by endpoint, switchable at run time. Thread-safe.
class FaultTable {
public:
    /// Installs (or replaces) the rule of `endpoint`; Endpoints::Any is the fallback rule.
    void Set(std::string_view endpoint, Fault fault);
    /// Removes the rule of `endpoint`.
    void Clear(std::string_view endpoint);
    /// Removes every rule.
    void ClearAll();
    /// The rule that applies to one request to `endpoint`, counting it against a
    /// limited rule (which disappears after its last use); none when no rule applies.
    std::optional<Fault> Take(std::string_view endpoint);
    /// The rules in force, by endpoint name.
    [[nodiscard]] std::vector<std::pair<std::string, Fault>> Snapshot() const;

private:
    mutable std::mutex _mutex;
    std::map<std::string, Fault, std::less<>> _rules;
};

} // namespace gmdev::detail
