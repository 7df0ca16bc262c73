#pragma once
// The burst of coins that flies to the coin bar when coins are claimed: each
// coin pops out to a random spot around the start, then flies to the target
// over 1 second. The first arrival and the last one are reported.

#include <functional>
#include <vector>

#include <glm/vec3.hpp>

#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace engine {
class GameObject;
class Image;
class RectTransform;
}  // namespace engine

namespace CpiTemplate::Game::Scripts::UI {

class MovingCoinAnimator : public engine::Component {
 public:
  /// The coin images, children of this object (scene value; at least one).
  std::vector<engine::Weak<engine::Image>> _coins;
  /// Where the coins fly to (scene value).
  engine::Weak<engine::GameObject> _targetPosition;
  /// Added to the target's world position.
  glm::vec3 _targetPositionOffset{0.0F};

  /// Starts a flight; onFirstCoinCollected runs when coin 0 lands, onLastCoinCollected when the last one does.
  void Move(std::function<void()> onFirstCoinCollected = {}, std::function<void()> onLastCoinCollected = {});
  /// Moves the target marker to target's world position.
  void SetTargetPosition(const engine::GameObject& target);
  /// Sets where the burst starts.
  void SetInitialTransform(engine::RectTransform& rect);
  /// Seconds of a coin's flight to the target.
  float GetDuration() const { return duration; }
  /// Number of coins still in the air.
  int CoinsInFlight() const;

  /// The flight time of the last flight, in seconds.
  float duration = 1.0F;

 private:
  void Arrive(std::size_t index);

  engine::Weak<engine::RectTransform> _initialTransform;
  std::function<void()> _firstCoinCollected;
  std::function<void()> _lastCoinCollected;
};

}  // namespace CpiTemplate::Game::Scripts::UI
