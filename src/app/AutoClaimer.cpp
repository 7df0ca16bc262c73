/*
 * Taps the claim button by counting the Updates in a row in which it is ready, pressing it, and
 * releasing it on a following Update.
 */
#include "AutoClaimer.h"

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/ui/Button.h"
#include "engine/ui/RectTransform.h"
#include "game/screens/gameover/GameOverPanel.h"

namespace quendra::app {

void AutoClaimer::Update() {
  auto* input = engine::World::Current().GetSystem<engine::Input>();
  auto* panel = _panel.Get();
  engine::Button* claim = panel != nullptr ? panel->ClaimButton() : nullptr;
  const auto* rect = claim != nullptr ? claim->GetComponent<engine::RectTransform>() : nullptr;
  if (input == nullptr || rect == nullptr) return;
  const glm::vec2 centre = rect->ScreenRect().Center();
  // Handled before the readiness test, so a button that stops being ready after the press still
  // gets its release.
  if (_pressed) {
    input->InjectMouseButton(0, false, centre);
    _pressed = false;
    _readyFrames = 0;
    return;
  }
  const bool ready = panel->GetGameObject().ActiveInHierarchy() && claim->IsInteractable() &&
                     claim->GetTransform().LocalScale().x >= 0.999F;
  // One unready frame starts the count again. With _waitFrames at 20, the press comes on the 20th
  // ready frame in a row.
  _readyFrames = ready ? _readyFrames + 1 : 0;
  if (_readyFrames < _waitFrames) return;
  input->InjectMouseMove(centre);
  input->InjectMouseButton(0, true, centre);
  _pressed = true;
}

}  // namespace quendra::app
