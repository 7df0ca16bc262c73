#include "gm/GmSettings.h"

#include <limits>
#include <utility>

#include <fmt/format.h>

#include "engine/io/Settings.h"

namespace ZelkorGM {
namespace {

engine::Result<std::string> ReadUrl(const engine::Settings& settings, std::string_view key, const std::string& fallback) {
  auto value = settings.GetString(key, fallback);
  if (!value) return engine::Error{value.ErrorMessage()};
  if (!value.Value().starts_with("https://")) {
    return engine::Error{fmt::format("'{}' must be an https URL", key)};
  }
  return std::move(value).Value();
}

}  // namespace

engine::Result<GmSettings> GmSettings::FromSettings(engine::Settings& settings, const GmSettings& defaults) {
  settings.MarkSecret(SecretKeyKey);
  GmSettings result = defaults;

  auto trackerUrl = ReadUrl(settings, TrackerUrlKey, defaults.trackerUrl);
  if (!trackerUrl) return engine::Error{trackerUrl.ErrorMessage()};
  result.trackerUrl = std::move(trackerUrl).Value();
  // Endpoint paths are appended with their own "/".
  while (result.trackerUrl.ends_with('/')) result.trackerUrl.pop_back();

  auto gameId = settings.GetInt(GameIdKey, defaults.gameId);
  if (!gameId) return engine::Error{gameId.ErrorMessage()};
  if (gameId.Value() < std::numeric_limits<std::int32_t>::min() ||
      gameId.Value() > std::numeric_limits<std::int32_t>::max()) {
    return engine::Error{fmt::format("'{}' must fit a 32-bit integer", GameIdKey)};
  }
  result.gameId = static_cast<std::int32_t>(gameId.Value());

  // The settings class keeps secret values out of its own messages.
  auto secretKey = settings.GetString(SecretKeyKey, defaults.secretKey);
  if (!secretKey) return engine::Error{secretKey.ErrorMessage()};
  result.secretKey = std::move(secretKey).Value();

  auto caFile = settings.GetString(CaFileKey, defaults.caFile.string());
  if (!caFile) return engine::Error{caFile.ErrorMessage()};
  result.caFile = std::move(caFile).Value();

  auto androidStore = ReadUrl(settings, AndroidStoreUrlKey, defaults.androidStoreUrl);
  if (!androidStore) return engine::Error{androidStore.ErrorMessage()};
  result.androidStoreUrl = std::move(androidStore).Value();

  auto iosStore = ReadUrl(settings, IosStoreUrlKey, defaults.iosStoreUrl);
  if (!iosStore) return engine::Error{iosStore.ErrorMessage()};
  result.iosStoreUrl = std::move(iosStore).Value();
  return result;
}

engine::Result<GmSettings> GmSettings::FromSettings(engine::Settings& settings) {
  return FromSettings(settings, GmSettings{});
}

}  // namespace ZelkorGM
