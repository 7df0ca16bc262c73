#pragma once

#include "gmdev/DevServerConfig.h"

#include <cstdint>

namespace gmdev::detail {

/// Places players in A/B groups: deterministic in (game id, player id, test id), and
/// proportional to the split's weights over many players.
class AbTestSplitter {
public:
    /// The 1-based group of `playerId` in `test`; 0 when the split has no positive weight.
    static int GroupFor(std::int64_t gameId, std::int64_t playerId, const AbTestConfig& test);
};

} // namespace gmdev::detail
