#include "game/runner/PathBehaviour.h"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Collider.h"
#include "engine/physics/LayerMask.h"
#include "engine/physics/Rigidbody.h"
#include "game/runner/AirMovementBehaviour.h"
#include "engine/track/SplineComputer.h"
#include "engine/track/SplineMeshOutput.h"
#include "engine/tween/TweenSystem.h"
#include "game/flow/PlayerController.h"
#include "game/runner/GameLayers.h"
#include "game/runner/LeaderLogBehaviour.h"
#include "game/runner/PathFollowMovementBehaviour.h"
#include "game/runner/StackController.h"

namespace CpiTemplate::Game::Scripts {

PathBehaviour::~PathBehaviour() = default;

void PathBehaviour::SetMover(std::unique_ptr<MovementBehaviour> mover) { _mover = std::move(mover); }

float PathBehaviour::Length() const { return _spline != nullptr ? _spline->Length() : 0.0F; }

float PathBehaviour::GetDistanceByPosition(const glm::vec3& logPosition) const {
  if (_spline == nullptr) return 0.0F;
  const engine::SplineProjection p = _spline->Project(logPosition);
  const float t = p.found ? p.parameter : 0.0F;
  return _spline->DistanceByParameter(t);
}

glm::vec3 PathBehaviour::GetPositionByDistance(float distance) const {
  return _spline != nullptr ? _spline->PositionByDistance(distance) : GetTransform().Position();
}

glm::quat PathBehaviour::GetLookRotation(float distance) const {
  if (_spline == nullptr) return GetTransform().Rotation();
  const float t = _spline->ParameterByDistance(distance);
  return _spline->GetSpline().RotationByParameter(t, engine::SplineSpace::World);
}

glm::vec3 PathBehaviour::GetTangentByDistance(float distance) const {
  return _spline != nullptr ? _spline->LocalTangentByDistance(distance) : glm::vec3(0.0F, 0.0F, 1.0F);
}

void PathBehaviour::BuildTriggerVolume(float width, float height, float segmentLength) {
  if (_spline == nullptr || !_spline->IsValid() || segmentLength <= 0.0F) return;
  const float length = _spline->Length();
  const int count = std::max(1, static_cast<int>(std::ceil(length / segmentLength)));
  const float step = length / static_cast<float>(count);
  for (int i = 0; i < count; ++i) {
    const float mid = (static_cast<float>(i) + 0.5F) * step;
    auto& obj = GetScene().CreateGameObject(fmt::format("Trigger {}", i), &GetTransform());
    obj.SetLayer(GameLayers::TrackTrigger);
    const glm::quat rotation = GetLookRotation(mid);
    obj.GetTransform().SetPositionAndRotation(GetPositionByDistance(mid), rotation);
    auto& box = obj.AddComponent<engine::BoxCollider>();
    // Overlapping boxes, from just below the spline to above the ride height, so a
    // log riding the path never falls into a gap between two of them.
    box.SetSize(glm::vec3(width, height, step * 1.25F + 1.0F));
    box.SetCenter(glm::vec3(0.0F, height * 0.5F - 1.0F, 0.0F));
    box.SetIsTrigger(true);
    obj.AddComponent<PathTriggerSegment>().Path = this;
  }
}

void PathBehaviour::Start() { Initialize(); }

void PathBehaviour::ScheduleLayerAssignment() {
  engine::Weak<engine::GameObject> self(&GetGameObject());
  engine::Tweens::DelayedCall(0.2F, [self] {
    engine::GameObject* obj = self.Get();
    if (obj == nullptr) return;
    if (auto* mesh = obj->GetComponentInChildren<engine::SplineMeshOutput>(true)) {
      mesh->GetGameObject().SetLayer(engine::layer::Platform);
    }
  });
}

void PathBehaviour::RegisterEvents() {
  PlayerController::GameStarted.Subscribe(this, &PathBehaviour::OnGameStarted);
  if (_mover) _mover->MovementCompleted.Subscribe(this, &PathBehaviour::HandleMovementCompleted);
  _registered = true;
}

void PathBehaviour::Initialize() {
  ScheduleLayerAssignment();
  SetMover(std::make_unique<PathFollowMovementBehaviour>(this, StackController::Leader(), true,
                                                         PathFollowMovementBehaviour::InitMinMovementSpeed));
  RegisterEvents();
}

void PathBehaviour::Dispose() {
  if (!_registered) return;
  PlayerController::GameStarted.Unsubscribe(this, &PathBehaviour::OnGameStarted);
  if (_mover) {
    _mover->MovementCompleted.Unsubscribe(this, &PathBehaviour::HandleMovementCompleted);
    _mover->Dispose();
  }
  _registered = false;
}

void PathBehaviour::OnDestroy() { Dispose(); }

void PathBehaviour::OnGameStarted() { _canCollide = true; }

void PathBehaviour::Update() {
  if (_mover) _mover->Tick();
}

void PathBehaviour::FixedUpdate() {
  if (_mover) _mover->FixedTick();
  // A flying leading log that comes down inside the volume touches the path again, even if
  // it never left the volume after its launch (a short hop over a crest).
  if (!_canCollide || _leaderOverlaps == 0) return;
  LeaderLogBehaviour* leader = StackController::Leader();
  StackController* stack = leader != nullptr ? leader->GetStackController() : nullptr;
  if (stack == nullptr || stack->Mover == nullptr || stack->Mover != stack->AirMovement()) return;
  const engine::Rigidbody* body = leader->PhysicsBody();
  if (body != nullptr && body->Velocity().y < 0.0F) OnContactEntered(leader);
}

void PathBehaviour::OnStackEnter() { StackEnter.Raise(this); }

void PathBehaviour::OnStackExit() { StackExit.Raise(this); }

void PathBehaviour::OnContactEntered(LeaderLogBehaviour* leader) {
  OnStackEnter();
  OnLogEnter(leader);
}

void PathBehaviour::OnContactLeft(LeaderLogBehaviour* leader) {
  OnStackExit();
  OnLogExit(leader);
}

void PathBehaviour::OnSegmentEnter(engine::Collider& other) {
  auto* leader = other.GetGameObject().GetComponentInParent<LeaderLogBehaviour>();
  if (leader == nullptr) return;
  if (++_leaderOverlaps != 1) return;
  if (_canCollide) OnContactEntered(leader);
}

void PathBehaviour::OnSegmentExit(engine::Collider& other) {
  auto* leader = other.GetGameObject().GetComponentInParent<LeaderLogBehaviour>();
  if (leader == nullptr || _leaderOverlaps == 0) return;
  if (--_leaderOverlaps != 0) return;
  if (_canCollide) OnContactLeft(leader);
}

}  // namespace CpiTemplate::Game::Scripts
