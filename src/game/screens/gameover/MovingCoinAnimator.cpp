/*
 * Flies a set of reused coin images from a start place to a target marker. Move resets the coins
 * and launches them one after another; each pops out, pauses, flies to the marker and ends in
 * Arrive, which hides it and runs the first or last callback. Start and target should be set
 * before Move.
 */
#include "game/screens/gameover/MovingCoinAnimator.h"

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/tween/TransformTweens.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"

namespace CpiTemplate::Game::Scripts::UI {

void MovingCoinAnimator::SetTargetPosition(const engine::GameObject& target) {
  // The position is copied once, so the marker does not follow a target that moves later.
  if (engine::GameObject* marker = _targetPosition.Get()) marker->GetTransform().SetPosition(target.GetTransform().Position());
}

void MovingCoinAnimator::SetInitialTransform(engine::RectTransform& rect) { _initialTransform = &rect; }

int MovingCoinAnimator::CoinsInFlight() const {
  int n = 0;
  for (const auto& coin : _coins) {
    if (const engine::Image* image = coin.Get(); image != nullptr && image->GetGameObject().ActiveSelf()) ++n;
  }
  return n;
}

void MovingCoinAnimator::Move(std::function<void()> onFirstCoinCollected, std::function<void()> onLastCoinCollected) {
  _firstCoinCollected = std::move(onFirstCoinCollected);
  _lastCoinCollected = std::move(onLastCoinCollected);
  for (const auto& coin : _coins) {
    if (engine::Image* image = coin.Get()) {
      // After a flight the coins lie at the target; zeroing them gathers them on this object,
      // which then moves to the start.
      image->GetTransform().SetLocalPosition(glm::vec3(0.0F));
      image->GetTransform().SetLocalScale(glm::vec3(1.0F));
    }
  }
  if (engine::RectTransform* start = _initialTransform.Get()) GetTransform().SetPosition(start->GetTransform().Position());
  auto& random = engine::World::Current().GetRandom();
  engine::Weak<MovingCoinAnimator> self(this);
  for (std::size_t i = 0; i < _coins.size(); ++i) {
    engine::Image* image = _coins[i].Get();
    if (image == nullptr) continue;
    image->GetGameObject().SetActive(true);
    const glm::vec3 spot(static_cast<float>(random.Range(-150, 150)), static_cast<float>(random.Range(-150, 150)), 0.0F);
    engine::Transform& t = image->GetTransform();
    // Each coin starts 0.05 s after the previous one. Coin 0 lands after 0.05 + 0.5 + 0.2 + 1 =
    // 1.75 s, and the last of twelve after 2.3 s.
    engine::TransformTweens::DOLocalMove(t, spot, 0.5F)
        .SetDelay(0.05F * static_cast<float>(i + 1))
        .OnComplete([self, &t, i] {
          MovingCoinAnimator* animator = self.Get();
          if (animator == nullptr) return;
          animator->duration = 1.0F;
          glm::vec3 end = animator->_targetPositionOffset;
          // The target is read when the pop-out ends, not at launch.
          if (engine::GameObject* target = animator->_targetPosition.Get()) end += target->GetTransform().Position();
          engine::TransformTweens::DOMove(t, end, animator->duration)
              .SetEase(engine::Ease::InSine)
              .SetDelay(0.2F)
              .OnComplete([self, i] {
                if (MovingCoinAnimator* a = self.Get()) a->Arrive(i);
              });
        });
  }
}

void MovingCoinAnimator::Arrive(std::size_t index) {
  engine::Image* image = _coins[index].Get();
  if (image != nullptr) {
    image->GetGameObject().SetActive(false);
    engine::TransformTweens::DOKill(image->GetTransform());
  }
  // Copies: a hook may start the next flight.
  if (index == 0 && _firstCoinCollected) {
    // Calling the member directly would let a hook that calls Move replace the function while it
    // is running.
    auto first = _firstCoinCollected;
    first();
  }
  // With a single coin both conditions hold, and the first callback runs before the last.
  if (index + 1 == _coins.size() && _lastCoinCollected) {
    auto last = _lastCoinCollected;
    last();
  }
}

}  // namespace CpiTemplate::Game::Scripts::UI
