#include "game/screens/leaderboard/LeaderboardDatabase.h"

#include "engine/core/World.h"
#include "game/screens/leaderboard/CountryFlagsContainer.h"

namespace CpiTemplate::ZelkorFakeLeaderboard::Scripts {

std::string LeaderboardDatabase::GetName(bool isPlayer) const {
  if (isPlayer) return std::string(PlayerName);
  const int pick = engine::World::Current().GetRandom().Range(0, static_cast<int>(CompetitorNames.size()));
  return std::string(CompetitorNames[static_cast<std::size_t>(pick)]);
}

std::shared_ptr<const engine::Sprite> LeaderboardDatabase::GetFlag(bool isPlayer) const {
  if (_countryFlagsContainer == nullptr) return nullptr;
  if (isPlayer) return _countryFlagsContainer->GetFlag(PlayerCountryCode);
  return _countryFlagsContainer->GetFlag(_countryFlagsContainer->GetRandomCountryCode());
}

}  // namespace CpiTemplate::ZelkorFakeLeaderboard::Scripts
