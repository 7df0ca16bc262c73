#pragma once
// One upgrade button of the upgrade panel: buys the next level of a saved
// upgrade with coins and shows the price, the level and whether it can be
// bought now.
//
// Contents: the level and price interface of the concrete buttons, the
// lifecycle the controller drives, the scene references.
//
// The controller (UpgradeController) calls Initialize when it is enabled and
// Dispose when it is disabled; a click runs the purchase: the button turns
// off, and if the coins suffice the price of the next level is taken, the
// level rises by one, the labels follow and Pressed is raised. Between
// refreshes (UpdateButtonState) a button that could not buy stays off.
//
// Appearance: on, the background has alpha 1 and the price is white; off,
// the background has alpha 0.15 and the price is grey. At the maximum level
// the price label reads "MAX" in black, moves 15 units right once and the
// coin icon hides. Main thread only.

#include <cstdint>

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Object.h"

namespace engine {
class Button;
class GameObject;
class Image;
class Text;
}  // namespace engine

namespace CpiTemplate::Game::Scripts {

class UpgradeButton : public engine::Component {
 public:
  ~UpgradeButton() override;

  /// Raised with this button after a successful purchase (the coins are taken and the level saved).
  engine::Event<UpgradeButton&> Pressed;

  /// The saved level of this upgrade, 1 … 20.
  virtual std::int32_t UpgradeLevel() const = 0;
  /// True when the saved coins cover the price of the next level.
  virtual bool CanBeUpgraded() const;

  /// UpgradeLevel + 1.
  std::int32_t NextUpgradeLevel() const { return UpgradeLevel() + 1; }
  /// The price of the current level, in whole coins.
  std::int32_t CurrentUpgradePrice() const;
  /// The price of the next level, in whole coins (what a purchase costs).
  std::int32_t NextUpgradePrice() const;
  /// True once the saved level has reached the maximum; never goes back while the button exists.
  bool IsMaxLevel() const { return _isMaxLevel; }

  /// Hooks up the click, reads the maximum level and draws the labels and the interactable state.
  void Initialize();
  /// Sets the interactable state from CanBeUpgraded.
  void UpdateButtonState();
  /// Removes the purchase click listener from the button.
  void Dispose();

  /// The scene references: the clickable control, the price and level labels and the coin icon.
  /// Set them before the controller initializes the button; any may be null (logged when used).
  void SetReferences(engine::Button* button, engine::Text* priceTextField, engine::Text* levelTextField,
                     engine::GameObject* moneyIcon);

 protected:
  UpgradeButton() = default;

  /// Saves level (clamped to 1 … 20), then CheckMaxLevel().
  virtual void SetUpgradeLevel(std::int32_t level) = 0;
  /// The price of level, from the economy controller (the formula alone when the scene has none).
  virtual float GetUpgradePrice(std::int32_t level) const;
  /// Called by a purchase before the coins are taken.
  virtual void Upgrade() = 0;
  /// Marks the maximum level when the saved level has reached it.
  virtual void CheckMaxLevel() = 0;

  /// For CheckMaxLevel: the saved level is at the maximum from now on.
  void MarkMaxLevel() { _isMaxLevel = true; }

 private:
  void OnButtonClicked();
  void SetInteractableState(bool on);
  void UpdatePriceText();
  void UpdateLevelText();

  engine::Weak<engine::Button> _button;
  engine::Weak<engine::Text> _priceTextField;
  engine::Weak<engine::Text> _levelTextField;
  engine::Weak<engine::GameObject> _moneyIcon;
  engine::Weak<engine::Image> _bgImage;
  bool _isMaxLevel = false;
  bool _maxTextShifted = false;
  bool _listening = false;
};

}  // namespace CpiTemplate::Game::Scripts
