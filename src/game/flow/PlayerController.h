#pragma once
// The player's side of a level: the stack and the rider. It starts the run on
// the first touch (or, in the very first level, when the tap hint is done)
// and turns the stack's and the finish's outcomes into Success or Failed.

#include <glm/glm.hpp>

#include "engine/core/Component.h"
#include "engine/core/Event.h"

namespace engine {
class ParticleSystem;
}

namespace CpiTemplate::Game::Scripts {

class CharacterBehaviour;
class StackController;

class PlayerController : public engine::Component {
 public:
  // Template values.
  StackController* _stack = nullptr;
  CharacterBehaviour* _character = nullptr;
  engine::ParticleSystem* _moneyParticle = nullptr;

  /// The level's stack.
  StackController* Stack() const { return _stack; }
  /// The rider.
  CharacterBehaviour* Character() const { return _character; }

  /// The level was won with this multiplier.
  static inline engine::Event<int> Success;
  /// The run failed.
  static inline engine::Event<> Failed;
  /// The run started.
  static inline engine::Event<> GameStarted;

  void Initialize();
  void Dispose();
  /// Starts the run.
  void StartGame();
  /// Plays the money particle.
  void PlayMoneyParticle();

 protected:
  void OnDestroy() override { UnregisterEvents(); }

 private:
  void InitializeCharacter();
  void RegisterEvents();
  void UnregisterEvents();
  void PlayTutorial();
  void OnPointerDown(glm::vec2 position);
  void OnFinishSequenceStarted();
  void OnFinishSequenceCompleted(int multiplier);
  void OnLogsEmptied();
  void OnIncomeUpgrade();

  bool _registered = false;
  bool _pointerSubscribed = false;
};

}  // namespace CpiTemplate::Game::Scripts
