#pragma once
// The finish area of a level: finds its finish variants and zones, numbers
// and colours the zones (with random bonus windows) and relays the active
// finish's events as class-wide events.

#include <vector>

#include <glm/glm.hpp>

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "game/finish/FinishBehaviour.h"

namespace CpiTemplate::Game::Scripts {

class FinishBehaviour;
class FinishMultiplierBehaviour;
class PlayerController;

class FinishController : public engine::Component {
 public:
  /// Zone palette (template value; at least one colour when there are zones).
  std::vector<glm::vec4> _colors;

  /// Raised when the active finish starts its stacking sequence.
  static inline engine::Event<> FinishSequenceStarted;
  /// Raised once per level with the reward multiplier.
  static inline engine::Event<int> FinishSequenceCompleted;

  void Initialize(PlayerController* player);
  void Dispose();
  /// Numbers and colours the zones.
  void SetMultipliers();
  /// The zones in hierarchy order.
  const std::vector<FinishMultiplierBehaviour*>& Multipliers() const { return _finishMultipliers; }
  /// The active finish.
  FinishBehaviour* ActiveFinish() const { return _finish; }

 protected:
  void OnDestroy() override { Dispose(); }

 private:
  void RelayStarted() { FinishSequenceStarted.Raise(); }
  void RelayCompleted(int multiplier) { FinishSequenceCompleted.Raise(multiplier); }

  std::vector<FinishMultiplierBehaviour*> _finishMultipliers;
  FinishBehaviour* _throwingFinish = nullptr;
  FinishBehaviour* _scrapingFinish = nullptr;
  FinishBehaviour* _finish = nullptr;
  engine::Weak<FinishBehaviour> _finishAlive;
  bool _subscribed = false;
};

}  // namespace CpiTemplate::Game::Scripts
