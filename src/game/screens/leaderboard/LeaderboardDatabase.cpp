/*
 * Supplies the name and flag of a leaderboard row, fixed for the player and drawn at random for
 * the others.
 */
#include "game/screens/leaderboard/LeaderboardDatabase.h"

#include "game/screens/leaderboard/LeaderboardRandom.h"
#include "game/screens/leaderboard/CountryFlagsContainer.h"

namespace CpiTemplate::ZelkorFakeLeaderboard::Scripts {

// The salt differs from the league table's, so the two generators get different seeds even from
// the same world state.
void LeaderboardDatabase::Awake() { _random.Seed(LeaderboardSeed(0x6e616d6573ULL)); }

std::string LeaderboardDatabase::GetName(bool isPlayer) {
  if (isPlayer) return std::string(PlayerName);
  // Picks run from 0 to 19; used names are not tracked, so two rows can share one.
  const int pick = _random.Range(0, static_cast<int>(CompetitorNames.size()));
  return std::string(CompetitorNames[static_cast<std::size_t>(pick)]);
}

std::shared_ptr<const engine::Sprite> LeaderboardDatabase::GetFlag(bool isPlayer) {
  if (_countryFlagsContainer == nullptr) return nullptr;
  if (isPlayer) return _countryFlagsContainer->GetFlag(PlayerCountryCode);
  return _countryFlagsContainer->GetFlag(_countryFlagsContainer->GetRandomCountryCode(_random));
}

}  // namespace CpiTemplate::ZelkorFakeLeaderboard::Scripts
