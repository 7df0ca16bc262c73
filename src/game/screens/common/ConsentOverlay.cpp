/*
 * Maps a tap to a link in the text and passes its address to the platform opener only after
 * LinkPolicy accepts it; a tap beside the links, or a missing text, does nothing.
 */
#include "game/screens/common/ConsentOverlay.h"

#include "engine/core/World.h"
#include "engine/ui/PointerEventData.h"
#include "engine/ui/Text.h"
#include "game/screens/common/LinkPolicy.h"

namespace Game::ZelkorTemplates::UI::Common::Scripts {

void ConsentOverlay::OnPointerClick(engine::PointerEventData& eventData) {
  if (_linkText == nullptr) return;
  const auto link = _linkText->FindIntersectingLink(eventData.Position());
  if (link) OpenLink(*link);
}

// False covers both a refused address and an opener that returned false.
bool ConsentOverlay::OpenLink(std::string_view url) const {
  if (!LinkPolicy::IsOpenableWebLink(url)) {
    // The address itself is not logged: it may hold anything.
    _log.Error("Refused to open a link that is not a plain http or https address", "OpenLink");
    return false;
  }
  return engine::World::Current().GetApplication().OpenURL(url);
}

}  // namespace Game::ZelkorTemplates::UI::Common::Scripts
