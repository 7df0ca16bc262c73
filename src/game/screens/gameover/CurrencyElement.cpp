/*
 * Shows the player's coin amount and keeps it in step with the stored stat. Create builds the
 * objects and wires the references; Start shows the first amount and subscribes to the stat and to
 * the insufficient-funds event. A stat change starts a count-up, a failed purchase shakes the
 * container, and the two Tween methods slide that container sideways. Delayed callbacks that touch
 * the element go through weak references, because they can outlive it.
 */
#include "game/screens/gameover/CurrencyElement.h"

#include <glm/gtc/quaternion.hpp>

#include "engine/core/GameObject.h"
#include "engine/tween/TransformTweens.h"
#include "engine/tween/TweenSystem.h"
#include "engine/ui/Text.h"
#include "game/flow/GameController.h"
#include "game/flow/models/PlayerData.h"
#include "game/flow/stats/PlayerStats.h"
#include "game/screens/common/UiBuilder.h"
#include "game/tools/KiloFormatter.h"
#include "runtime/CoroutineController.h"

namespace CpiTemplate::Game::Scripts::UI {

using ::Game::Scripts::Models::PlayerData;

namespace {

using Builder = ::Game::ZelkorTemplates::UI::Common::Scripts::UiBuilder;

// Can be null, so callers check it before subscribing or unsubscribing.
Velmora::Plugins::VelStats::Models::BaseStat* CurrencyStat() { return PlayerData::Stats().Find("CurrencyAmount"); }

}  // namespace

CurrencyElement& CurrencyElement::Create(engine::GameObject& parent, glm::vec2 anchor, glm::vec2 position) {
  constexpr glm::vec2 kSize{400.0F, 130.0F};
  // The root stays where the caller anchored it and carries the component. Shakes and slides move
  // only the container inside it, together with the panel, icon and text.
  auto& root = Builder::Element(parent, "CoinBar", anchor, position, kSize);
  auto& container = Builder::Element(root, "CoinContainer", {0.5F, 0.5F}, {0.0F, 0.0F}, kSize);
  Builder::AddImage(container, engine::BuiltinSprite::RoundedPanel, {0.05F, 0.08F, 0.2F, 0.6F});
  auto& icon = Builder::Element(container, "CoinIcon", {0.0F, 0.5F}, {70.0F, 0.0F}, {110.0F, 110.0F});
  Builder::AddImage(icon, engine::BuiltinSprite::Coin);
  // Measured from the container's left edge, the icon covers 15 to 125 and this box 110 to 380 of
  // the 400 units.
  auto& amount = Builder::Element(container, "Amount", {0.5F, 0.5F}, {45.0F, 0.0F}, {270.0F, 110.0F});
  engine::Text& text = Builder::AddText(amount, "0", 80.0F);
  auto& element = root.AddComponent<CurrencyElement>();
  element._coinText = &text;
  element._coinContainer = &container;
  element._coinIcon = &icon;
  return element;
}

void CurrencyElement::ShowAmount(int amount) {
  if (engine::Text* text = _coinText.Get()) text->SetText(::Game::Scripts::Tools::KiloFormatter::KiloFormat(amount));
}

void CurrencyElement::Start() {
  // The first amount appears directly, without a count-up; it is also the start value of the next
  // one.
  _currentCoin = PlayerData::Instance().CurrencyAmount();
  ShowAmount(_currentCoin);
  if (auto* stat = CurrencyStat()) _coinToken = stat->Changed.Subscribe([this] { UpdateCoin(); });
  GameController::InsufficientFundOccured.Subscribe(this, &CurrencyElement::ShakeElement);
  _subscribed = true;
}

void CurrencyElement::OnDestroy() {
  // An element destroyed before its Start has subscribed to nothing and holds no valid token.
  if (!_subscribed) return;
  if (auto* stat = CurrencyStat()) stat->Changed.Unsubscribe(_coinToken);
  GameController::InsufficientFundOccured.Unsubscribe(this, &CurrencyElement::ShakeElement);
  _subscribed = false;
}

// Counts from the last settled amount to the stored one within a second. _currentCoin moves on
// only when the delayed call below fires, so changes in quick succession share a start: going from
// 100 to 150 and half a second later to 170 makes the second count run from 100 to 170.
void CurrencyElement::UpdateCoin() {
  const int target = PlayerData::Instance().CurrencyAmount();
  engine::Weak<CurrencyElement> self(this);
  auto show = [self](int value) {
    if (CurrencyElement* e = self.Get()) e->ShowAmount(value);
  };
  // Stops the previous count-up first, so that two tweens don't write different numbers into the
  // same text.
  engine::Tweens::Kill(this);
  engine::Tweens::Manager()
      .FromTo<int>(show, _currentCoin, target, 1.0F)
      .SetTarget(this)
      // A count-up cut short (a level torn down kills every tween) still ends on the true amount.
      .OnKill([self] {
        if (CurrencyElement* e = self.Get()) e->ShowAmount(PlayerData::Instance().CurrencyAmount());
      });
  ZelkorCoroutine::CoroutineController::DoAfterGivenTime(
      1.0F,
      [self] {
        // Reads the stat again instead of using target, since the amount may have changed during
        // the delay.
        if (CurrencyElement* e = self.Get()) e->_currentCoin = PlayerData::Instance().CurrencyAmount();
      },
      std::nullopt, false, true);
}

void CurrencyElement::ShakeElement() {
  engine::GameObject* container = _coinContainer.Get();
  if (container == nullptr) return;
  engine::Transform& t = container->GetTransform();
  // Clears the tweens on this transform and resets the rotation, so repeated shakes start upright
  // and don't add up their tilt.
  engine::Tweens::Kill(&t, true);
  t.SetLocalRotation(glm::quat(1.0F, 0.0F, 0.0F, 0.0F));
  auto sequence = engine::Tweens::Manager().CreateSequence();
  for (int i = 0; i < 3; ++i) {
    // Each round jumps to +5 degrees and turns to -5 in 0.1 seconds, so the three rounds take
    // about 0.3 seconds. The last callback sets the container upright again.
    sequence.AppendCallback([&t] { t.SetLocalRotation(glm::angleAxis(glm::radians(5.0F), glm::vec3(0, 0, 1))); });
    sequence.Append(engine::TransformTweens::DOLocalRotateQuaternion(
        t, glm::angleAxis(glm::radians(-5.0F), glm::vec3(0, 0, 1)), 0.1F));
  }
  sequence.AppendCallback([&t] { t.SetLocalRotation(glm::quat(1.0F, 0.0F, 0.0F, 0.0F)); });
  sequence.SetTarget(&t).SetUpdate(true);
}

void CurrencyElement::Slide(CoinBarPos side, float dx, engine::Weak<engine::GameObject> marker) {
  engine::GameObject* container = _coinContainer.Get();
  // Asking for the current side again does nothing, which keeps the relative offset from being
  // added twice.
  if (container == nullptr || _coinBarPos == side) return;
  _coinBarPos = side;
  engine::Transform& t = container->GetTransform();
  // The end is relative to the current place: from x = 0, a left slide ends at -300, and a right
  // slide after it leads back to 0 if no marker has moved the container.
  const glm::vec3 end = t.LocalPosition() + glm::vec3(dx, 0.0F, 0.0F);
  engine::Weak<engine::GameObject> moved(container);
  engine::TransformTweens::DOLocalMove(t, end, 0.75F)
      .SetEase(dx < 0.0F ? engine::Ease::OutBack : engine::Ease::InBack)
      .SetSnapping(true)
      .OnComplete([moved, marker] {
        // Shortly after the slide the container takes the marker's world position, so the final
        // place follows the layout rather than the fixed offset. If either object is gone, it
        // stays where the slide ended.
        engine::Tweens::DelayedCall(0.1F, [moved, marker] {
          engine::GameObject* c = moved.Get();
          engine::GameObject* m = marker.Get();
          if (c != nullptr && m != nullptr) c->GetTransform().SetPosition(m->GetTransform().Position());
        });
      });
}

void CurrencyElement::TweenLeftCoinView() { Slide(CoinBarPos::CoinBarLeft, -300.0F, _leftTarget); }

void CurrencyElement::TweenRightCoinView() { Slide(CoinBarPos::CoinBarRight, 300.0F, _rightTarget); }

}  // namespace CpiTemplate::Game::Scripts::UI
