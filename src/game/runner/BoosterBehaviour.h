#pragma once
// A path that carries the stack at ever-rising speed with its own camera.
// The stack leaves it through its end or, launched a step before it, out of
// its trigger volume; either raises the exit events, once.

#include "game/runner/PathBehaviour.h"

namespace CpiTemplate::Game::Scripts {

class BoosterBehaviour : public PathBehaviour {
 public:
  /// Raised when the stack enters a booster.
  static inline engine::Event<> BoosterEnter;
  /// Raised when the stack reaches a booster's end.
  static inline engine::Event<> BoosterExit;

  bool IsBooster() const override { return true; }

 protected:
  void Initialize() override;
  void OnStackEnter() override;
  void OnStackExit() override;
  void OnContactLeft(LeaderLogBehaviour* leader) override;
  void OnMovementCompleted() override;

 private:
  bool _carrying = false;  // between the stack's entry and its exit
};

}  // namespace CpiTemplate::Game::Scripts
