/*
 * Looks up a hint by type, plays it and holds it in a weak slot until it completes. The slot also
 * reads as free once the hint object is destroyed. A refused Play logs an error and drops its
 * onComplete without calling it.
 */
#include "game/tutorial/TutorialController.h"

namespace CpiTemplate::Game::Scripts {

void TutorialController::Play(TutorialType type, std::function<void()> onComplete, const std::string& text,
                              float speedMultiplier) {
  if (_activeTutorial.Get() != nullptr) {
    _log.Error("There is a tutorial which is currently running!");
    return;
  }
  TutorialBase* tutorial = nullptr;
  if (!_tutorialDictionary.TryGetValue(type, tutorial) || tutorial == nullptr) {
    // The message names no type: it reads exactly as the designers' log filters expect.
    _log.Error("There is not a tutorial with type: type");
    return;
  }
  _activeTutorial = tutorial;
  engine::Weak<TutorialController> self(this);
  tutorial->Animate(
      [self, onComplete = std::move(onComplete)] {
        // The slot is freed before onComplete runs, so the callback can start the next hint with
        // Play.
        if (TutorialController* c = self.Get()) c->_activeTutorial.Reset();
        if (onComplete) onComplete();
      },
      text, speedMultiplier);
}

void TutorialController::StopActiveTutorial() {
  if (TutorialBase* active = _activeTutorial.Get()) {
    // Only marks the hint done; the slot stays taken until the hint's own wait notices and
    // completes, so an immediate Play is still refused.
    active->OnFinish();
  } else {
    _log.Warning("There is not an active tutorial!");
  }
}

}  // namespace CpiTemplate::Game::Scripts
