/*
 * Refreshes the level label at each opening and leaves the rest to the base panel view.
 */
#include "game/screens/ingame/InGamePanel.h"

#include <fmt/format.h>

#include "engine/core/GameObject.h"
#include "engine/ui/Text.h"
#include "game/flow/models/PlayerData.h"

namespace CpiTemplate::Game::Scripts::UI {

void InGamePanel::Open(std::shared_ptr<ZelkorNavigation::Models::PanelParams> params) {
  // The level is read anew each time, so progress since the last opening shows; a missing label
  // skips only the text.
  if (engine::Text* text = _levelText.Get()) {
    text->SetText(fmt::format("LEVEL {0}", ::Game::Scripts::Models::PlayerData::Instance().PlayerLevel()));
  }
  PanelView::Open(std::move(params));
}

void InGamePanel::Close() {
  GetGameObject().SetActive(false);
  OnClosed();
}

}  // namespace CpiTemplate::Game::Scripts::UI
