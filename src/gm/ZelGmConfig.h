#pragma once
// ZelGmConfig: who and what this installation is towards the GM service —
// the game's credentials, the device description sent with the handshake,
// the A/B assignment, and the values kept across runs in the key-value store
// under keys beginning with "gm" (attribution results, what has been sent,
// the first-launch and last-activity dates).
//
// Booleans are stored as the integers 1 and 0 (true only for 1); strings that
// were never stored read as none; dates are stored as the en-GB long date
// ("05 January 2026") and read back as midnight UTC of that day, or as now
// when the text is missing or unreadable. Main thread.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "engine/core/Event.h"
#include "runtime/ZelLog.h"
#include "utils/DateTimeExtensions.h"

namespace ZelkorGM {

class ZelGmConfig {
 public:
  static constexpr std::string_view AdvertisingIdKey = "gmAdvertisingId";
  static constexpr std::string_view ConversionDataKey = "gmConversionData";
  static constexpr std::string_view RefSourceKey = "gmRefSource";
  static constexpr std::string_view RefCampaignKey = "gmRefCampaign";
  static constexpr std::string_view RefAdGroupKey = "gmRefAdGroup";
  static constexpr std::string_view RefCreativeKey = "gmRefCreative";
  static constexpr std::string_view PushTokenKey = "gmPushToken";
  static constexpr std::string_view InitialLaunchTimeKey = "gmInitialLaunchTime";
  static constexpr std::string_view LastActiveAtKey = "gmLastActiveAt";
  static constexpr std::string_view IsAttributionUpdatedKey = "gmIsAttributionUpdated";
  static constexpr std::string_view IsPushTokenSentKey = "gmIsPushTokenSent";
  static constexpr std::string_view SavedDeviceIdKey = "gmDeviceId";
  static constexpr std::string_view IsAdvertisingIdUpdatedKey = "gmAdvertisingIdUpdated";
  static constexpr std::string_view IsFirstTimeKey = "gmIsFirstTime";
  /// The advertising id the OS reports when tracking is limited.
  static constexpr std::string_view ZeroAdvertisingId = "00000000-0000-0000-0000-000000000000";

  /// Reads the device facts, decides the first session and asks for the advertising id.
  ZelGmConfig(std::int32_t gameId, std::string secretKey);
  ZelGmConfig(const ZelGmConfig&) = delete;
  ZelGmConfig& operator=(const ZelGmConfig&) = delete;

  /// The game's id in the GM service.
  std::int32_t GameId = 0;
  /// The game's secret key; sent with every request and never logged.
  std::string SecretKey;
  /// Set once the OS has answered the advertising-id request, whatever the answer.
  bool IsAdvertisingIdReceived = false;
  /// The device id used towards the GM service (stored on the first run, reused afterwards).
  std::string DeviceId;
  /// The device model name.
  std::string DeviceModel;
  /// The operating-system description.
  std::string DeviceOs;
  /// The device language's name ("English").
  std::string Language;
  /// True only during the very first run of the installation.
  bool IsFirstSession = false;
  /// A/B test id from the handshake; 0 before.
  std::int32_t AbTestId = 0;
  /// A/B test group from the handshake; 0 before.
  std::int32_t AbTestGroup = 0;

  /// Raised when a usable advertising id has been stored. Main thread.
  static inline engine::Event<> AdvertisingIdReceived;

  /// "[ZelGmConfig]" at Debug level.
  ZelkorLog::ZelLog Log{"ZelGmConfig", ZelkorLog::DebugLevels::Debug};

  /// 1 on iOS, 2 on Android, otherwise ZelGm::SimulatePlatform.
  int PlatformId() const;
  /// The environment sent to the service; always 3.
  std::uint8_t Environment() const { return 3; }
  /// The app's version text as a decimal number ("1.4" -> 1.4; "1.2.3" -> 1.2).
  float ClientVersion() const;
  /// Whole days from InitialLaunchTime to now.
  int UserAge() const;

  /// "gmAdvertisingId"; none when never stored. Setting none deletes the key.
  std::optional<std::string> AdvertisingId() const;
  void SetAdvertisingId(const std::optional<std::string>& value);
  /// "gmConversionData": the attribution service's conversion data as JSON text.
  std::optional<std::string> ConversionData() const;
  void SetConversionData(const std::optional<std::string>& value);
  /// "gmRefSource".
  std::optional<std::string> RefSource() const;
  void SetRefSource(const std::optional<std::string>& value);
  /// "gmRefCampaign".
  std::optional<std::string> RefCampaign() const;
  void SetRefCampaign(const std::optional<std::string>& value);
  /// "gmRefAdGroup".
  std::optional<std::string> RefAdGroup() const;
  void SetRefAdGroup(const std::optional<std::string>& value);
  /// "gmRefCreative".
  std::optional<std::string> RefCreative() const;
  void SetRefCreative(const std::optional<std::string>& value);
  /// "gmPushToken".
  std::optional<std::string> PushToken() const;
  void SetPushToken(const std::optional<std::string>& value);
  /// "gmInitialLaunchTime": midnight UTC of the first launch's day (now when absent).
  ZelkorUtils::DateTime InitialLaunchTime() const;
  void SetInitialLaunchTime(ZelkorUtils::DateTime value);
  /// "gmLastActiveAt": midnight UTC of the day the app was last paused or quit (now when absent).
  ZelkorUtils::DateTime LastActiveAt() const;
  void SetLastActiveAt(ZelkorUtils::DateTime value);
  /// "gmIsAttributionUpdated".
  bool IsAttributionUpdated() const;
  void SetIsAttributionUpdated(bool value);
  /// "gmIsPushTokenSent".
  bool IsPushTokenSent() const;
  void SetIsPushTokenSent(bool value);
  /// "gmDeviceId"; the empty string when absent.
  std::string SavedDeviceId() const;
  void SetSavedDeviceId(std::string_view value);
  /// "gmAdvertisingIdUpdated".
  bool IsAdvertisingIdUpdated() const;
  void SetIsAdvertisingIdUpdated(bool value);

  /// Asks the OS for the advertising id; the answer arrives in OnAdvertisingIdReceived. Platforms
  /// without an advertising id (desktop builds) never answer.
  void GetAdvertisingId();
  /// The OS's answer: stores a usable id and raises AdvertisingIdReceived; the all-zero id clears it.
  void OnAdvertisingIdReceived(const std::string& advertisingId, bool trackingEnabled, const std::string& error);
  /// RefSource, or "Organic" when that is none or empty.
  std::string GetNonEmptyRefSource() const;
};

}  // namespace ZelkorGM
