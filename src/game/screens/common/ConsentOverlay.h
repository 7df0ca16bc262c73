#pragma once
// A notice with tappable links (privacy policy, terms of use). A tap on a
// link opens its address with the platform's URL opener (never a shell);
// anything but a plain http or https address is refused and logged.

#include <string_view>

#include "engine/ui/EventInterfaces.h"
#include "navigation/OverlayView.h"
#include "runtime/ZelLog.h"

namespace engine {
class Text;
}

namespace Game::ZelkorTemplates::UI::Common::Scripts {

class ConsentOverlay : public ZelkorNavigation::OverlayView, public engine::IPointerClickHandler {
 public:
  /// The text whose link tags carry the addresses (editor-set).
  engine::Text* _linkText = nullptr;

  /// Opens the link under the pointer, if any.
  void OnPointerClick(engine::PointerEventData& eventData) override;
  /// Does nothing.
  void OnOkButtonClicked() {}
  /// Opens url when it is a plain web address; returns whether it was handed to the opener.
  bool OpenLink(std::string_view url) const;

 private:
  ZelkorLog::ZelLog _log{"ConsentOverlay", ZelkorLog::DebugLevels::Info};
};

}  // namespace Game::ZelkorTemplates::UI::Common::Scripts
