#pragma once
// Movers: plain objects that move the stack's leading log. Exactly one is
// current at a time; each is ticked every frame and every physics step by its
// owner, activated and deactivated by the stack, and reports MovementCompleted
// once when it reaches its end. The log's velocity is measured every physics
// step, even while the mover is inactive.

#include <cstdint>

#include <glm/glm.hpp>

#include "engine/core/Event.h"

namespace engine {
class Rigidbody;
}

namespace CpiTemplate::Game::Scripts {

class LogBehaviour;

/// The mover kinds.
enum class MovementType : std::int32_t { None = 0, Path = 1, Booster = 2, Air = 3 };

class MovementBehaviour {
 public:
  explicit MovementBehaviour(LogBehaviour* moverLog);
  virtual ~MovementBehaviour();
  MovementBehaviour(const MovementBehaviour&) = delete;
  MovementBehaviour& operator=(const MovementBehaviour&) = delete;

  /// Raised once when the mover reaches its end.
  engine::Event<> MovementCompleted;

  /// The log this mover moves.
  LogBehaviour* MoverLog = nullptr;
  /// The mover log's physics body.
  engine::Rigidbody* PhysicsBody() const;
  /// True while the mover moves its log.
  bool Active = false;
  /// True once the end was reached (until the next activation).
  bool IsMovementCompleted = false;
  /// The mover log's velocity measured over the last physics step, in units per second.
  glm::vec3 Velocity{0.0F};

  /// Per frame.
  void Tick();
  /// Per physics step: measures the velocity, then moves when active.
  void FixedTick();
  /// Unsubscribes from class-wide events.
  virtual void Dispose();
  /// Starts moving.
  virtual void Activate();
  /// Stops moving.
  virtual void Deactivate();
  /// Marks the end reached and raises MovementCompleted, once.
  void CompleteMovement();

 protected:
  virtual void OnTick() {}
  virtual void OnFixedTick() {}
  virtual void OnMoverLogChanged(LogBehaviour* newMoverLog);

  glm::vec3 _lastMoverPosition{0.0F};

 private:
  void OnOnLeaderChanged(LogBehaviour* newMover);
  bool _disposed = false;
};

}  // namespace CpiTemplate::Game::Scripts
