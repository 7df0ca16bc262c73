#pragma once
// Wraps the rider's animator: named base-layer states and the dance variant.

#include <cstdint>

namespace engine {
class Animator;
}

namespace CpiTemplate::Game::Scripts {

/// The rider's animation states.
enum class AnimationType : std::int32_t { None = 0, Idle = 1, Run = 2, Jump = 3, Dance = 4, Waving = 5 };

/// Name of an animation state ("Idle", "Run", …).
const char* AnimationTypeName(AnimationType type);

class AnimationBehaviour {
 public:
  /// Prefix of the base layer's state paths.
  static constexpr const char* BaseLayer = "Base Layer.";

  explicit AnimationBehaviour(engine::Animator* animator) : _animator(animator) {}

  /// Cross-fades to the type's base-layer state (Dance picks a random variant first).
  void ChangeAnimation(AnimationType type);
  /// Sets "DanceType" to 0 or 1 with equal chance.
  void SetRandomDanceType();
  /// Turns the animator on or off.
  void Toggle(bool toggle);
  /// Nothing to release.
  void Dispose() {}

 private:
  engine::Animator* _animator;
};

}  // namespace CpiTemplate::Game::Scripts
