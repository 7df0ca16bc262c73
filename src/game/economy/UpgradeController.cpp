/*
 * Connects the two upgrade buttons to the rest of the game by turning each button's Pressed event
 * into LogUpgraded or IncomeUpgraded. Initialize and Dispose walk the same list of weak handles to
 * attach and detach, and _initialized records which state holds, so that SetButtons can swap
 * buttons in either.
 */
#include "game/economy/UpgradeController.h"

#include "engine/core/GameObject.h"
#include "game/economy/UpgradeButton.h"
#include "game/flow/models/PlayerData.h"

namespace CpiTemplate::Game::Scripts {

UpgradeController::~UpgradeController() = default;

void UpgradeController::SetButtons(UpgradeButton* logButton, UpgradeButton* incomeButton) {
  const bool wasInitialized = _initialized;
  // Must precede the new assignments, since Dispose unsubscribes from the buttons still in the
  // list.
  if (wasInitialized) Dispose();
  _logButton = logButton;
  _incomeButton = incomeButton;
  // The list follows the references at once, so the panel can hide the buttons
  // whichever of the two components wakes first.
  _upgradeButtons = {_logButton, _incomeButton};
  if (wasInitialized) Initialize();
}

void UpgradeController::ToggleUpgrades(bool toggle) {
  for (const auto& weak : _upgradeButtons) {
    UpgradeButton* button = weak.Get();
    if (button == nullptr) continue;
    button->GetGameObject().SetActive(toggle);
    // Coins change between levels while the buttons are hidden: show what they buy now.
    if (toggle && _initialized) button->UpdateButtonState();
  }
}

void UpgradeController::Initialize() {
  for (const auto& weak : _upgradeButtons) {
    UpgradeButton* button = weak.Get();
    if (button == nullptr) continue;
    button->Initialize();
    // Unsubscribing first keeps a repeated Initialize from raising the upgrade event twice for one
    // purchase.
    button->Pressed.Unsubscribe(this, &UpgradeController::OnButtonPressed);
    button->Pressed.Subscribe(this, &UpgradeController::OnButtonPressed);
  }
  _initialized = true;
}

void UpgradeController::Dispose() {
  for (const auto& weak : _upgradeButtons) {
    UpgradeButton* button = weak.Get();
    if (button == nullptr) continue;
    button->Pressed.Unsubscribe(this, &UpgradeController::OnButtonPressed);
    button->Dispose();
  }
  _initialized = false;
}

void UpgradeController::OnButtonPressed(UpgradeButton& button) {
  if (&button == _logButton.Get()) {
    // The button saves its level before raising Pressed, so this reads the new one.
    LogUpgraded.Raise(::Game::Scripts::Models::PlayerData::Instance().LogUpgradeLevel());
  } else if (&button == _incomeButton.Get()) {
    IncomeUpgraded.Raise();
  }
  // With 500 coins and both upgrades at level 1, buying one leaves 200, so the other, at 300,
  // turns off here.
  for (const auto& weak : _upgradeButtons) {
    if (UpgradeButton* each = weak.Get()) each->UpdateButtonState();
  }
}

}  // namespace CpiTemplate::Game::Scripts
