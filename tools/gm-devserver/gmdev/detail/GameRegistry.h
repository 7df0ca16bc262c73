#pragma once

#include "gmdev/DevServerConfig.h"

#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <vector>

namespace gmdev::detail {

/// The configured games by id, replaceable at run time. Thread-safe.
class GameRegistry {
public:
    /// Adds `game` or replaces the game with the same id.
    void Upsert(GameConfig game);
    /// A copy of the game with `id`, or none.
    [[nodiscard]] std::optional<GameConfig> Find(std::int64_t id) const;
    /// Copies of all games, by id.
    [[nodiscard]] std::vector<GameConfig> All() const;

private:
    mutable std::mutex _mutex;
    std::map<std::int64_t, GameConfig> _games;
};

} // namespace gmdev::detail
