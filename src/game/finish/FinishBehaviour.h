#pragma once
// The finish of a level: its trigger volume and the entry into it, the
// press-down of the leading log onto the ramp, the completion with the zone
// the rider reached, and two routines that arrange the remaining logs.
// ScrapingFinishBehaviour and ThrowingFinishBehaviour are its variants.

#include <functional>
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Routine.h"

namespace engine {
class Collider;
}

namespace CpiTemplate::Game::Scripts {

class FinishMultiplierBehaviour;
class LeaderLogBehaviour;
class LogBehaviour;
class PlayerController;
class StackController;

class FinishBehaviour : public engine::Component {
 public:
  /// Spacing of logs within a row of the stacking routine, in world units.
  static constexpr float StackOffset = 2.0F;
  /// Spacing of rows in the stacking routine.
  static constexpr float _verticalOffset = 16.0F;
  /// Logs per row in the stacking routine.
  static constexpr int _stackFrequency = 3;
  /// Downward force on the leading log every fixed step after the entry.
  static constexpr float PressDownForce = 50.0F;

  // Template values.
  engine::Transform* _initialStackPoint = nullptr;
  engine::GameObject* _path = nullptr;

  /// Raised every time a finish is entered.
  static inline engine::Event<> OnPlayerReached;
  /// Raised at the end of the stacking start.
  engine::Event<> FinishSequenceStarted;
  /// Raised once, with the multiplier of the zone that counts.
  engine::Event<int> FinishSequenceCompleted;

  bool Started() const { return _started; }
  bool Completed() const { return _completed; }
  PlayerController* Player = nullptr;
  FinishMultiplierBehaviour* CurrentFinishMultiplier = nullptr;

  /// World position of the start point.
  glm::vec3 InitialPosition() const;
  /// The player's stack.
  StackController* Stack() const;
  /// The stack's active logs.
  std::vector<LogBehaviour*> Logs() const;

  virtual void Initialize(PlayerController* player);
  virtual void Dispose();
  /// Enters the finish with the leading log.
  void Complete(LeaderLogBehaviour* leaderLog);
  /// Enters through the line check: hides the leader's shadow first.
  void CompleteExternally(LeaderLogBehaviour* leaderLog);
  /// The rider reached a zone.
  virtual void OnFinished(FinishMultiplierBehaviour* zone);
  /// Completes once with CurrentFinishMultiplier.
  void CompleteFinishSequence();
  /// Stacks the logs at the start point (once).
  void StartFinishSequence();
  /// Starts the stacking routine.
  void CreateStack(std::function<void()> onComplete);
  /// Restacks the logs upward from the first over duration seconds.
  void ReorderStack(float duration, std::function<void()> onComplete);
  /// True once the leading log entered.
  bool PlayerReached() const { return _playerReached; }

 protected:
  void Awake() override;
  void FixedUpdate() override;
  void OnTriggerEnter(engine::Collider& other) override;
  void OnDestroy() override { Dispose(); }

  virtual void OnFinishSequenceStarted() = 0;
  virtual void OnFinishSequenceCompleted() = 0;
  virtual void OnStackReady() = 0;
  virtual void OnLogEnterFinishPoint(FinishMultiplierBehaviour* /*multiplier*/, LogBehaviour* /*log*/) {}

 private:
  void HandleLogEnter(FinishMultiplierBehaviour* zone, LogBehaviour* log) { OnLogEnterFinishPoint(zone, log); }
  void HandleFinished(FinishMultiplierBehaviour* zone) { OnFinished(zone); }
  engine::Routine CreateStackRoutine(std::function<void()> onComplete);
  engine::Routine ReorderRoutine(float duration, std::function<void()> onComplete);

  engine::RoutineHandle _createStackRoutine;
  engine::RoutineHandle _reorderStackRoutine;
  engine::Collider* _collider = nullptr;
  LeaderLogBehaviour* _leaderLog = nullptr;
  bool _playerReached = false;
  bool _started = false;
  bool _completed = false;
  bool _subscribed = false;
};

/// Each log that slides into a zone vanishes there; the zone flashes once.
class ScrapingFinishBehaviour : public FinishBehaviour {
 public:
  /// Restacks while logs remain, completes the finish when none do. Driven by the stack's
  /// log removals once the stacking start has run (never during a normal scraping run).
  void OnLogCountChanged(int count);

  void Initialize(PlayerController* player) override;
  void Dispose() override;

 protected:
  void OnFinishSequenceStarted() override {}
  void OnFinishSequenceCompleted() override {}
  void OnStackReady() override;
  void OnLogEnterFinishPoint(FinishMultiplierBehaviour* multiplier, LogBehaviour* log) override;

 private:
  void OnLogRemoved(int count) {
    if (Started()) OnLogCountChanged(count);
  }
  void OnLogsEmptied() {
    if (Started()) OnLogCountChanged(0);
  }
  bool _countSubscribed = false;
};

/// Tips the stacked logs over and slides them forward; the last log's zone counts.
class ThrowingFinishBehaviour : public FinishBehaviour {
 public:
  engine::Transform* _rotatingParent = nullptr;
  /// Logs whose slide has not finished.
  const std::vector<LogBehaviour*>& LogsInMotion() const { return _logsInMotion; }

 protected:
  void OnFinishSequenceStarted() override {}
  void OnFinishSequenceCompleted() override {}
  void OnStackReady() override;
  void OnLogEnterFinishPoint(FinishMultiplierBehaviour* multiplier, LogBehaviour* log) override;

 private:
  std::vector<LogBehaviour*> _logsInMotion;
};

/// A line check on the finish: enters it when the leading log passes the start point's z.
class FinishCheckBehaviour : public engine::Component {
 public:
  LeaderLogBehaviour* _leader = nullptr;

 protected:
  void Awake() override;
  void Update() override;
  void OnDestroy() override;

 private:
  void OnPlayerReached() { _gameEnded = true; }
  FinishBehaviour* _finishBehaviour = nullptr;
  bool _logReached = false;
  bool _gameEnded = false;
};

}  // namespace CpiTemplate::Game::Scripts
