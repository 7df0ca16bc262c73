/*
 * Builds the picture of this installation that goes to the GM service. The constructor fills the
 * plain fields from the device and decides whether this is the first session, so it writes to
 * PlayerPrefs as well as reading. The stored values have no copy in the object: their accessors go
 * to PlayerPrefs through the small Read and Write helpers, so a change shows at the next call and
 * in a second config too. Platform and version come from the current engine World at the time of
 * the call.
 */
#include "gm/ZelGmConfig.h"

#include <chrono>
#include <utility>

#include <fmt/format.h>

#include "engine/core/World.h"
#include "engine/io/PlayerPrefs.h"
#include "gm/GmClock.h"
#include "gm/ZelGm.h"
#include "gm/detail/GmConvert.h"
#include "utils/DeviceUtility.h"

namespace ZelkorGM {
namespace {

using engine::PlayerPrefs;
using ZelkorUtils::DateTime;

// The HasKey test keeps "never stored" apart from a stored text, which GetString alone could not
// do.
std::optional<std::string> ReadString(std::string_view key) {
  if (!PlayerPrefs::HasKey(key)) return std::nullopt;
  return PlayerPrefs::GetString(key);
}

// None removes the key, so the next ReadString gives none again; an empty string still counts as a
// value and is stored.
void WriteString(std::string_view key, const std::optional<std::string>& value) {
  if (value) {
    PlayerPrefs::SetString(key, *value);
  } else {
    PlayerPrefs::DeleteKey(key);
  }
}

bool ReadFlag(std::string_view key) { return PlayerPrefs::GetInt(key, 0) == 1; }

void WriteFlag(std::string_view key, bool value) { PlayerPrefs::SetInt(key, value ? 1 : 0); }

// A missing or unreadable date falls back to the present moment, so callers need no error path;
// UserAge then comes out as 0.
DateTime ReadDate(std::string_view key) {
  if (!PlayerPrefs::HasKey(key)) return GmClock::UtcNow();
  return detail::GmConvert::ParseDate(PlayerPrefs::GetString(key)).value_or(GmClock::UtcNow());
}

// The long date has no time of day: 18:30 on 5 January 2026 is stored as "05 January 2026" and
// comes back as 00:00 UTC.
void WriteDate(std::string_view key, DateTime value) {
  PlayerPrefs::SetString(key, detail::GmConvert::FormatLongDate(value));
}

// Without a World the answer is Other, so PlatformId still works and falls through to
// SimulatePlatform.
engine::RuntimePlatform CurrentPlatform() {
  engine::World* world = engine::World::TryCurrent();
  return world == nullptr ? engine::RuntimePlatform::Other : world->GetApplication().Platform();
}

}  // namespace

ZelGmConfig::ZelGmConfig(std::int32_t gameId, std::string secretKey) : GameId(gameId), SecretKey(std::move(secretKey)) {
  // The stored id wins over the device's own, so the service keeps seeing one id even if
  // GetDeviceUniqueId later answers differently. Only an empty result leads to a new id, which is
  // stored at once.
  DeviceId = SavedDeviceId();
  if (DeviceId.empty()) {
    DeviceId = ZelkorUtils::DeviceUtility::GetDeviceUniqueId();
    SetSavedDeviceId(DeviceId);
  }
  Language = ZelkorUtils::DeviceUtility::GetSystemLanguage();
  DeviceModel = ZelkorUtils::DeviceUtility::GetDeviceModel();
  DeviceOs = ZelkorUtils::DeviceUtility::GetDeviceOs();

  // The presence of the key is what counts, not its value: the first run stores 0, and later runs
  // find the key. The launch date is written only in this branch, otherwise UserAge would start
  // again at each run.
  if (PlayerPrefs::HasKey(IsFirstTimeKey)) {
    IsFirstSession = false;
  } else {
    IsFirstSession = true;
    PlayerPrefs::SetInt(IsFirstTimeKey, 0);
    SetInitialLaunchTime(GmClock::UtcNow());
  }
  GetAdvertisingId();
}

int ZelGmConfig::PlatformId() const {
  switch (CurrentPlatform()) {
    case engine::RuntimePlatform::IPhonePlayer:
      return 1;
    case engine::RuntimePlatform::Android:
      return 2;
    case engine::RuntimePlatform::Other:
    case engine::RuntimePlatform::LinuxPlayer:
      break;
  }
  return ZelGm::SimulatePlatform;
}

// Gives 0 when there is no World to ask for the version text.
float ZelGmConfig::ClientVersion() const {
  engine::World* world = engine::World::TryCurrent();
  return world == nullptr ? 0.0F : detail::GmConvert::ParseVersion(world->GetApplication().Version());
}

// The cast drops the fraction of a day, and the count starts at midnight of the first day. A first
// launch on 5 January at 18:00 gives 25 hours, about 1.04 days, at 01:00 on 6 January, so the age
// is already 1.
int ZelGmConfig::UserAge() const {
  const std::chrono::duration<double, std::ratio<86400>> age = GmClock::UtcNow() - InitialLaunchTime();
  return static_cast<int>(age.count());
}

std::optional<std::string> ZelGmConfig::AdvertisingId() const { return ReadString(AdvertisingIdKey); }
void ZelGmConfig::SetAdvertisingId(const std::optional<std::string>& value) { WriteString(AdvertisingIdKey, value); }
std::optional<std::string> ZelGmConfig::ConversionData() const { return ReadString(ConversionDataKey); }
void ZelGmConfig::SetConversionData(const std::optional<std::string>& value) { WriteString(ConversionDataKey, value); }
std::optional<std::string> ZelGmConfig::RefSource() const { return ReadString(RefSourceKey); }
void ZelGmConfig::SetRefSource(const std::optional<std::string>& value) { WriteString(RefSourceKey, value); }
std::optional<std::string> ZelGmConfig::RefCampaign() const { return ReadString(RefCampaignKey); }
void ZelGmConfig::SetRefCampaign(const std::optional<std::string>& value) { WriteString(RefCampaignKey, value); }
std::optional<std::string> ZelGmConfig::RefAdGroup() const { return ReadString(RefAdGroupKey); }
void ZelGmConfig::SetRefAdGroup(const std::optional<std::string>& value) { WriteString(RefAdGroupKey, value); }
std::optional<std::string> ZelGmConfig::RefCreative() const { return ReadString(RefCreativeKey); }
void ZelGmConfig::SetRefCreative(const std::optional<std::string>& value) { WriteString(RefCreativeKey, value); }
std::optional<std::string> ZelGmConfig::PushToken() const { return ReadString(PushTokenKey); }
void ZelGmConfig::SetPushToken(const std::optional<std::string>& value) { WriteString(PushTokenKey, value); }

DateTime ZelGmConfig::InitialLaunchTime() const { return ReadDate(InitialLaunchTimeKey); }
void ZelGmConfig::SetInitialLaunchTime(DateTime value) { WriteDate(InitialLaunchTimeKey, value); }
DateTime ZelGmConfig::LastActiveAt() const { return ReadDate(LastActiveAtKey); }
void ZelGmConfig::SetLastActiveAt(DateTime value) { WriteDate(LastActiveAtKey, value); }

bool ZelGmConfig::IsAttributionUpdated() const { return ReadFlag(IsAttributionUpdatedKey); }
void ZelGmConfig::SetIsAttributionUpdated(bool value) { WriteFlag(IsAttributionUpdatedKey, value); }
bool ZelGmConfig::IsPushTokenSent() const { return ReadFlag(IsPushTokenSentKey); }
void ZelGmConfig::SetIsPushTokenSent(bool value) { WriteFlag(IsPushTokenSentKey, value); }
std::string ZelGmConfig::SavedDeviceId() const { return PlayerPrefs::GetString(SavedDeviceIdKey, ""); }
void ZelGmConfig::SetSavedDeviceId(std::string_view value) { PlayerPrefs::SetString(SavedDeviceIdKey, value); }
bool ZelGmConfig::IsAdvertisingIdUpdated() const { return ReadFlag(IsAdvertisingIdUpdatedKey); }
void ZelGmConfig::SetIsAdvertisingIdUpdated(bool value) { WriteFlag(IsAdvertisingIdUpdatedKey, value); }

void ZelGmConfig::GetAdvertisingId() {
  // The engine has no advertising-id service on the platforms it builds for; a phone build
  // answers through OnAdvertisingIdReceived on the main thread.
}

void ZelGmConfig::OnAdvertisingIdReceived(const std::string& advertisingId, bool trackingEnabled,
                                          const std::string& error) {
  Log.Debug(fmt::format("Advertising Id Received. Id: {0}, TrackingEnabled: {1}", advertisingId,
                        trackingEnabled ? "True" : "False"));
  if (!error.empty()) Log.Debug("Advertising Id error: " + error);
  IsAdvertisingIdReceived = true;
  // With the all-zero id the stored key is deleted and the event is not raised, so
  // AdvertisingIdReceived handlers run only after an id has been stored.
  if (advertisingId == ZeroAdvertisingId) {
    SetAdvertisingId(std::nullopt);
    return;
  }
  SetAdvertisingId(advertisingId);
  AdvertisingIdReceived.Raise();
}

std::string ZelGmConfig::GetNonEmptyRefSource() const {
  const std::optional<std::string> source = RefSource();
  return source && !source->empty() ? *source : std::string("Organic");
}

}  // namespace ZelkorGM
