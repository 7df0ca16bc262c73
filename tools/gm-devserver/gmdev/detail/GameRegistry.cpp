/*
 * Stores game configurations in a map under a mutex and gives out copies, so a caller can go on
 * using a game after the lock is released, even while Upsert replaces it.
 */
#include "gmdev/detail/GameRegistry.h"

#include <utility>

namespace gmdev::detail {

void GameRegistry::Upsert(GameConfig game) {
    const std::lock_guard lock(_mutex);
    // Read before the move below, which may leave `game` without usable contents.
    const std::int64_t id = game.id;
    _games.insert_or_assign(id, std::move(game));
}

std::optional<GameConfig> GameRegistry::Find(std::int64_t id) const {
    const std::lock_guard lock(_mutex);
    if (const auto it = _games.find(id); it != _games.end()) {
        return it->second;
    }
    return std::nullopt;
}

std::vector<GameConfig> GameRegistry::All() const {
    const std::lock_guard lock(_mutex);
    std::vector<GameConfig> games;
    games.reserve(_games.size());
    for (const auto& [id, game] : _games) {
        games.push_back(game);
    }
    return games;
}

} // namespace gmdev::detail
