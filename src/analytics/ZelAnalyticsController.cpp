/*
 * Owns the connectors and passes reports on to them. Awake builds the connectors, which subscribe
 * themselves, and then runs the start-up that tells them to begin listening. A report goes from
 * the static Report through ReportSent to whichever connectors are subscribed at that moment, so
 * callers need no controller instance.
 */
#include "analytics/ZelAnalyticsController.h"

#include "analytics/Sdk/EngineAnalyticsService.h"
#include "analytics/ZelEngineAnalyticsConnector.h"
#include "analytics/ZelGameAnalyticsConnector.h"
#include "engine/core/GameObject.h"
#include "engine/io/PlayerPrefs.h"
#include "gm/ZelGm.h"
#include "gm/ZelGmConfig.h"

namespace ZelkorAnalytics {

using engine::PlayerPrefs;
using ZelkorGM::ZelGm;

ZelAnalyticsController::ZelAnalyticsController(const AnalyticsSettings& settings) {
  // Has to happen before Awake, because the engine analytics connector checks this flag when it
  // initializes and does not listen if it is off.
  Sdk::EngineAnalyticsService::SetEnabled(settings.engineAnalyticsEnabled);
}

// The connectors go with the controller; their destructors remove their subscriptions.
ZelAnalyticsController::~ZelAnalyticsController() = default;

const ZelkorLog::ZelLog& ZelAnalyticsController::Log() {
  static const ZelkorLog::ZelLog log("ZelAnalyticsController", ZelkorLog::DebugLevels::Debug);
  return log;
}

void ZelAnalyticsController::Awake() {
  GetGameObject().MarkDontDestroyOnLoad();
  // Construction order is initialization order: each connector subscribes as it is made.
  _connectors.emplace(SupportedAnalyticsTools::EngineAnalytics, std::make_unique<ZelEngineAnalyticsConnector>());
  _connectors.emplace(SupportedAnalyticsTools::GameAnalytics, std::make_unique<ZelGameAnalyticsConnector>());
  // Comes after both connectors are made, since the event it raises has to find them subscribed.
  Initialize();
}

void ZelAnalyticsController::Initialize() {
  Log().Debug("Initializing the controller.");
  // Only the presence of the older key counts, not its value. The key is left in place, so the
  // step repeats at each start and writes the same 1.
  if (PlayerPrefs::HasKey(_facebookFirstLevelCompletedKey)) {
    Log().Debug("Replacing facebook level completed key.");
    SetFirstLevelCompleted(true);
  }
  ZelGm::DoAfterInitialized([] {
    const ZelkorGM::ZelGmConfig* config = ZelGm::Config();
    if (config != nullptr && config->IsFirstSession) Report("FirstOpen");
  });
  AnalyticsControllerInitialized.Raise();
}

void ZelAnalyticsController::Report(const std::string& eventName, std::optional<float> valueToSum,
                                    const AnalyticsParameters& parameters) {
  ReportSent.Raise(eventName, valueToSum, parameters);
}

void ZelAnalyticsController::ReportFirstLevelCompleted() {
  if (FirstLevelCompleted()) return;
  // Stored before the report goes out, so a listener that calls back into this method finds the
  // flag set and no second report follows.
  SetFirstLevelCompleted(true);
  Report("FirstLevelCompleted");
}

bool ZelAnalyticsController::FirstLevelCompleted() { return PlayerPrefs::GetInt(_firstLevelCompletedKey, 0) == 1; }

void ZelAnalyticsController::SetFirstLevelCompleted(bool value) {
  PlayerPrefs::SetInt(_firstLevelCompletedKey, value ? 1 : 0);
}

ZelAnalyticsConnectorBase* ZelAnalyticsController::Connector(SupportedAnalyticsTools tool) const {
  const auto it = _connectors.find(tool);
  // The controller keeps ownership of the connector. Before Awake the map is empty and the answer
  // is nullptr for every tool.
  return it == _connectors.end() ? nullptr : it->second.get();
}

void ZelAnalyticsController::Reset() {
  // Connectors that are still alive are not destroyed by this; they just hear nothing more from
  // these events until they subscribe again.
  ReportSent.Clear();
  AnalyticsControllerInitialized.Clear();
}

}  // namespace ZelkorAnalytics
