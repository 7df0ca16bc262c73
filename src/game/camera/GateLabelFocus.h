#pragma once
// Shows a gate's values only from ShowSeconds before the stack gets there.
// Far columns of gates otherwise stack their labels into one tall pile above
// the track, and the player cannot tell which value belongs to which column;
// the near column, the one to choose in, reads alone. Main thread only.

#include <vector>

#include <glm/glm.hpp>

#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace CpiTemplate::Game::Scripts {

class InteractableBehaviour;
class StackController;

class GateLabelFocus : public engine::Component {
 public:
  /// How long before the stack reaches a gate its values show, in seconds.
  static constexpr float ShowSeconds = 3.0F;
  /// Speed assumed while the stack is slower (waiting at the start), in world units per second.
  static constexpr float MinSpeed = 70.0F;

  /// Whether a gate `ahead` units in front of the stack, which moves at `speed`, shows its values.
  static bool Shows(float ahead, float speed);

 protected:
  void LateUpdate() override;

 private:
  engine::Weak<StackController> _stack;
  std::vector<engine::Weak<InteractableBehaviour>> _blocks;
  glm::vec3 _lastLeader{0.0F};
  bool _hasLast = false;
};

}  // namespace CpiTemplate::Game::Scripts
