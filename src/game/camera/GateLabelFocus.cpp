/*
 * Switches gate labels on and off by how soon the stack will reach them. Each late update derives
 * the stack's speed and direction from the leader's movement since the previous one, then measures
 * how far ahead each block lies along that direction. The block list and the last position belong
 * to one stack and start afresh when it changes.
 */
#include "game/camera/GateLabelFocus.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/core/World.h"
#include "engine/text/WorldText.h"
#include "game/runner/InteractableBehaviour.h"
#include "game/runner/LeaderLogBehaviour.h"
#include "game/runner/StackController.h"

namespace CpiTemplate::Game::Scripts {

// At 70 units per second or less the reach is 210 units; at 100 it is 300. Blocks already passed
// have a negative distance and so count as shown.
bool GateLabelFocus::Shows(float ahead, float speed) { return ahead < ShowSeconds * std::max(speed, MinSpeed); }

void GateLabelFocus::LateUpdate() {
  const LeaderLogBehaviour* leader = StackController::Leader();
  StackController* stack = leader != nullptr ? leader->GetStackController() : nullptr;
  if (stack == nullptr) return;
  if (stack != _stack.Get()) {
    _stack = stack;
    _blocks.clear();
    for (InteractableBehaviour* block : GetGameObject().GetScene().FindObjectsOfType<InteractableBehaviour>()) {
      if (!block->IsDestroyPending()) _blocks.emplace_back(block);
    }
    // Without this the jump from the old stack's position to the new one would be read as a huge
    // speed for one frame.
    _hasLast = false;
  }
  const glm::vec3 position = leader->GetTransform().Position();
  const float dt = engine::World::Current().GetTime().DeltaTime();
  const glm::vec3 moved = _hasLast ? position - _lastLeader : glm::vec3(0.0F);
  _lastLeader = position;
  _hasLast = true;
  const float step = glm::length(moved);
  const float speed = dt > 0.0F ? step / dt : 0.0F;
  // Along the way the stack moves; the track's own direction (+z) while it stands still.
  const glm::vec3 direction = step > 1e-4F ? moved / step : glm::vec3(0.0F, 0.0F, 1.0F);
  for (const auto& weak : _blocks) {
    InteractableBehaviour* block = weak.Get();
    if (block == nullptr || block->_text == nullptr) continue;
    const float ahead = glm::dot(block->GetTransform().Position() - position, direction);
    block->_text->SetEnabled(Shows(ahead, speed));
  }
}

}  // namespace CpiTemplate::Game::Scripts
