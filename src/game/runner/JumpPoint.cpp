/*
 * Looks for the leading log among the parents of the touching collider and raises one event shared
 * by all points, passing the point that was touched.
 */
#include "game/runner/JumpPoint.h"

#include "engine/core/GameObject.h"
#include "engine/physics/Collider.h"
#include "game/runner/LeaderLogBehaviour.h"

namespace CpiTemplate::Game::Scripts {

void JumpPoint::Awake() { _collider = GetComponent<engine::Collider>(); }

void JumpPoint::OnTriggerEnter(engine::Collider& other) {
  if (!IsEnabled) return;
  auto* leader = other.GetGameObject().GetComponentInParent<LeaderLogBehaviour>();
  if (leader != nullptr) JumpPointEnter.Raise(leader, this);
}

}  // namespace CpiTemplate::Game::Scripts
