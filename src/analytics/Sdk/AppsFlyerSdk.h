#pragma once
// AppsFlyerSdk: our stand-in for the AppsFlyer service's attribution SDK,
// with the operations the attribution start-up uses: debug switch, ad-revenue
// module, customer user id, Android-id collection, initialization with the
// developer key, the app id and a conversion-data listener, start, this
// install's id, the decoder of callback texts, a JSON writer, and events.
//
// Conversion data. Start() on an initialized SDK delivers the install's
// conversion data to the listener a configurable span of real time later
// (Configure), on the main thread through a routine: the JSON object of the
// configured file, or an organic install when no file is configured. The
// member "is_first_launch" is added when the data lacks it: true on the first
// start of the installation, false afterwards (the SDK remembers its starts in
// the key-value store). A configured error text makes the delivery a failure
// instead. An unreadable file is logged and delivers the organic install.
//
// Every call is recorded in the analytics log (service "AppsFlyer"); the
// developer key is held in memory only and is never logged or recorded.
// Main thread.

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "utils/JsonMap.h"

namespace ZelkorAnalytics::Sdk {

class IAppsFlyerConversionData;

class AppsFlyerSdk {
 public:
  /// Name of this service in the analytics log.
  static constexpr const char* ServiceName = "AppsFlyer";
  /// Key-value store key of this install's SDK id.
  static constexpr std::string_view InstallIdKey = "appsFlyerSdkInstallId";
  /// Key-value store key set (to 1) at the first start of the installation.
  static constexpr std::string_view StartedBeforeKey = "appsFlyerSdkStartedBefore";
  /// The values of an event, in the order given.
  using EventValues = std::vector<std::pair<std::string, std::string>>;

  /// How conversion data is produced in this build.
  struct DeliverySettings {
    /// JSON file whose object is delivered; empty delivers an organic install.
    std::filesystem::path conversionDataFile;
    /// Real seconds from Start() to the delivery.
    float delaySeconds = 1.5F;
    /// When not empty, the delivery fails with this text.
    std::string error;
  };

  /// Static class; not constructible.
  AppsFlyerSdk() = delete;

  /// Sets how the conversion data is produced (before Start()).
  static void Configure(DeliverySettings settings);

  /// Switches the SDK's own debug output on or off.
  static void SetIsDebug(bool isDebug);
  /// Starts the ad-revenue module.
  static void StartAdRevenue();
  /// Sets the customer user id sent with the install.
  static void SetCustomerUserId(const std::string& userId);
  /// Lets the SDK collect the Android device id.
  static void SetCollectAndroidId(bool collect);
  /// Initializes with the developer key, the app id and the listener of conversion data
  /// (listener may be null; it must outlive its use or be removed with RemoveListener).
  static void InitSdk(const std::string& devKey, const std::string& appId, IAppsFlyerConversionData* listener);
  /// Starts the SDK; when initialized, schedules the conversion-data delivery. Later calls do nothing.
  static void StartSdk();
  /// This install's SDK id ("<unix ms>-<19 digits>"), made at the first call and kept across runs.
  static std::string GetAppsFlyerId();
  /// Decodes a callback text into a map; an empty map when it is not a JSON object.
  static ZelkorUtils::JsonMap CallbackStringToDictionary(std::string_view text);
  /// The map as compact JSON text.
  static std::string ToJson(const ZelkorUtils::JsonMap& map);
  /// Sends an in-app event with its values.
  static void SendEvent(const std::string& eventName, const EventValues& eventValues);

  /// Stops delivering to listener (call before it is destroyed).
  static void RemoveListener(const IAppsFlyerConversionData* listener);
  /// Whether InitSdk has run.
  static bool IsInitialized();
  /// Whether StartSdk has run.
  static bool IsStarted();
  /// The customer user id; empty until set.
  static const std::string& CustomerUserId();
  /// The app id given to InitSdk.
  static const std::string& AppId();

  /// Forgets the in-memory state (not the stored install id), as at process start (tests).
  static void Reset();

 private:
  static void Deliver(std::uint64_t generation, bool firstLaunch);
  static ZelkorUtils::JsonMap ConversionData(bool firstLaunch);
};

}  // namespace ZelkorAnalytics::Sdk
