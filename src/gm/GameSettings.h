#pragma once
// GameSettings: the designer's GM settings of the game, set on the GM
// controller where the scene is built.

#include <string>

namespace ZelkorGM {

struct GameSettings {
  /// Store id of the app on iOS (on Android the bundle identifier is used).
  std::string AppStoreId;
  /// Player progress survives restarts.
  bool PersistentProgressEnabled = false;
  /// Subscriptions are offered. Not stored with the scene: false at every start.
  bool SubscriptionEnabled = false;
  /// Use the older session report. Not stored with the scene: false at every start.
  bool LegacyMarketingEnabled = false;
};

}  // namespace ZelkorGM
