/*
 * Lets the leading log ride a spline: it answers queries by distance, surrounds the spline with
 * trigger boxes and owns the mover that is ticked from Update and FixedUpdate. Initialize creates
 * that mover and then connects the events. Entries and exits of the boxes are folded into one
 * overlap count, so passing from box to box is a single stay on the path. Contacts have an effect
 * once GameStarted has been raised, and a log falling back inside the volume is handled as a new
 * entry.
 */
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

// Projects the position onto the spline and converts the parameter to a distance, the unit the
// other queries take. If the projection finds nothing, the result is the distance at parameter 0.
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
  // A spline parameter need not grow evenly with distance, so the distance is converted before the
  // rotation is read.
  const float t = _spline->ParameterByDistance(distance);
  return _spline->GetSpline().RotationByParameter(t, engine::SplineSpace::World);
}

glm::vec3 PathBehaviour::GetTangentByDistance(float distance) const {
  return _spline != nullptr ? _spline->LocalTangentByDistance(distance) : glm::vec3(0.0F, 0.0F, 1.0F);
}

// Divides the spline into spans and gives each a box. On a straight path of 81 units with
// maxSegmentLength 40, the first span is 40; a second of 40 would leave 1, less than the shortest
// length of 2, so it takes the remaining 41. An invalid spline or a limit of zero or less creates
// nothing.
void PathBehaviour::BuildTriggerVolume(float width, float height, float maxSegmentLength, float maxDeviation) {
  if (_spline == nullptr || !_spline->IsValid() || maxSegmentLength <= 0.0F) return;
  const float length = _spline->Length();
  const float shortest = std::min(2.0F, maxSegmentLength);
  // How far the spline strays from the axis of a box centred on it between two distances.
  auto deviation = [this](float from, float to) {
    const float mid = 0.5F * (from + to);
    const glm::vec3 centre = GetPositionByDistance(mid);
    const glm::vec3 axis = GetLookRotation(mid) * glm::vec3(0.0F, 0.0F, 1.0F);
    const int samples = std::max(2, static_cast<int>(std::ceil((to - from) / 2.0F)));
    float worst = 0.0F;
    for (int k = 0; k <= samples; ++k) {
      const float d = from + (to - from) * static_cast<float>(k) / static_cast<float>(samples);
      const glm::vec3 offset = GetPositionByDistance(d) - centre;
      // Removing the part along the axis leaves the sideways distance. Samples are at most 2 units
      // apart, so a span of 40 is tested at 21 points.
      worst = std::max(worst, glm::length(offset - glm::dot(offset, axis) * axis));
    }
    return worst;
  };
  int index = 0;
  // A span of 40 that strays too far is tried at 30, then 22.5 and so on, down to the shortest
  // length, which is accepted whatever its deviation. The small margin keeps rounding in the
  // running sum from adding an extra box.
  for (float from = 0.0F; length - from > 1e-3F; ++index) {
    // As long as the path stays close to a straight box, up to the longest box; shorter on bends.
    float span = std::min(maxSegmentLength, length - from);
    while (span > shortest && deviation(from, from + span) > maxDeviation) span = std::max(shortest, span * 0.75F);
    if (length - (from + span) < shortest) span = length - from;  // no sliver at the end
    const float mid = from + 0.5F * span;
    // Advances by the bare span, not by the enlarged box size, which is what makes neighbouring
    // boxes overlap.
    from += span;
    auto& obj = GetScene().CreateGameObject(fmt::format("Trigger {}", index), &GetTransform());
    obj.SetLayer(GameLayers::TrackTrigger);
    obj.GetTransform().SetPositionAndRotation(GetPositionByDistance(mid), GetLookRotation(mid));
    auto& box = obj.AddComponent<engine::BoxCollider>();
    // Overlapping boxes, from just below the spline to above the ride height, so a
    // log riding the path never falls into a gap between two of them.
    box.SetSize(glm::vec3(width, height, span * 1.25F + 1.0F));
    // Keeps the bottom 1 unit below the spline for any height: with height 6 the centre is at 2
    // and the box reaches from -1 to 5.
    box.SetCenter(glm::vec3(0.0F, height * 0.5F - 1.0F, 0.0F));
    box.SetIsTrigger(true);
    obj.AddComponent<PathTriggerSegment>().Path = this;
  }
}

void PathBehaviour::Start() { Initialize(); }

void PathBehaviour::ScheduleLayerAssignment() {
  // The callback runs 0.2 seconds later, when this object may be gone, so it holds a weak handle.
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
  // The mover must be set before this runs; one set afterwards would not report its completion
  // here.
  if (_mover) _mover->MovementCompleted.Subscribe(this, &PathBehaviour::HandleMovementCompleted);
  _registered = true;
}

void PathBehaviour::Initialize() {
  ScheduleLayerAssignment();
  // The leader may still be null; the base mover accepts that and takes the leader when
  // OnLeaderChanged is raised.
  SetMover(std::make_unique<PathFollowMovementBehaviour>(this, StackController::Leader(), true,
                                                         PathFollowMovementBehaviour::InitMinMovementSpeed));
  RegisterEvents();
}

void PathBehaviour::Dispose() {
  // Makes a second call harmless, such as OnDestroy after an explicit Dispose.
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
  // Landing matters just while the stack is moved by its air mover; once another mover has taken
  // over, this stops the contact from being repeated in later steps.
  if (stack == nullptr || stack->Mover == nullptr || stack->Mover != stack->AirMovement()) return;
  const engine::Rigidbody* body = leader->PhysicsBody();
  // A log still rising after its launch is ignored, otherwise the path would catch it again at
  // once.
  if (body != nullptr && body->Velocity().y < 0.0F) OnContactEntered(leader);
}

void PathBehaviour::OnStackEnter() { StackEnter.Raise(this); }

void PathBehaviour::OnStackExit() { StackExit.Raise(this); }

void PathBehaviour::OnContactEntered(LeaderLogBehaviour* leader) {
  // StackEnter listeners are told before this path handles the log itself; leaving keeps the same
  // order.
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
  // Boxes overlap, so the count goes 1, 2, 1 on the way from one to the next, and just the step
  // from 0 to 1 is an entry. It is counted even before the game starts, so that later exits still
  // balance.
  if (++_leaderOverlaps != 1) return;
  if (_canCollide) OnContactEntered(leader);
}

void PathBehaviour::OnSegmentExit(engine::Collider& other) {
  auto* leader = other.GetGameObject().GetComponentInParent<LeaderLogBehaviour>();
  // The zero check keeps an exit without a counted entry from taking the count below zero.
  if (leader == nullptr || _leaderOverlaps == 0) return;
  if (--_leaderOverlaps != 0) return;
  if (_canCollide) OnContactLeft(leader);
}

}  // namespace CpiTemplate::Game::Scripts
