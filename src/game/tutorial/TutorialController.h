#pragma once
// Plays at most one on-screen hint at a time.

#include <functional>
#include <string>

#include "game/tutorial/TutorialBase.h"
#include "game/tutorial/TutorialType.h"
#include "runtime/SerializableDictionary.h"
#include "runtime/SingletonBehaviour.h"
#include "runtime/ZelLog.h"

namespace CpiTemplate::Game::Scripts {

/// Hints by type, set up with the scene.
class TutorialDictionary
    : public ZelkorUtils::SerializableDictionary::SerializableDictionary<TutorialType, TutorialBase*> {};

class TutorialController : public ZelkorUtils::SingletonBehaviour<TutorialController> {
 public:
  /// The hints by type.
  TutorialDictionary _tutorialDictionary;

  /// Shows the hint of type; onComplete runs when the player has done it. Refused while one shows.
  void Play(TutorialType type, std::function<void()> onComplete, const std::string& text, float speedMultiplier);
  /// Ends the hint showing now.
  void StopActiveTutorial();
  /// The hint showing now, or nullptr.
  TutorialBase* ActiveTutorial() const { return _activeTutorial.Get(); }

 protected:
  void OnAwake() override {}

 private:
  engine::Weak<TutorialBase> _activeTutorial;
  ZelkorLog::ZelLog _log{"TutorialController", ZelkorLog::DebugLevels::Info};
};

}  // namespace CpiTemplate::Game::Scripts
