/*
 * Keeps the attribution SDK's state in memory, records its operations in the analytics log and
 * hands conversion data to a single listener. Configure and InitSdk fill the shared state, then
 * StartSdk schedules Deliver, which looks up the listener, the error text and the data file only
 * when it runs. The install id and the started-before mark live in PlayerPrefs and therefore
 * outlast Reset.
 */
#include "analytics/Sdk/AppsFlyerSdk.h"

#include <chrono>
#include <exception>
#include <fstream>
#include <random>

#include "analytics/Sdk/AnalyticsLog.h"
#include "analytics/Sdk/IAppsFlyerConversionData.h"
#include "engine/core/Log.h"
#include "engine/io/PlayerPrefs.h"
#include "runtime/CoroutineController.h"
#include "utils/Json.h"
#include "utils/JsonValue.h"

namespace ZelkorAnalytics::Sdk {
namespace {

using ZelkorUtils::JsonMap;
using ZelkorUtils::JsonValue;

struct State {
  AppsFlyerSdk::DeliverySettings delivery;
  std::string customerUserId;
  std::string appId;
  IAppsFlyerConversionData* listener = nullptr;
  bool initialized = false;
  bool started = false;
};

State& TheState() {
  static State state;
  return state;
}

// Deliveries scheduled before a Reset belong to a forgotten SDK and are dropped.
std::uint64_t& Generation() {
  // Kept outside State because Reset replaces the whole State; a counter in there would fall back
  // to its first value and an old delivery would match again.
  static std::uint64_t generation = 1;
  return generation;
}

std::int64_t NowUnixMs() {
  const auto now = std::chrono::system_clock::now().time_since_epoch();
  return std::chrono::duration_cast<std::chrono::milliseconds>(now).count();
}

std::string NewInstallId() {
  std::uint64_t seed = static_cast<std::uint64_t>(NowUnixMs());
  try {
    std::random_device device;
    // Two 32-bit draws fill the upper and lower halves of the seed, and the XOR keeps the clock
    // mixed in.
    seed ^= (static_cast<std::uint64_t>(device()) << 32U) ^ device();
  } catch (const std::exception& error) {
    // Without an entropy source the clock alone seeds the id; it only has to differ between installs.
    engine::Log::Warning(std::string("[AppsFlyerSdk] No random device: ") + error.what());
  }
  std::mt19937_64 random(seed);
  // The bounds are the smallest and largest 19-digit numbers, so the text needs no zero padding.
  // Both fit into 64 unsigned bits, which reach about 1.8e19.
  std::uniform_int_distribution<std::uint64_t> digits(1'000'000'000'000'000'000ULL, 9'999'999'999'999'999'999ULL);
  return std::to_string(NowUnixMs()) + "-" + std::to_string(digits(random));
}

JsonMap OrganicInstall() { return JsonMap{{"af_status", "Organic"}, {"af_message", "organic install"}}; }

}  // namespace

void AppsFlyerSdk::Configure(DeliverySettings settings) { TheState().delivery = std::move(settings); }

void AppsFlyerSdk::SetIsDebug(bool isDebug) { AnalyticsLog::Append(ServiceName, "setIsDebug", {{"isDebug", isDebug}}); }

void AppsFlyerSdk::StartAdRevenue() { AnalyticsLog::Append(ServiceName, "startAdRevenue"); }

void AppsFlyerSdk::SetCustomerUserId(const std::string& userId) {
  TheState().customerUserId = userId;
  AnalyticsLog::Append(ServiceName, "setCustomerUserId", {{"customerUserId", userId}});
}

void AppsFlyerSdk::SetCollectAndroidId(bool collect) {
  AnalyticsLog::Append(ServiceName, "setCollectAndroidId", {{"collect", collect}});
}

void AppsFlyerSdk::InitSdk(const std::string& devKey, const std::string& appId, IAppsFlyerConversionData* listener) {
  State& s = TheState();
  s.appId = appId;
  // Only the pointer is stored, and a second call replaces it, so a pending delivery goes to the
  // listener set last.
  s.listener = listener;
  s.initialized = true;
  // The key only has to be present; its value stays out of every record.
  AnalyticsLog::Append(ServiceName, "initSDK",
                       {{"appId", appId}, {"devKeySet", !devKey.empty()}, {"listener", listener != nullptr}});
}

void AppsFlyerSdk::StartSdk() {
  State& s = TheState();
  if (s.started) return;
  // Set even when InitSdk has not run, so InitSdk must come first: a start without it uses up the
  // single start, and no delivery is scheduled until Reset allows another.
  s.started = true;
  // Asked before SetInt writes the key; in the reverse order no launch would ever count as the
  // first.
  const bool firstLaunch = !engine::PlayerPrefs::HasKey(StartedBeforeKey);
  engine::PlayerPrefs::SetInt(StartedBeforeKey, 1);
  AnalyticsLog::Append(ServiceName, "startSDK", {{"initialized", s.initialized}, {"firstLaunch", firstLaunch}});
  if (!s.initialized) return;

  // Both values are captured by copy, since by delivery time the stored key exists and could no
  // longer tell a first launch from a later one.
  const std::uint64_t generation = Generation();
  ZelkorCoroutine::CoroutineController::DoAfterGivenTime(
      s.delivery.delaySeconds, [generation, firstLaunch] { Deliver(generation, firstLaunch); }, std::nullopt,
      /*overrideIfExists=*/false, /*ignoreTimeScale=*/true);
}

void AppsFlyerSdk::Deliver(std::uint64_t generation, bool firstLaunch) {
  // A delivery scheduled under generation 1 finds 2 after a Reset and stops here, before it can
  // reach a listener registered since.
  if (generation != Generation()) return;
  const State& s = TheState();
  // The listener may have been removed during the delay; in that case nothing is recorded either.
  if (s.listener == nullptr) return;
  // A configured error wins over a configured data file, which is then not even opened.
  if (!s.delivery.error.empty()) {
    AnalyticsLog::Append(ServiceName, "onConversionDataFail", {{"error", s.delivery.error}});
    s.listener->onConversionDataFail(s.delivery.error);
    return;
  }
  const std::string text = ToJson(ConversionData(firstLaunch));
  // Written ahead of the callback, so records the listener causes follow this one in the log.
  AnalyticsLog::Append(ServiceName, "onConversionDataSuccess", {{"conversionData", text}});
  s.listener->onConversionDataSuccess(text);
}

JsonMap AppsFlyerSdk::ConversionData(bool firstLaunch) {
  const std::filesystem::path& file = TheState().delivery.conversionDataFile;
  // The organic data is the starting value and is replaced only once the file has decoded to an
  // object, so both failure branches below just log and fall through.
  JsonMap data = OrganicInstall();
  if (!file.empty()) {
    std::ifstream in(file, std::ios::binary);
    if (!in.is_open()) {
      engine::Log::Warning("[AppsFlyerSdk] Cannot read the conversion data file " + file.string() +
                           "; delivering an organic install.");
    } else {
      std::string text;
      // The last read usually comes up short and fails, yet gcount still tells how much arrived. A
      // file of 5000 bytes gives 4096, then a failed read with 904 that is still appended, then 0,
      // which ends the loop.
      char chunk[4096];
      while (in.read(chunk, sizeof chunk) || in.gcount() > 0) text.append(chunk, static_cast<std::size_t>(in.gcount()));
      const ZelkorUtils::JsonResult decoded = ZelkorUtils::Json::Deserialize(text);
      const JsonMap* map = decoded.HasError() ? nullptr : decoded.Value().AsMap();
      if (map == nullptr) {
        engine::Log::Warning("[AppsFlyerSdk] The conversion data file " + file.string() +
                             " does not hold a JSON object; delivering an organic install.");
      } else {
        data = *map;
      }
    }
  }
  if (!data.Contains("is_first_launch")) data.Set("is_first_launch", firstLaunch);
  return data;
}

std::string AppsFlyerSdk::GetAppsFlyerId() {
  std::string id = engine::PlayerPrefs::GetString(InstallIdKey);
  // An empty stored text counts as no id, so a new one is made and saved before it is returned.
  if (id.empty()) {
    id = NewInstallId();
    engine::PlayerPrefs::SetString(InstallIdKey, id);
  }
  return id;
}

JsonMap AppsFlyerSdk::CallbackStringToDictionary(std::string_view text) {
  const ZelkorUtils::JsonResult decoded = ZelkorUtils::Json::Deserialize(text);
  if (!decoded.HasError()) {
    if (const JsonMap* map = decoded.Value().AsMap()) return *map;
  }
  engine::Log::Warning("[AppsFlyerSdk] A callback text is not a JSON object.");
  // An object without members gives the same empty map, so only the warning tells the two cases
  // apart.
  return {};
}

std::string AppsFlyerSdk::ToJson(const JsonMap& map) { return JsonValue(map).ToJson(); }

void AppsFlyerSdk::SendEvent(const std::string& eventName, const EventValues& eventValues) {
  JsonMap values;
  for (const auto& [key, value] : eventValues) values.Set(key, value);
  AnalyticsLog::Append(ServiceName, "sendEvent", {{"eventName", eventName}, {"eventValues", std::move(values)}});
}

void AppsFlyerSdk::RemoveListener(const IAppsFlyerConversionData* listener) {
  State& s = TheState();
  // Compared first, so an object whose place was taken by a later InitSdk cannot detach its
  // successor.
  if (s.listener == listener) s.listener = nullptr;
}

bool AppsFlyerSdk::IsInitialized() { return TheState().initialized; }

bool AppsFlyerSdk::IsStarted() { return TheState().started; }

// The reference points into the shared state: a later SetCustomerUserId or Reset changes the text
// behind it, so copy it to keep it.
const std::string& AppsFlyerSdk::CustomerUserId() { return TheState().customerUserId; }

const std::string& AppsFlyerSdk::AppId() { return TheState().appId; }

void AppsFlyerSdk::Reset() {
  TheState() = State{};
  ++Generation();
}

}  // namespace ZelkorAnalytics::Sdk
