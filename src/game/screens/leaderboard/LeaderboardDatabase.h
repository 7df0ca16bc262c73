#pragma once
// Made-up competitors for the leaderboard: twenty names and random country
// flags; the player is "YOU" under the "row" flag.

#include <array>
#include <memory>
#include <string>
#include <string_view>

#include "engine/core/Component.h"
#include "engine/core/Random.h"
#include "engine/ui/Sprite.h"

namespace Game::Scripts::Models::Leaderboards {
class CountryFlagsContainer;
}

namespace CpiTemplate::ZelkorFakeLeaderboard::Scripts {

class LeaderboardDatabase : public engine::Component {
 public:
  /// The competitors' names, in table order.
  static constexpr std::array<std::string_view, 20> CompetitorNames{
      "Luke",    "Marianna", "Wilson",  "Annabel", "Marshall", "Dawson",  "Anderson", "Jake",  "Ainsley", "Jacqueline",
      "Pierre",  "Princess", "Ireland", "Sam",     "Maximo",   "David",   "Hannah",   "Kristin", "Lia",   "Christine"};
  /// The player's name.
  static constexpr std::string_view PlayerName = "YOU";
  /// The player's country code.
  static constexpr std::string_view PlayerCountryCode = "row";

  /// The flag table (editor-set; shared with whoever painted it).
  std::shared_ptr<const ::Game::Scripts::Models::Leaderboards::CountryFlagsContainer> _countryFlagsContainer;

  /// "YOU" for the player, else a uniformly random name of the twenty.
  std::string GetName(bool isPlayer);
  /// The "row" flag for the player, else the flag of a random code; null without a flag table.
  std::shared_ptr<const engine::Sprite> GetFlag(bool isPlayer);

 protected:
  void Awake() override;

 private:
  engine::Random _random;
};

}  // namespace CpiTemplate::ZelkorFakeLeaderboard::Scripts
