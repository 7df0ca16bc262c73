#pragma once
// The notice that the installed version is too old: its button opens the
// game's store page. It has no close button.

#include "engine/core/Object.h"
#include "navigation/PopupView.h"

namespace engine {
class Button;
}

namespace Game::ZelkorTemplates::UI::Common::Scripts {

class UpdateRequiredPopup : public ZelkorNavigation::PopupView {
 public:
  /// The "update" button (editor-set).
  engine::Weak<engine::Button> _okButton;

  /// Opens the store page.
  void OnOkButtonClicked();

 protected:
  void Awake() override;
  void OnDestroy() override;
};

}  // namespace Game::ZelkorTemplates::UI::Common::Scripts
