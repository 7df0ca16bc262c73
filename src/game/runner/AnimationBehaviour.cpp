/*
 * Turns an animation type into a state path and cross-fades the animator to it. Without an
 * animator the calls do nothing.
 */
#include "game/runner/AnimationBehaviour.h"

#include <string>

#include "engine/anim/RiderRig.h"
#include "engine/anim/Animator.h"
#include "engine/core/World.h"

namespace CpiTemplate::Game::Scripts {

const char* AnimationTypeName(AnimationType type) {
  switch (type) {
    case AnimationType::None:
      return "None";
    case AnimationType::Idle:
      return "Idle";
    case AnimationType::Run:
      return "Run";
    case AnimationType::Jump:
      return "Jump";
    case AnimationType::Dance:
      return "Dance";
    case AnimationType::Waving:
      return "Waving";
  }
  return "None";
}

void AnimationBehaviour::ChangeAnimation(AnimationType type) {
  if (_animator == nullptr) return;
  // The variant is set before the fade, so the dance state starts with its new value.
  if (type == AnimationType::Dance) SetRandomDanceType();
  // Run becomes "Base Layer.Run", so these names must match the animator's states exactly.
  _animator->CrossFade(std::string(BaseLayer) + AnimationTypeName(type), 0.1F, 0);
}

void AnimationBehaviour::SetRandomDanceType() {
  if (_animator == nullptr) return;
  // The upper bound is exclusive, so this gives 0 or 1.
  const int pick = engine::World::Current().GetRandom().Range(0, 2);
  _animator->SetFloat("DanceType", static_cast<float>(pick));
}

void AnimationBehaviour::Toggle(bool toggle) {
  if (_animator != nullptr) _animator->SetEnabled(toggle);
}

}  // namespace CpiTemplate::Game::Scripts
