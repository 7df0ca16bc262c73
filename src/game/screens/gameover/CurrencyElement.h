#pragma once
// The coin bar: the player's coins, kilo-formatted. When the saved amount
// changes it counts up (or down) to the new amount over 1 second; when a
// purchase lacks coins it shakes. Two slides move its container aside for
// interface events.

#include <glm/vec2.hpp>

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Object.h"
#include "game/screens/gameover/CoinBarPos.h"

namespace engine {
class GameObject;
class Text;
}  // namespace engine

namespace CpiTemplate::Game::Scripts::UI {

class CurrencyElement : public engine::Component {
 public:
  /// The amount label (scene value).
  engine::Weak<engine::Text> _coinText;
  /// The container that shakes and slides (scene value).
  engine::Weak<engine::GameObject> _coinContainer;
  /// Where the slides end (scene values, optional).
  engine::Weak<engine::GameObject> _leftTarget;
  engine::Weak<engine::GameObject> _rightTarget;

  /// Builds a coin bar (a dark pill with a coin and the amount) under parent at anchor and position,
  /// in reference units; it shows the amount once active.
  static CurrencyElement& Create(engine::GameObject& parent, glm::vec2 anchor, glm::vec2 position);

  /// The coin icon, where flying coins land.
  engine::Weak<engine::GameObject> _coinIcon;

  /// The amount shown once the count-up has finished.
  int CurrentCoin() const { return _currentCoin; }
  /// Where the container has slid to.
  CoinBarPos Position() const { return _coinBarPos; }

  /// Rotates the container from +5 to −5 degrees three times in 0.1 s each, then straightens it.
  void ShakeElement();
  /// Slides the container 300 units left (once), then puts it on the left marker.
  void TweenLeftCoinView();
  /// Slides the container 300 units right (once), then puts it on the right marker.
  void TweenRightCoinView();

 protected:
  void Start() override;
  void OnDestroy() override;

 private:
  void UpdateCoin();
  void Slide(CoinBarPos side, float dx, engine::Weak<engine::GameObject> marker);
  void ShowAmount(int amount);

  CoinBarPos _coinBarPos = CoinBarPos::None;
  int _currentCoin = 0;
  bool _subscribed = false;
  engine::EventToken _coinToken;
};

}  // namespace CpiTemplate::Game::Scripts::UI
