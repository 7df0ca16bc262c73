#pragma once
// AnalyticsSettings: the deployment facts of the analytics and attribution
// start-up, read from the app's settings (TOML file plus environment
// overrides, see engine::Settings):
//
//   key                                          meaning
//   analytics.apps_flyer_dev_key                 the attribution SDK's developer key (secret)
//   analytics.apps_flyer_link_domain             link domain appended to the linking sub-domain
//   analytics.apps_flyer_conversion_data_file    JSON file whose object is delivered as the
//                                                install's conversion data (empty: organic)
//   analytics.apps_flyer_conversion_delay_seconds  real seconds from the SDK start to the delivery
//   analytics.apps_flyer_conversion_error        when set, the delivery fails with this text
//   analytics.engine_analytics_enabled           whether the engine's analytics service is on
//
// Each key is overridden by its environment variable (QUENDRA_ANALYTICS_…).
// The developer key is never part of a message, a log line or the analytics log.

#include <filesystem>
#include <string>
#include <string_view>

#include "engine/core/Result.h"

namespace engine {
class Settings;
}

namespace ZelkorAnalytics {

struct AnalyticsSettings {
  /// The attribution SDK's developer key for this game (22 letters and digits). Secret.
  std::string appsFlyerDevKey = "Qz7pLwN3hTk9RbVx2cYdMf";
  /// The attribution service's link domain; the linking configuration's domain is its sub-domain followed by this.
  std::string appsFlyerLinkDomain = ".onelink.me";
  /// File holding the conversion data to deliver (a JSON object); empty delivers an organic install.
  std::filesystem::path conversionDataFile;
  /// Real (unscaled) seconds between the SDK start and the conversion-data callback; at least 0.
  float conversionDataDelaySeconds = 1.5F;
  /// When not empty, the conversion-data request fails with this text instead.
  std::string conversionDataError;
  /// Whether the engine's analytics service is enabled.
  bool engineAnalyticsEnabled = true;

  static constexpr std::string_view AppsFlyerDevKeyKey = "analytics.apps_flyer_dev_key";
  static constexpr std::string_view AppsFlyerLinkDomainKey = "analytics.apps_flyer_link_domain";
  static constexpr std::string_view ConversionDataFileKey = "analytics.apps_flyer_conversion_data_file";
  static constexpr std::string_view ConversionDataDelaySecondsKey = "analytics.apps_flyer_conversion_delay_seconds";
  static constexpr std::string_view ConversionDataErrorKey = "analytics.apps_flyer_conversion_error";
  static constexpr std::string_view EngineAnalyticsEnabledKey = "analytics.engine_analytics_enabled";

  /// Reads every key above (absent keys keep the value of defaults) and marks the developer key
  /// secret. Fails with a message naming the key, never a secret value, when a value has the wrong
  /// type, the delay is negative or not finite, or the developer key is empty.
  static engine::Result<AnalyticsSettings> FromSettings(engine::Settings& settings, const AnalyticsSettings& defaults);
  /// The same with the defaults above.
  static engine::Result<AnalyticsSettings> FromSettings(engine::Settings& settings);
};

}  // namespace ZelkorAnalytics
