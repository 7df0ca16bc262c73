#pragma once
// ZelGmGameSettings: the game's settings as the GM service sends them in the
// handshake (a JSON text whose keys are the field names below), merged into
// the settings the app started with.

#include <optional>
#include <string>

#include "utils/JsonMap.h"

namespace ZelkorGM {

class ZelGmGameSettings {
 public:
  /// Every string none, every number 0, every flag false.
  ZelGmGameSettings() = default;
  /// The settings the app starts with.
  ZelGmGameSettings(std::optional<std::string> appStoreId, bool legacyMarketingEnabled, bool subscriptionEnabled,
                    bool persistentProgressEnabled);

  /// Reads the server's members by field name; a member of the wrong type keeps its default.
  static ZelGmGameSettings FromJson(const ZelkorUtils::JsonMap& json);
  /// Takes over the server's settings: strings only when present and non-empty, minClientVersion
  /// only when non-zero, every flag always (a missing flag becomes false); PersistentProgressEnabled
  /// never changes.
  void Merge(const ZelGmGameSettings& server);

  /// Attribution event token; nothing in this game reads the seven tokens.
  const std::optional<std::string>& AdjustFirstOpenEventToken() const { return adjustFirstOpenEvent; }
  const std::optional<std::string>& AdjustFirstLevelCompletedEvent() const { return adjustFirstLevelCompletedEvent; }
  const std::optional<std::string>& AdjustInterstitialAttemptEvent() const { return adjustInterstitialAttemptEvent; }
  const std::optional<std::string>& AdjustInterstitialShowEvent() const { return adjustInterstitialShowEvent; }
  const std::optional<std::string>& AdjustRewardedShowEvent() const { return adjustRewardedShowEvent; }
  const std::optional<std::string>& AdjustPaymentInitEventToken() const { return adjustPaymentInitEvent; }
  const std::optional<std::string>& AdjustGiftEventToken() const { return adjustGiftEvent; }
  /// Oldest app version that may run.
  float MinClientVersion() const { return minClientVersion; }
  /// Store id of the app (the store page's id).
  const std::optional<std::string>& AppStoreId() const { return appStoreId; }
  /// Player-progress reporting is active.
  bool TrackProgress() const { return trackProgress; }
  /// Push notifications are enabled.
  bool PushEnabled() const { return pushEnabled; }
  /// The live quality tuner may run.
  bool LiveTuneEnabled() const { return liveTuneEnabled; }
  /// Subscriptions are enabled.
  bool SubscriptionEnabled() const { return subscriptionEnabled; }
  /// The leaderboard is enabled.
  bool LeaderboardEnabled() const { return leaderboardEnabled; }
  /// The older session report is used.
  bool LegacyMarketingEnabled() const { return legacyMarketingEnabled; }
  /// Player progress survives restarts (local only, never sent by the server).
  bool PersistentProgressEnabled() const { return _persistentProgressEnabled; }

 private:
  // The JSON members keep the service's field names.
  std::optional<std::string> adjustFirstOpenEvent;
  std::optional<std::string> adjustFirstLevelCompletedEvent;
  std::optional<std::string> adjustInterstitialAttemptEvent;
  std::optional<std::string> adjustInterstitialShowEvent;
  std::optional<std::string> adjustRewardedShowEvent;
  std::optional<std::string> adjustPaymentInitEvent;
  std::optional<std::string> adjustGiftEvent;
  float minClientVersion = 0.0F;
  std::optional<std::string> appStoreId;
  bool trackProgress = false;
  bool pushEnabled = false;
  bool liveTuneEnabled = false;
  bool subscriptionEnabled = false;
  bool leaderboardEnabled = false;
  bool legacyMarketingEnabled = false;
  bool _persistentProgressEnabled = false;
};

}  // namespace ZelkorGM
