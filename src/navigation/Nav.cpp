/*
 * Finds the three managers for static callers, puts them on the component's object, and handles
 * the back key. The accessors share one weak cache per manager class, and HandleEscapeButton goes
 * through them, so it works without a Nav instance and tolerates absent managers. The time of the
 * last quit request is static as well and carries over between presses.
 */
#include "navigation/Nav.h"

#include <chrono>
#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "navigation/CommonContentTypes.h"
#include "navigation/OverlayManager.h"
#include "navigation/PanelManager.h"
#include "navigation/PopupManager.h"

namespace ZelkorNavigation {
namespace {

template <class Manager>
Manager* Cached(engine::Weak<Manager>& cache) {
  // A failed search stores null, so the next call searches again and finds a manager created in
  // the meantime.
  if (Manager* manager = cache.GetLive()) return manager;
  engine::World* world = engine::World::TryCurrent();
  Manager* found = world != nullptr ? world->GetScene().FindObjectOfType<Manager>() : nullptr;
  cache = found;
  return found;
}

template <class Manager>
Manager& Require(engine::GameObject& obj) {
  // An existing component is reused, so the object does not get a second manager of the same
  // class.
  if (auto* manager = obj.GetComponent<Manager>()) return *manager;
  return obj.AddComponent<Manager>();
}

const ZelkorLog::ZelLog& BackKeyLog() {
  static const ZelkorLog::ZelLog log("Nav", ZelkorLog::DebugLevels::Info);
  return log;
}

}  // namespace

ZelkorNavigation::PanelManager* Nav::Panel() { return Cached(_panel); }
ZelkorNavigation::PopupManager* Nav::Popup() { return Cached(_popup); }
ZelkorNavigation::OverlayManager* Nav::Overlay() { return Cached(_overlay); }

void Nav::Awake() {
  engine::GameObject& obj = GetGameObject();
  auto& panels = Require<ZelkorNavigation::PanelManager>(obj);
  auto& popups = Require<ZelkorNavigation::PopupManager>(obj);
  auto& overlays = Require<ZelkorNavigation::OverlayManager>(obj);
  // References that are already set win, even when they point to managers on another object.
  if (!PanelManager) PanelManager = &panels;
  if (!PopupManager) PopupManager = &popups;
  if (!OverlayManager) OverlayManager = &overlays;
}

void Nav::HandleEscapeButton() {
  if (ZelkorNavigation::PopupManager* popups = Popup()) {
    if (const PopupView* popup = popups->ActivePopupView();
        popup != nullptr && popup->CloseButton.GetLive() != nullptr) {
      popups->Close();
    }
  }

  ZelkorNavigation::PanelManager* panels = Panel();
  const ContentBase* panel = panels != nullptr ? panels->ActiveView() : nullptr;
  if (panel == nullptr) return;

  if (panel->ContentType != CommonContentTypes::MainMenuPanel) {
    // Without a home panel a change would close the active panel and leave
    // the screen without any; the active panel stays.
    if (!panels->Definitions().ContainsKey(std::string(CommonContentTypes::MainMenuPanel))) {
      BackKeyLog().Warning(std::string(CommonContentTypes::MainMenuPanel) +
                           " is not defined; the back key keeps the active panel.");
      return;
    }
    panels->ChangePanel(CommonContentTypes::MainMenuPanel);
    return;
  }

  const NavigationClock::TimePoint now = NavigationClock::UtcNow();
  // A first press at 0 ms only stores its time. A second at 800 ms quits; one at 1000 ms or later
  // is stored as a new first press.
  if (now - _lastQuitRequested < std::chrono::milliseconds(1000)) {
    if (engine::World* world = engine::World::TryCurrent()) world->GetApplication().Quit();
  } else {
    _lastQuitRequested = now;
  }
}

}  // namespace ZelkorNavigation
