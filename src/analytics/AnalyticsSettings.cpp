/*
 * Turns the analytics keys of the app's settings into one AnalyticsSettings value. The
 * two-argument reader starts from a copy of the defaults and replaces one field after another. The
 * first value that cannot be read or fails its check ends the read with an error, so a caller gets
 * a complete set or none.
 */
#include "analytics/AnalyticsSettings.h"

#include <cmath>
#include <utility>

#include "engine/io/Settings.h"

namespace ZelkorAnalytics {

engine::Result<AnalyticsSettings> AnalyticsSettings::FromSettings(engine::Settings& settings,
                                                                  const AnalyticsSettings& defaults) {
  // Marked ahead of the first read, so the key already counts as secret when GetString has to
  // build an error about it.
  settings.MarkSecret(AppsFlyerDevKeyKey);
  AnalyticsSettings result = defaults;

  // The settings class keeps secret values out of its own messages.
  auto devKey = settings.GetString(AppsFlyerDevKeyKey, defaults.appsFlyerDevKey);
  if (!devKey) return engine::Error{devKey.ErrorMessage()};
  // Runs on the value after the fallback, so an empty default is rejected here as well as an empty
  // configured text.
  if (devKey.Value().empty()) return engine::Error{"'" + std::string(AppsFlyerDevKeyKey) + "' must not be empty"};
  result.appsFlyerDevKey = std::move(devKey).Value();

  auto linkDomain = settings.GetString(AppsFlyerLinkDomainKey, defaults.appsFlyerLinkDomain);
  if (!linkDomain) return engine::Error{linkDomain.ErrorMessage()};
  result.appsFlyerLinkDomain = std::move(linkDomain).Value();

  auto file = settings.GetString(ConversionDataFileKey, defaults.conversionDataFile.string());
  if (!file) return engine::Error{file.ErrorMessage()};
  result.conversionDataFile = std::move(file).Value();

  auto delay =
      settings.GetDouble(ConversionDataDelaySecondsKey, static_cast<double>(defaults.conversionDataDelaySeconds));
  if (!delay) return engine::Error{delay.ErrorMessage()};
  // Checked as a double, before the narrowing to float: 0 and 3600 pass, -0.5 and 3600.5 fail. NaN
  // compares false with both bounds, so only isfinite catches it.
  if (!std::isfinite(delay.Value()) || delay.Value() < 0.0 || delay.Value() > 3600.0) {
    return engine::Error{"'" + std::string(ConversionDataDelaySecondsKey) + "' must be between 0 and 3600 seconds"};
  }
  result.conversionDataDelaySeconds = static_cast<float>(delay.Value());

  auto error = settings.GetString(ConversionDataErrorKey, defaults.conversionDataError);
  if (!error) return engine::Error{error.ErrorMessage()};
  result.conversionDataError = std::move(error).Value();

  auto enabled = settings.GetBool(EngineAnalyticsEnabledKey, defaults.engineAnalyticsEnabled);
  if (!enabled) return engine::Error{enabled.ErrorMessage()};
  result.engineAnalyticsEnabled = enabled.Value();
  return result;
}

engine::Result<AnalyticsSettings> AnalyticsSettings::FromSettings(engine::Settings& settings) {
  return FromSettings(settings, AnalyticsSettings{});
}

}  // namespace ZelkorAnalytics
