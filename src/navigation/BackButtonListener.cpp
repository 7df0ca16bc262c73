/*
 * Feeds Escape presses, polled per frame when an input system exists, into the same static handler
 * that the platform layer can call directly.
 */
#include "navigation/BackButtonListener.h"

#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "navigation/Nav.h"

namespace ZelkorNavigation {

void BackButtonListener::OnBackAction() { Nav::HandleEscapeButton(); }

void BackButtonListener::Update() {
  const engine::Input* input = engine::World::Current().GetSystem<engine::Input>();
  if (input != nullptr && input->GetKeyDown(engine::KeyCode::Escape)) OnBackAction();
}

}  // namespace ZelkorNavigation
