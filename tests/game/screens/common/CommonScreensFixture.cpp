/*
 * Sets up and tears down the world in which the common screens are tested, and gives tests ways to
 * read what the screens did. Analytics reports and opened URLs are pushed into the fixture's
 * vectors by callbacks, while attribution events are read back from the log directory on request.
 * Much of the state involved is static and outlives a single test, so the destructor resets it.
 */
#include "CommonScreensFixture.h"

#include "analytics/Sdk/AnalyticsLog.h"
#include "analytics/ZelAnalyticsController.h"
#include "engine/core/GameObject.h"
#include "engine/net/Reachability.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "game/screens/common/CommonUiController.h"
#include "gm/ZelGm.h"
#include "gm/ZelGmControllerBase.h"
#include "gm/ZelGmIDFAController.h"
#include "navigation/OverlayManager.h"
#include "navigation/PopupManager.h"
#include "utils/InternetConnectionController.h"
#include "runtime/ZelLog.h"
#include "utils/JsonValue.h"

namespace quendra::test {

// The log directory, the reachability and both recorders are in place before the screens are built
// and the first frame runs, so what happens during start-up is captured too.
CommonScreensTest::CommonScreensTest() {
  ZelkorAnalytics::Sdk::AnalyticsLog::UseDirectory(save.dir.Path());
  ZelkorGM::ZelGmIDFAController::Initialize();
  SetOnline(true);

  // Returning true tells the caller that the URL was opened, though it is just recorded.
  w.World().GetApplication().SetUrlOpener([this](std::string_view url) {
    openedUrls.emplace_back(url);
    return true;
  });
  // The callback captures this fixture, so its token is kept for the destructor to unsubscribe.
  _reportToken = ZelkorAnalytics::ZelAnalyticsController::ReportSent.Subscribe(
      [this](const std::string& name, std::optional<float>, const ZelkorAnalytics::AnalyticsParameters& parameters) {
        reports.push_back({name, parameters});
      });

  engine::GameObject& navObj = w.Scene().CreateGameObject("Navigation");
  nav = &navObj.AddComponent<ZelkorNavigation::Nav>();
  screens = Factory::Build(w.Scene(), *nav);
  canvas = screens.Canvas;
  w.Step();
}

// Unsubscribes first, so that a report sent during the teardown does not reach the fixture. The
// scene is cleared before the GM, connection and log state is reset, so its objects go while that
// state is still in place.
CommonScreensTest::~CommonScreensTest() {
  ZelkorAnalytics::ZelAnalyticsController::ReportSent.Unsubscribe(_reportToken);
  ::Game::ZelkorTemplates::UI::Common::Scripts::CommonUiController::Reset();
  w.Scene().Clear();
  ZelkorGM::ZelGm::Reset();
  ZelkorGM::ZelGmControllerBase::Reset();
  ZelkorGM::ZelGmIDFAController::Reset();
  ZelkorUtils::InternetConnectionController::Reset();
  ZelkorAnalytics::Sdk::AnalyticsLog::Reset();
  ZelkorLog::ZelLog::IsDebugModeOn = false;
}

// Raises the event directly with default parameters and settings, so subscribers run without a
// real handshake.
void CommonScreensTest::FinishGmHandshake() {
  ZelkorGM::ZelGm::Initialized.Raise(ZelkorGM::ZelGm::Parameters{}, ZelkorGM::ZelGm::GameSettings());
}

void CommonScreensTest::SetOnline(bool online) {
  ZelkorUtils::InternetConnectionController::ReachabilitySource().SetOverride(
      online ? engine::NetworkReachability::ReachableViaLocalAreaNetwork : engine::NetworkReachability::NotReachable);
}

// Keeps the log's order and skips records of other services or other calls; a record lacking
// either key reads as empty text and is skipped as well.
std::vector<ZelkorUtils::JsonMap> CommonScreensTest::AttributionEvents() const {
  std::vector<ZelkorUtils::JsonMap> events;
  for (const ZelkorUtils::JsonMap& record : ZelkorAnalytics::Sdk::AnalyticsLog::ReadAll()) {
    if (Text(record, "service") != "AppsFlyer" || Text(record, "call") != "sendEvent") continue;
    events.push_back(record);
  }
  return events;
}

std::vector<CommonScreensTest::Report> CommonScreensTest::AnalyticsReports(const std::string& name) const {
  std::vector<Report> out;
  for (const Report& r : reports) {
    if (r.Name == name) out.push_back(r);
  }
  return out;
}

// A missing overlay manager gives the same empty string as having no active view.
std::string CommonScreensTest::ActiveOverlay() const {
  const auto* overlays = ZelkorNavigation::Nav::Overlay();
  const auto* view = overlays != nullptr ? overlays->ActiveView() : nullptr;
  return view != nullptr ? view->ContentType : std::string();
}

std::string CommonScreensTest::ActivePopup() const {
  const auto* popups = ZelkorNavigation::Nav::Popup();
  const auto* view = popups != nullptr ? popups->ActiveView() : nullptr;
  return view != nullptr ? view->ContentType : std::string();
}

// Tries text first, then an integer, so 20 becomes "20". A value that is neither gives the same
// empty string as an absent key.
std::string Text(const ZelkorUtils::JsonMap& map, std::string_view key) {
  const ZelkorUtils::JsonValue* value = map.Find(key);
  if (value == nullptr) return {};
  if (const std::string* s = value->AsString()) return *s;
  if (const auto i = value->AsInteger()) return std::to_string(*i);
  return {};
}

}  // namespace quendra::test
