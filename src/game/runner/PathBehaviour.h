#pragma once
// A spline path of the track. It answers the geometric questions its mover
// asks (distance of a point along the path, position and facing at a
// distance), owns and ticks its path-follow mover, and announces when the
// leading log enters or leaves its trigger volume (once the run has started).
//
// The trigger volume is a row of overlapping boxes along the path (children
// with a PathTriggerSegment); the leading log counts as inside while it
// overlaps any of them.

#include <memory>

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "game/runner/MovementBehaviour.h"

namespace engine {
class Collider;
class SplineComputer;
class SplineMeshOutput;
}  // namespace engine

namespace CpiTemplate::Game::Scripts {

class LeaderLogBehaviour;
class LogBehaviour;
class MovementBehaviour;

class PathBehaviour : public engine::Component {
 public:
  ~PathBehaviour() override;

  /// The spline of this path (template value).
  engine::SplineComputer* _spline = nullptr;

  /// The spline.
  engine::SplineComputer* Spline() const { return _spline; }
  /// The path-follow mover created at start.
  virtual MovementBehaviour* Mover() const { return _mover.get(); }
  /// Replaces the mover.
  virtual void SetMover(std::unique_ptr<MovementBehaviour> mover);
  /// True for a booster path.
  virtual bool IsBooster() const { return false; }

  /// Raised when the leading log enters a path's trigger.
  static inline engine::Event<PathBehaviour*> StackEnter;
  /// Raised when the leading log leaves a path's trigger.
  static inline engine::Event<PathBehaviour*> StackExit;

  /// Length of the path in world units.
  float Length() const;
  /// Distance along the path of the point nearest to a world position, clamped to the ends (0 on failure).
  float GetDistanceByPosition(const glm::vec3& logPosition) const;
  /// World position at a distance.
  glm::vec3 GetPositionByDistance(float distance) const;
  /// World facing at a distance (fast evaluation).
  glm::quat GetLookRotation(float distance) const;
  /// Tangent at a distance in the spline's own local frame.
  glm::vec3 GetTangentByDistance(float distance) const;

  /// Builds the row of trigger boxes along the path (level loading calls this once): boxes up to
  /// maxSegmentLength long, shorter where the spline bends more than maxDeviation away from a box's axis.
  void BuildTriggerVolume(float width, float height, float maxSegmentLength, float maxDeviation = 0.4F);

  /// Relay from a trigger box: a collider started overlapping it.
  void OnSegmentEnter(engine::Collider& other);
  /// Relay from a trigger box: a collider stopped overlapping it.
  void OnSegmentExit(engine::Collider& other);

 protected:
  void Start() override;
  void Update() override;
  void FixedUpdate() override;
  void OnDestroy() override;

  virtual void Initialize();
  virtual void Dispose();
  virtual void OnStackEnter();
  virtual void OnStackExit();
  virtual void OnLogEnter(LogBehaviour* /*log*/) {}
  virtual void OnLogExit(LogBehaviour* /*log*/) {}
  /// The leading log entered the volume (after the started-run test).
  virtual void OnContactEntered(LeaderLogBehaviour* leader);
  /// The leading log left the volume.
  virtual void OnContactLeft(LeaderLogBehaviour* leader);
  virtual void OnMovementCompleted() {}

  /// Puts the generated track mesh on the "Platform" layer 0.2 s (real time) from now.
  void ScheduleLayerAssignment();
  /// Subscribes to the run start and to the mover's completion.
  void RegisterEvents();

  bool _canCollide = false;

 private:
  void OnGameStarted();
  void HandleMovementCompleted() { OnMovementCompleted(); }

  std::unique_ptr<MovementBehaviour> _mover;
  int _leaderOverlaps = 0;
  bool _registered = false;
};

/// The same component under a second type, for side paths.
class SubPathBehaviour : public PathBehaviour {};

/// One box of a path's trigger volume; forwards contacts to its path.
class PathTriggerSegment : public engine::Component {
 public:
  PathBehaviour* Path = nullptr;

 protected:
  void OnTriggerEnter(engine::Collider& other) override {
    if (Path != nullptr) Path->OnSegmentEnter(other);
  }
  void OnTriggerExit(engine::Collider& other) override {
    if (Path != nullptr) Path->OnSegmentExit(other);
  }
};

}  // namespace CpiTemplate::Game::Scripts
