/*
 * Turns the player's stats into key and text pairs and back, so that a replay can start from the
 * same data as its recording. Capture and Apply both go by the type the stats table holds for a
 * key, and they must agree on the text form of each type.
 */
#include "game/replay/ReplayStats.h"

#include <charconv>
#include <cstdint>
#include <typeindex>

#include "game/flow/models/PlayerData.h"
#include "game/flow/stats/PlayerStats.h"

#ifndef QUENDRA_GAME_VERSION
#error "QUENDRA_GAME_VERSION must name the game's version"
#endif

namespace CpiTemplate::Game::Scripts {

using Velmora::Plugins::VelStats::PlayerStats;

std::string ReplayStats::GameVersion() { return QUENDRA_GAME_VERSION; }

// Stats that are neither int32 nor bool are left out without an error, so a replay does not
// restore them.
std::vector<std::pair<std::string, std::string>> ReplayStats::Capture() {
  std::vector<std::pair<std::string, std::string>> out;
  auto& table = ::Game::Scripts::Models::PlayerData::Stats();
  for (const std::string& key : table.Keys()) {
    const auto* stat = table.Find(key);
    if (stat == nullptr) continue;
    if (stat->GetStatType() == std::type_index(typeid(std::int32_t))) {
      out.emplace_back(key, std::to_string(PlayerStats::Get<std::int32_t>(key)));
    } else if (stat->GetStatType() == std::type_index(typeid(bool))) {
      out.emplace_back(key, PlayerStats::Get<bool>(key) ? "true" : "false");
    }
  }
  return out;
}

// Stops at the first bad entry; the stats set before it keep their new values.
engine::Result<void> ReplayStats::Apply(const std::vector<std::pair<std::string, std::string>>& stats) {
  auto& table = ::Game::Scripts::Models::PlayerData::Stats();
  for (const auto& [key, text] : stats) {
    const auto* stat = table.Find(key);
    if (stat == nullptr) return engine::Error{"The replay sets the stat '" + key + "', which this game does not keep"};
    if (stat->GetStatType() == std::type_index(typeid(std::int32_t))) {
      std::int32_t value = 0;
      const auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
      // The whole text must be used up: "12" passes, while "12x", an empty text and "3000000000",
      // which overflows int32, are refused.
      if (ec != std::errc() || ptr != text.data() + text.size()) {
        return engine::Error{"The replay's stat '" + key + "' = '" + text + "' is not a whole number"};
      }
      PlayerStats::Set<std::int32_t>(key, value);
    } else if (stat->GetStatType() == std::type_index(typeid(bool))) {
      // Accepts exactly the two words Capture writes; "1" or "True" is an error.
      if (text != "true" && text != "false") {
        return engine::Error{"The replay's stat '" + key + "' = '" + text + "' is neither true nor false"};
      }
      PlayerStats::Set<bool>(key, text == "true");
    } else {
      return engine::Error{"The replay's stat '" + key + "' is of a kind replays do not set"};
    }
  }
  return {};
}

}  // namespace CpiTemplate::Game::Scripts
