/*
 * Turns the service's JSON into a settings object and folds that object into the settings the app
 * started with. FromJson reads leniently, so a missing or mistyped member becomes none, 0 or false
 * instead of an error. Merge then treats these defaults by type: an absent string or number keeps
 * the local value, while a flag is overwritten, since a plain bool cannot tell false from missing.
 */
#include "gm/ZelGmGameSettings.h"

#include <cmath>
#include <limits>
#include <utility>

#include "utils/JsonValue.h"

namespace ZelkorGM {
namespace {

// None covers both a missing key and a value that is not a string. An empty string is returned as
// it is and left for Merge to ignore.
std::optional<std::string> ReadString(const ZelkorUtils::JsonMap& json, std::string_view key) {
  const ZelkorUtils::JsonValue* value = json.Find(key);
  if (value == nullptr || !value->IsString()) return std::nullopt;
  return *value->AsString();
}

bool ReadBool(const ZelkorUtils::JsonMap& json, std::string_view key) {
  const ZelkorUtils::JsonValue* value = json.Find(key);
  return value != nullptr && value->AsBool().value_or(false);
}

// Asks for a double first and an integer second, so a version written as 3 or as 3.5 is accepted
// either way.
float ReadFloat(const ZelkorUtils::JsonMap& json, std::string_view key) {
  const ZelkorUtils::JsonValue* value = json.Find(key);
  if (value == nullptr) return 0.0F;
  if (const auto number = value->AsDouble()) return static_cast<float>(*number);
  if (const auto number = value->AsInteger()) return static_cast<float>(*number);
  return 0.0F;
}

// Assigns only a non-empty source, so a local "abc" survives a server that sends "" or omits the
// key. It follows that the server cannot clear a string.
void TakeIfPresent(std::optional<std::string>& target, const std::optional<std::string>& source) {
  if (source && !source->empty()) target = source;
}

}  // namespace

ZelGmGameSettings::ZelGmGameSettings(std::optional<std::string> appStoreId_, bool legacyMarketingEnabled_,
                                     bool subscriptionEnabled_, bool persistentProgressEnabled_)
    : appStoreId(std::move(appStoreId_)),
      subscriptionEnabled(subscriptionEnabled_),
      legacyMarketingEnabled(legacyMarketingEnabled_),
      _persistentProgressEnabled(persistentProgressEnabled_) {}

ZelGmGameSettings ZelGmGameSettings::FromJson(const ZelkorUtils::JsonMap& json) {
  ZelGmGameSettings settings;
  settings.adjustFirstOpenEvent = ReadString(json, "adjustFirstOpenEvent");
  settings.adjustFirstLevelCompletedEvent = ReadString(json, "adjustFirstLevelCompletedEvent");
  settings.adjustInterstitialAttemptEvent = ReadString(json, "adjustInterstitialAttemptEvent");
  settings.adjustInterstitialShowEvent = ReadString(json, "adjustInterstitialShowEvent");
  settings.adjustRewardedShowEvent = ReadString(json, "adjustRewardedShowEvent");
  settings.adjustPaymentInitEvent = ReadString(json, "adjustPaymentInitEvent");
  settings.adjustGiftEvent = ReadString(json, "adjustGiftEvent");
  settings.minClientVersion = ReadFloat(json, "minClientVersion");
  settings.appStoreId = ReadString(json, "appStoreId");
  settings.trackProgress = ReadBool(json, "trackProgress");
  settings.pushEnabled = ReadBool(json, "pushEnabled");
  settings.liveTuneEnabled = ReadBool(json, "liveTuneEnabled");
  settings.subscriptionEnabled = ReadBool(json, "subscriptionEnabled");
  settings.leaderboardEnabled = ReadBool(json, "leaderboardEnabled");
  settings.legacyMarketingEnabled = ReadBool(json, "legacyMarketingEnabled");
  return settings;
}

void ZelGmGameSettings::Merge(const ZelGmGameSettings& server) {
  TakeIfPresent(adjustFirstOpenEvent, server.adjustFirstOpenEvent);
  TakeIfPresent(adjustFirstLevelCompletedEvent, server.adjustFirstLevelCompletedEvent);
  TakeIfPresent(adjustInterstitialAttemptEvent, server.adjustInterstitialAttemptEvent);
  TakeIfPresent(adjustInterstitialShowEvent, server.adjustInterstitialShowEvent);
  TakeIfPresent(adjustRewardedShowEvent, server.adjustRewardedShowEvent);
  TakeIfPresent(adjustPaymentInitEvent, server.adjustPaymentInitEvent);
  TakeIfPresent(adjustGiftEvent, server.adjustGiftEvent);
  TakeIfPresent(appStoreId, server.appStoreId);
  // Zero stands for no minimum sent. A NaN fails the comparison too and leaves the local minimum
  // in place.
  if (std::fabs(server.minClientVersion) > std::numeric_limits<float>::denorm_min()) {
    minClientVersion = server.minClientVersion;
  }
  // With pushEnabled true locally and absent from the JSON, the merged value is false.
  // _persistentProgressEnabled must stay out of this list: FromJson leaves it false, and copying
  // it would wipe the local choice.
  trackProgress = server.trackProgress;
  pushEnabled = server.pushEnabled;
  liveTuneEnabled = server.liveTuneEnabled;
  subscriptionEnabled = server.subscriptionEnabled;
  leaderboardEnabled = server.leaderboardEnabled;
  legacyMarketingEnabled = server.legacyMarketingEnabled;
}

}  // namespace ZelkorGM
