#pragma once
// A praise word ("Great", "Excellent", …) that pops up, stays a second and
// shrinks away. Offered to interface events; the game does not call it.

#include <functional>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace engine {
class Text;
}

namespace CpiTemplate::Game::Scripts::UI {

class SuccessWordsElement : public engine::Component {
 public:
  /// The text element that shows the word (scene value).
  engine::Weak<engine::Text> _text;
  /// The words, in order.
  const std::vector<std::string> _successWords{"Great", "Excellent", "Perfect", "Amazing", "VeryGood"};

  /// Shows a random word: scale 0 → 1 in 0.5 s (onStartAction at the start), 1 s later back to 0, then onCompleteAction.
  void ShootRandomWord(std::function<void()> onStartAction = {}, std::function<void()> onCompleteAction = {});

 protected:
  void Awake() override;
};

}  // namespace CpiTemplate::Game::Scripts::UI
