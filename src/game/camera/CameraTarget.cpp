/*
 * Eases the owning object's transform toward a source object, axis by axis, in one of three frame
 * phases. Awake unpacks the axis flags into booleans, then the update method whose phase matches
 * hands its time step to Follow. The source is kept as a weak handle to its game object and looked
 * up for each step, so following stops when the lookup gives nothing.
 */
#include "game/camera/CameraTarget.h"

#include <algorithm>

#include "engine/core/World.h"
#include "engine/math/MathUtil.h"

namespace CpiTemplate::Game::Scripts {
namespace {

bool Has(std::int32_t flags, std::int32_t bit) { return (flags & bit) != 0; }

// Catch-up rate: the trailing object covers dt × 40 of the remaining gap each step.
constexpr float kFollowRate = 40.0F;

}  // namespace

CameraTarget::CameraTarget(engine::Transform* source, PositionFollowType position, RotationFollowType rotation,
                           UpdateMethod method)
    : _positionFollowType(position), _rotationFollowType(rotation), _updateMethod(method) {
  // Unlike SetSource, this does not move the object, so Follow eases from wherever it starts.
  if (source != nullptr) _source = &source->GetGameObject();
}

void CameraTarget::Awake() {
  const auto p = static_cast<std::int32_t>(_positionFollowType);
  const auto r = static_cast<std::int32_t>(_rotationFollowType);
  // For example, XZ is 5, so x and z are followed and y is not.
  _followXPosition = Has(p, 1);
  _followYPosition = Has(p, 2);
  _followZPosition = Has(p, 4);
  _followXRotation = Has(r, 1);
  _followYRotation = Has(r, 2);
  _followZRotation = Has(r, 4);
}

engine::Transform* CameraTarget::Source() const {
  engine::GameObject* obj = _source.Get();
  return obj != nullptr ? &obj->GetTransform() : nullptr;
}

void CameraTarget::SetSource(engine::Transform* source) {
  _source = source != nullptr ? &source->GetGameObject() : nullptr;
  // An axis that is not followed keeps the coordinate taken here, since Follow leaves it as it is.
  if (source != nullptr) GetTransform().SetPosition(source->Position());
}

void CameraTarget::Update() {
  if (_updateMethod == UpdateMethod::Normal) Follow(engine::World::Current().GetTime().DeltaTime());
}

void CameraTarget::LateUpdate() {
  if (_updateMethod == UpdateMethod::Late) Follow(engine::World::Current().GetTime().DeltaTime());
}

void CameraTarget::FixedUpdate() {
  if (_updateMethod == UpdateMethod::Fixed) Follow(engine::World::Current().GetTime().FixedDeltaTime());
}

void CameraTarget::Follow(float deltaTime) {
  engine::Transform* source = Source();
  if (source == nullptr) return;
  engine::Transform& self = GetTransform();
  // A step of 0.01 s gives 0.4; from 0.025 s up the clamp holds t at 1, so a long frame closes the
  // gap instead of overshooting.
  const float t = std::clamp(deltaTime * kFollowRate, 0.0F, 1.0F);

  glm::vec3 position = self.Position();
  const glm::vec3 target = source->Position();
  if (_followXPosition) position.x += (target.x - position.x) * t;
  if (_followYPosition) position.y += (target.y - position.y) * t;
  if (_followZPosition) position.z += (target.z - position.z) * t;
  self.SetPosition(position);

  const glm::vec3 own = self.EulerAngles();
  const glm::vec3 src = source->EulerAngles();
  const glm::vec3 euler(_followXRotation ? src.x : own.x, _followYRotation ? src.y : own.y,
                        _followZRotation ? src.z : own.z);
  self.SetRotation(engine::math::Slerp(self.Rotation(), engine::math::Euler(euler), t));
}

}  // namespace CpiTemplate::Game::Scripts
