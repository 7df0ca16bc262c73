/*
 * Gives each stat key one constant, shared by registration, access and storage. PlayerStats passes
 * the text unchanged to the store, so the text is part of the save format while the constant's
 * name is not.
 */
#pragma once
// Keys of the game's stats (each equal to its own name, but for the league index)
// and the stats package's own key names.

namespace Game::Scripts::Models {

// Changing a text here cuts players off from their saved value: PlayerStats::Initialize finds no
// entry under the new key and writes the default. A new key also needs a line in the Register
// function of PlayerData.cpp, or access to it throws.
struct StatKeys {
  static constexpr const char* CurrencyAmount = "CurrencyAmount";
  static constexpr const char* PlayerLevel = "PlayerLevel";
  static constexpr const char* FirstLevelCompleted = "FirstLevelCompleted";
  static constexpr const char* Vibration = "Vibration";
  static constexpr const char* SoundEnabled = "SoundEnabled";
  // The text differs from the constant's name, so look for this text when inspecting saved data.
  static constexpr const char* LeaderboardLeagueIndex = "LeaderboardLeagueTypeIndex";
  static constexpr const char* LeaderboardPosition = "LeaderboardPosition";
  static constexpr const char* LogUpgradeLevel = "LogUpgradeLevel";
  static constexpr const char* IncomeUpgradeLevel = "IncomeUpgradeLevel";
  static constexpr const char* DiveTutorialShown = "DiveTutorialShown";
};

}  // namespace Game::Scripts::Models

namespace Plugins::VelStats::Models {

// A separate struct in another namespace; PlayerData registers its table from the game's struct
// above. Vibration has the same text in both, so the two constants name the same entry, and adding
// both to one table would keep only the later stat.
struct StatKeys {
  static constexpr const char* IsVip = "IsVip";
  static constexpr const char* FirstSession = "FirstSession";
  static constexpr const char* Ads = "Ads";
  static constexpr const char* InitialLaunchTime = "InitialLaunchTime";
  static constexpr const char* SubsEndDate = "SubsEndDate";
  static constexpr const char* LastActiveAt = "LastActiveAt";
  static constexpr const char* TotalPlayCount = "TotalPlayCount";
  static constexpr const char* TotalInterstitialCount = "TotalInterstitialCount";
  static constexpr const char* AdjustIdUpdated = "AdjustIdUpdated";
  static constexpr const char* GameStart = "GameStart";
  static constexpr const char* PushRegistered = "PushRegistered";
  static constexpr const char* PushSubscribed = "PushSubscribed";
  static constexpr const char* PushAsked = "PushAsked";
  static constexpr const char* PushToken = "PushToken";
  static constexpr const char* OneSignalId = "OneSignalId";
  static constexpr const char* PushTokenSent = "PushTokenSent";
  static constexpr const char* UnclaimedRewards = "UnclaimedRewards";
  static constexpr const char* Receipt = "Receipt";
  static constexpr const char* AdjustId = "AdjustId";
  static constexpr const char* RateUsGift = "RateUsGift";
  static constexpr const char* AbTestId = "AbTestId";
  static constexpr const char* AbTestGroup = "AbTestGroup";
  static constexpr const char* RateUsShown = "RateUsShown";
  static constexpr const char* Vibration = "Vibration";
};

}  // namespace Plugins::VelStats::Models
