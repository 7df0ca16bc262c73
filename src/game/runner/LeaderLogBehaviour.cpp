/*
 * Keeps the shadow on the platform under the leading log by casting the log's own box downwards in
 * each frame. Awake measures that box, and ToggleShadow(false) ends the updates.
 */
#include "game/runner/LeaderLogBehaviour.h"

#include "engine/core/World.h"
#include "engine/math/MathUtil.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"

namespace CpiTemplate::Game::Scripts {

void LeaderLogBehaviour::Awake() {
  LogBehaviour::Awake();
  _collider = GetComponent<engine::Collider>();
  if (_collider != nullptr) _colliderHalfExtends = _collider->GetBounds().extents;
}

void LeaderLogBehaviour::ToggleShadow(bool toggle) {
  // Without this flag the next Update that finds a platform would switch a hidden shadow back on.
  _gameEnded = !toggle;
  if (_shadow != nullptr) _shadow->SetActive(toggle);
}

void LeaderLogBehaviour::Update() {
  if (!_gameEnded) SetShadowPosition();
}

void LeaderLogBehaviour::SetShadowPosition() {
  if (_shadow == nullptr) return;
  auto* physics = engine::World::Current().GetSystem<engine::PhysicsWorld>();
  if (physics == nullptr) return;
  const engine::Transform& t = GetTransform();
  // Starts behind and above the log: one at (0, 1, 10) facing +z with +y up casts from (0, 6, 5).
  const glm::vec3 origin = t.Position() - 5.0F * t.Forward() + 5.0F * t.Up();
  const auto hit = physics->BoxCast(origin, _colliderHalfExtends, glm::vec3(0.0F, -1.0F, 0.0F),
                                    glm::quat(1.0F, 0.0F, 0.0F, 0.0F), 500.0F, _platformLayer);
  if (!hit) {
    _shadow->SetActive(false);
    return;
  }
  _shadow->SetActive(true);
  engine::Transform& shadow = _shadow->GetTransform();
  // The surface normal is passed as the forward direction, so the shadow faces away from the
  // platform, slopes included.
  shadow.SetRotation(engine::math::LookRotation(hit->normal, t.Forward()));
  shadow.SetPosition({t.Position().x, hit->point.y, shadow.Position().z});
}

}  // namespace CpiTemplate::Game::Scripts
