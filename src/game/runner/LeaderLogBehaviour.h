#pragma once
// The leading log: the one every mover moves. It projects a drop shadow onto
// the platforms below it, found with a box swept straight down.

#include "engine/physics/LayerMask.h"
#include "game/runner/LogBehaviour.h"

namespace engine {
class Collider;
}

namespace CpiTemplate::Game::Scripts {

class LeaderLogBehaviour : public LogBehaviour {
 public:
  // Template values.
  engine::GameObject* _shadow = nullptr;
  engine::LayerMask _platformLayer = engine::LayerMask::FromLayer(engine::layer::Platform);

  bool IsLeader() const override { return true; }
  /// Shows (true) or hides the shadow for good; false also stops its updates.
  void ToggleShadow(bool toggle);
  /// Half size of the collider's bounds at creation, in world units.
  glm::vec3 ColliderHalfExtents() const { return _colliderHalfExtends; }

 protected:
  void Awake() override;
  void Update() override;

 private:
  void SetShadowPosition();

  engine::Collider* _collider = nullptr;
  glm::vec3 _colliderHalfExtends{0.5F};
  bool _gameEnded = false;
};

}  // namespace CpiTemplate::Game::Scripts
