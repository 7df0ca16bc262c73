#pragma once

#include "gmdev/Records.h"

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace gmdev::detail {

/// What a handled request changes in the store, committed together with the request
/// itself. Player changes apply to the request's player.
struct RequestEffects {
    std::vector<ProgressRecord> progress;
    std::vector<SessionDataRecord> sessionData;
    std::vector<std::string> confirmedKeys;
    std::optional<std::string> advertiserId;
    std::optional<std::string> pushToken;
    /// (test id, group) answered by a handshake.
    std::optional<std::pair<int, int>> assignment;
    /// (test id, group) reported by the client.
    std::optional<std::pair<int, int>> reportedAbTest;
};

} // namespace gmdev::detail
