#pragma once
// Owns the two upgrade buttons of the upgrade panel: initializes them while
// it is enabled, relays a purchase as a class-wide event and then refreshes
// both buttons, so buying one upgrade can turn the other off when the coins
// run short.
//
// LogUpgraded carries the new saved log-count level; the stack adds a log
// for it. IncomeUpgraded has no arguments; the player controller plays its
// money effect. Both are raised on the main thread, right after the coins
// are taken and the level is saved.

#include <array>

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Object.h"

namespace CpiTemplate::Game::Scripts {

class UpgradeButton;

class UpgradeController : public engine::Component {
 public:
  /// Raised with the new LogUpgradeLevel after a log-count level was bought.
  static inline engine::Event<int> LogUpgraded;
  /// Raised after an income level was bought.
  static inline engine::Event<> IncomeUpgraded;

  ~UpgradeController() override;

  /// The scene references: the log-count button, then the income button (either may be null).
  /// While the controller is enabled the old buttons are disposed and the new ones initialized.
  void SetButtons(UpgradeButton* logButton, UpgradeButton* incomeButton);
  /// The log-count button, or nullptr.
  UpgradeButton* LogButton() const { return _logButton.Get(); }
  /// The income button, or nullptr.
  UpgradeButton* IncomeButton() const { return _incomeButton.Get(); }

  /// Activates or deactivates both buttons' scene objects; shown buttons redraw their
  /// interactable state from the coins saved now.
  void ToggleUpgrades(bool toggle);
  /// Initializes both buttons and listens to their purchases (called when enabled).
  void Initialize();
  /// Stops listening and disposes of both buttons (called when disabled).
  void Dispose();

 protected:
  void OnEnable() override { Initialize(); }
  void OnDisable() override { Dispose(); }

 private:
  void OnButtonPressed(UpgradeButton& button);

  engine::Weak<UpgradeButton> _logButton;
  engine::Weak<UpgradeButton> _incomeButton;
  /// The log button then the income button, kept in step with SetButtons.
  std::array<engine::Weak<UpgradeButton>, 2> _upgradeButtons;
  bool _initialized = false;
};

}  // namespace CpiTemplate::Game::Scripts
