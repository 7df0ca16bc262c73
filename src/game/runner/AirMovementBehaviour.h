#pragma once
// Free flight under physics: the leading log is handed to the simulation with
// a constant extra pull of 10 down; holding the screen (once the launch has
// settled, StackController::InputValid) adds a dive force of 200 down. On a
// level whose track bends, the flight follows the lane across (TrackLane).

#include <glm/glm.hpp>

#include "game/runner/MovementBehaviour.h"

namespace CpiTemplate::Game::Scripts {

class TrackLane;

class AirMovementBehaviour : public MovementBehaviour {
 public:
  /// Dive force while the screen is held, in force units (mass-dependent).
  static constexpr float AddGravityValue = 200.0F;
  /// Constant extra downward force.
  static constexpr float CustomGravity = 10.0F;

  explicit AirMovementBehaviour(LogBehaviour* moverLog, const TrackLane* lane = nullptr);
  ~AirMovementBehaviour() override;

  void Dispose() override;
  void Activate() override;
  void Deactivate() override;
  /// True while the screen is held.
  bool PointerIsDown() const { return _pointerDown; }

 protected:
  void OnFixedTick() override;

 private:
  void OnPointerDown(glm::vec2 position);
  void OnPointerUp();
  void Unsubscribe();

  /// The lane to follow across, only when the level's track bends.
  const TrackLane* _lane = nullptr;
  bool _pointerDown = false;
  bool _subscribed = false;
};

}  // namespace CpiTemplate::Game::Scripts
