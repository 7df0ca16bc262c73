#pragma once
// The root of every level template. Initialize sets the level's sky and
// announces the start; Complete ends the level (after a real-time delay).
// QuendraLevelBehaviour wires the player controller and the finish.

#include <functional>
#include <memory>

#include "engine/core/Component.h"
#include "engine/core/Event.h"

namespace engine {
class Material;
}

namespace CpiTemplate::Game::Scripts {

class FinishController;
class PlayerController;

class LevelBehaviour : public engine::Component {
 public:
  /// The level's sky (template value).
  std::shared_ptr<engine::Material> _skybox;

  /// Raised when a level initialises.
  static inline engine::Event<> Started;
  /// Raised when a level ends: success and multiplier.
  static inline engine::Event<bool, int> Completed;

  virtual void Initialize(std::function<void()> onInitialized);
  virtual void Dispose() {}
  /// Ends the level: confetti on success, then Completed after delayTime real seconds.
  virtual void Complete(bool isSuccess, int multiplier, float delayTime);
};

class QuendraLevelBehaviour : public LevelBehaviour {
 public:
  PlayerController* Player = nullptr;
  FinishController* Finish = nullptr;

  void Initialize(std::function<void()> onInitialized) override;
  void Dispose() override;

 protected:
  void OnDestroy() override { Unsubscribe(); }

 private:
  void Unsubscribe();
  void OnPlayerSuccess(int multiplier) { Complete(true, multiplier, 0.0F); }
  void OnPlayerFailed() { Complete(false, 1, 0.0F); }
  bool _subscribed = false;
};

}  // namespace CpiTemplate::Game::Scripts
