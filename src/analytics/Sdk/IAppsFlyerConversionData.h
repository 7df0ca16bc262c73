#pragma once

#include <string>

namespace ZelkorAnalytics::Sdk {

/// Receives the attribution SDK's answers about this install, on the main thread.
class IAppsFlyerConversionData {
 public:
  virtual ~IAppsFlyerConversionData() = default;
  /// The install's conversion data as JSON text (an object).
  virtual void onConversionDataSuccess(std::string conversionData) = 0;
  /// The conversion data could not be fetched; error says why.
  virtual void onConversionDataFail(std::string error) = 0;
  /// The app was opened through an attribution link; the link's data as JSON text.
  virtual void onAppOpenAttribution(std::string attributionData) = 0;
  /// Reading the opening link's data failed.
  virtual void onAppOpenAttributionFailure(std::string error) = 0;
};

}  // namespace ZelkorAnalytics::Sdk
