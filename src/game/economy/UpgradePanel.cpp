/*
 * Passes static show and hide requests to the UpgradeController through _toggle, parking early
 * ones as handlers of _initialized until Awake raises it.
 */
#include "game/economy/UpgradePanel.h"

#include <memory>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "game/economy/UpgradeController.h"

namespace CpiTemplate::Game::Scripts {

UpgradePanel::~UpgradePanel() = default;

void UpgradePanel::Toggle(bool toggle) {
  if (_isInitialized) {
    _toggle.Raise(toggle);
    return;
  }
  // A one-shot handler: it removes itself before acting, so each request runs once.
  auto token = std::make_shared<engine::EventToken>();
  *token = _initialized.Subscribe([token, toggle] {
    // Subscribe returns the token only after this handler is built, so both sides share it by
    // pointer.
    _initialized.Unsubscribe(*token);
    _toggle.Raise(toggle);
  });
}

void UpgradePanel::Awake() {
  _upgradeController = GetComponent<UpgradeController>();
  if (!_upgradeController) {
    engine::Log::Error("UpgradePanel '" + GetGameObject().Name() + "' has no UpgradeController beside it");
  }
  _toggle.Subscribe(this, &UpgradePanel::OnToggle);
  // Hiding must come before the raise below: a parked Toggle(true) then runs last and leaves the
  // buttons shown.
  OnToggle(false);
  _isInitialized = true;
  _initialized.Raise();
}

void UpgradePanel::OnDestroy() {
  _toggle.Unsubscribe(this, &UpgradePanel::OnToggle);
  _isInitialized = false;
}

void UpgradePanel::OnToggle(bool toggle) {
  if (UpgradeController* controller = _upgradeController.Get()) controller->ToggleUpgrades(toggle);
}

}  // namespace CpiTemplate::Game::Scripts
