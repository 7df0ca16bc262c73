#pragma once
// A ground-level marker under the level: when the leading log falls to its
// height the run fails, once per level and never after the finish decided the
// level. A stack that reached the finish but missed its ramp still fails here,
// instead of falling for ever with nothing left to end the run.

#include "engine/core/Component.h"
#include "engine/core/Event.h"

namespace CpiTemplate::Game::Scripts {

class LeaderLogBehaviour;

class GroundCheckBehaviour : public engine::Component {
 public:
  /// The leading log to watch (template value).
  LeaderLogBehaviour* _leader = nullptr;

  /// Raised once when the leading log reaches the ground height.
  static inline engine::Event<> OnGroundEnter;

 protected:
  void Awake() override;
  void Update() override;
  void OnDestroy() override;

 private:
  void OnFinishSequenceCompleted(int multiplier);

  bool _gameEnded = false;
  bool _logReached = false;
};

}  // namespace CpiTemplate::Game::Scripts
