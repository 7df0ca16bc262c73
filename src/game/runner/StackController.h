#pragma once
// The log stack: a fixed chain of pre-placed logs behind one leading log, of
// which only a front part is full (visible and counted). It colours logs from
// a gradient, adds and removes logs, keeps the rider on the first full log,
// chooses the mover of the leading log (path, booster or air), launches the
// stack at jump points, switches trails and the booster camera, and fails the
// run when the last log is gone or the leading log falls to the ground.

#include <memory>
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/math/Gradient.h"
#include "game/runner/LogTrailParticle.h"

namespace engine {
class ParticleSystem;
}

namespace CpiTemplate::Game::Scripts {

class TrackLane;

class AirMovementBehaviour;
class CameraTarget;
class CharacterBehaviour;
class JumpPoint;
class LeaderLogBehaviour;
class LogBehaviour;
class MovementBehaviour;
class PathBehaviour;

}  // namespace CpiTemplate::Game::Scripts

namespace Game::Scripts::Tools {
class ColorData;
}

namespace CpiTemplate::Game::Scripts {

class StackController : public engine::Component {
 public:
  StackController();
  ~StackController() override;

  // Template values.
  const ::Game::Scripts::Tools::ColorData* _colorData = nullptr;
  engine::ParticleSystem* _removeParticle = nullptr;
  PathBehaviour* _path = nullptr;
  CameraTarget* _cameraTarget = nullptr;
  /// The level's lane seen from above, which flights follow across (none: flights keep their line).
  const TrackLane* _lane = nullptr;

  /// Every log of the chain in hierarchy order, the leading log excluded.
  std::vector<LogBehaviour*> Logs;
  /// The current mover, or nullptr.
  MovementBehaviour* Mover = nullptr;
  /// The gradient the logs are coloured from.
  engine::Gradient StackColor;

  /// The leading log of the stack in play.
  static LeaderLogBehaviour* Leader() { return _leader.Get(); }
  /// False from a launch until 0.3 s later; the air mover's dive needs it true.
  static inline bool InputValid = false;

  /// Raised when the run fails.
  static inline engine::Event<> OnLogsEmptied;
  /// Raised for each added log, with the full-log count after it.
  static inline engine::Event<int> LogAdded;
  /// Raised for each removed log while some remain, with the count after it.
  static inline engine::Event<int> LogRemoved;
  /// Raised when the leading log changes (never in this game).
  static inline engine::Event<LogBehaviour*> OnLeaderChanged;

  /// Builds the chain, fills the starting logs and hands the leading log to the starting path.
  void Initialize(CharacterBehaviour* character);
  /// Unsubscribes every handler.
  void Dispose();
  /// True once Initialize succeeded.
  bool IsInitialized() const { return _isInitialized; }

  /// The full logs, in chain order.
  std::vector<LogBehaviour*> ActiveLogs() const { return FullLogs(); }
  /// How many logs are full.
  int ActiveLogCount() const { return static_cast<int>(FullLogs().size()); }
  /// A log of the chain was filled or emptied (LogBehaviour tells its stack).
  void NoteFullLogsChanged() { _fullLogsStale = true; }
  /// Adds up to count logs at the back.
  void AddLog(int count);
  /// Removes up to count logs from the back; the run fails when the last goes.
  void RemoveLog(int count);
  /// Fills one log.
  void AddLog(LogBehaviour* log);
  /// Empties one log.
  void RemoveLog(LogBehaviour* log);
  /// The gradient colour for the next log filled.
  glm::vec4 GetNextLogColor() const;
  /// Shows a trail on every third full log (None hides all).
  void ChangeTrailParticle(LogTrailParticle particle);
  /// The trail shown now.
  LogTrailParticle CurrentTrailParticle() const { return _currentTrailParticle; }
  /// Starts or stops the current mover.
  void ToggleMovement(bool toggle);
  /// Puts the triggers of the full following logs into the physics world or takes them out. The
  /// followers only meet finish colliders, so they ride without triggers until the finish is reached.
  void ToggleLogTriggers(bool toggle);
  /// Makes mover current, starting it when asked.
  void ChangeMovementType(MovementBehaviour* mover, bool startMovement);
  /// The run fails.
  void EndGame();
  /// Puts the rider on the first full log.
  void UpdateCharacterPosition();
  /// The stack's own air mover.
  AirMovementBehaviour* AirMovement() const { return _airMovement.get(); }
  /// True once a finish jump launched the stack.
  bool FinishJumpEntered() const { return _finishJumpEntered; }

  // Event handlers.
  void OnPathEnter(PathBehaviour* path);
  void OnPathExit(PathBehaviour* path);
  void OnJumpPointEnter(LogBehaviour* log, JumpPoint* jumpPoint);
  void OnGroundEnter();
  void OnBoosterEnter();
  void OnBoosterExit();
  void LogUpgraded(int level);

 protected:
  void Update() override;
  void FixedUpdate() override;
  void OnDestroy() override;

 private:
  void SetTargets();
  void RegisterEvents();
  // Parks the empty logs behind the last full one and unparks every log ahead of it, front to back.
  void ParkEmptyTail();
  // The full logs in chain order, gathered again only after a log was filled or emptied.
  const std::vector<LogBehaviour*>& FullLogs() const;

  static inline engine::Weak<LeaderLogBehaviour> _leader;

  mutable std::vector<LogBehaviour*> _fullLogs;
  mutable bool _fullLogsStale = true;
  std::unique_ptr<AirMovementBehaviour> _airMovement;
  CharacterBehaviour* _character = nullptr;
  glm::vec3 _maxJumpDir{0.0F};
  LogTrailParticle _currentTrailParticle = LogTrailParticle::None;
  bool _isInitialized = false;
  bool _registered = false;
  bool _finishJumpEntered = false;
  bool _jumpCoolDown = false;
  bool _runFailed = false;
};

}  // namespace CpiTemplate::Game::Scripts
