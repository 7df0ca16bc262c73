#pragma once
// Shows and hides the upgrade buttons through a static call that anyone may
// make at any time: the level shows them before the first touch (from the
// second level on), the player controller hides them at the first touch.
//
// Toggle made before a panel exists is held back and runs, in request order,
// when the panel is created. At creation the panel hides the buttons; when it
// is destroyed, later requests are held back again until the next panel.
// The panel sits on the same scene object as its UpgradeController. Main
// thread only.

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Object.h"

namespace CpiTemplate::Game::Scripts {

class UpgradeController;

class UpgradePanel : public engine::Component {
 public:
  ~UpgradePanel() override;

  /// Shows (true) or hides (false) both upgrade buttons now, or once the panel exists.
  static void Toggle(bool toggle);
  /// True while a panel exists (created and not yet destroyed).
  static bool IsInitialized() { return _isInitialized; }

 protected:
  void Awake() override;
  void OnDestroy() override;

 private:
  void OnToggle(bool toggle);

  engine::Weak<UpgradeController> _upgradeController;

  static inline bool _isInitialized = false;
  static inline engine::Event<bool> _toggle;
  static inline engine::Event<> _initialized;
};

}  // namespace CpiTemplate::Game::Scripts
