#pragma once
// The World's tween manager: advanced once per frame after Update with the
// frame's scaled and real time. Tweens.Manager() reaches the current world's
// manager from anywhere on the main thread.

#include "engine/core/System.h"
#include "engine/tween/TweenManager.h"

namespace engine {

class TweenSystem : public System {
 public:
  /// The manager this system advances.
  TweenManager& Manager() { return _manager; }
  void OnUpdate() override;
  int Order() const override { return -50; }

 private:
  TweenManager _manager;
};

/// Access to the current world's tweens (added to the world on first use).
struct Tweens {
  /// The current world's tween manager.
  static TweenManager& Manager();
  /// Kills the tweens tied to target, completing them first when complete.
  static int Kill(const void* target, bool complete = false) { return Manager().KillTarget(target, complete); }
  /// True while a tween tied to target runs.
  static bool IsTweening(const void* target) { return Manager().IsTweening(target); }
  /// Kills every tween.
  static int KillAll(bool complete = false) { return Manager().KillAll(complete); }
  /// Calls callback after seconds (real time unless told otherwise).
  static Tween DelayedCall(float seconds, TweenCallback callback, bool ignoreTimeScale = true) {
    return Manager().DelayedCall(seconds, std::move(callback), ignoreTimeScale);
  }
};

}  // namespace engine
