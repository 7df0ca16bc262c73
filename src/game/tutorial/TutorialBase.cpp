/*
 * Runs the tap, hold and drag hints, which loop a hand animation until the player makes the
 * matching input. AnimateBase shows the object and starts a wait on IsClicked; the Animate
 * overrides then subscribe to InputController and build the hand's tweens. The input handlers
 * unsubscribe and call OnFinish, while hiding the object, killing the tweens and running the
 * completion are left to the wait's callback. OnDestroy removes subscriptions still held, because
 * the input events are static and outlive a hint.
 */
#include "game/tutorial/TutorialBase.h"

#include "engine/core/GameObject.h"
#include "engine/tween/TransformTweens.h"
#include "engine/ui/Text.h"
#include "game/runner/InputController.h"
#include "runtime/CoroutineController.h"

namespace CpiTemplate::Game::Scripts {
namespace {

void KillHandTweens(engine::GameObject* hand, bool complete) {
  if (hand != nullptr) engine::Tweens::Kill(&hand->GetTransform(), complete);
}

}  // namespace

void TutorialBase::Animate(Completion onComplete, const std::string& text, float /*speedMultiplier*/) {
  AnimateBase(std::move(onComplete), text);
}

void TutorialBase::AnimateBase(Completion onComplete, const std::string& text) {
  // Cleared before the wait starts; a click left from an earlier run would otherwise end this one
  // at once.
  IsClicked = false;
  GetGameObject().SetActive(true);
  SpeedMultiplier = 1.0F;
  if (!text.empty() && Text != nullptr) Text->SetText(text);
  // The wait can outlast the component, so both lambdas hold a weak reference. Once the component
  // is gone, the condition reports true to end the wait and the callback returns without running
  // onComplete.
  engine::Weak<TutorialBase> self(this);
  ZelkorCoroutine::CoroutineController::DoAfterCondition(
      [self] {
        TutorialBase* t = self.Get();
        return t == nullptr || t->IsClicked;
      },
      [self, onComplete = std::move(onComplete)] {
        TutorialBase* t = self.Get();
        if (t == nullptr) return;
        t->GetGameObject().SetActive(false);
        // Killed before onComplete runs, so a completion that starts this hint again keeps its new
        // animation.
        KillHandTweens(t->HandImage, true);
        if (onComplete) onComplete();
      });
}

void TapTutorial::Animate(Completion onComplete, const std::string& text, float speedMultiplier) {
  AnimateBase(std::move(onComplete), text);
  // The touch ends the hint even when there is no hand to animate. A finger already down completes its
  // tap by lifting: that release is the action the hint asks for.
  Unsubscribe();
  _waitsForRelease = InputController::IsPressed;
  if (_waitsForRelease) {
    InputController::PointerUp.Subscribe(this, &TapTutorial::OnPointerUp);
  } else {
    InputController::PointerDown.Subscribe(this, &TapTutorial::OnPointerDown);
  }
  if (HandImage == nullptr) return;
  engine::Transform& hand = HandImage->GetTransform();
  // The target below is 0.8 of the current scale, so without this reset a hand left at 0.8 would
  // shrink to 0.64.
  hand.SetLocalScale(_initialScale);
  // Zero or negative multipliers fall back to 1, which keeps the division valid; 2 halves the
  // 0.6-second stroke to 0.3.
  const float s = speedMultiplier > 0.0F ? speedMultiplier : 1.0F;
  engine::TransformTweens::DOScale(hand, hand.LocalScale() * 0.8F, 0.6F / s)
      .SetEase(engine::Ease::Linear)
      .SetLoops(-1, engine::LoopType::Yoyo)
      .SetUpdate(true);
}

void TapTutorial::Unsubscribe() {
  InputController::PointerDown.Unsubscribe(this, &TapTutorial::OnPointerDown);
  InputController::PointerUp.Unsubscribe(this, &TapTutorial::OnPointerUp);
}

void TapTutorial::OnPointerDown(glm::vec2 /*position*/) {
  Unsubscribe();
  OnFinish();
  if (HandImage != nullptr) HandImage->GetTransform().SetLocalScale(_initialScale);
}

void TapTutorial::OnPointerUp() {
  _waitsForRelease = false;
  OnPointerDown(glm::vec2(0.0F));
}

void HoldTutorial::Animate(Completion onComplete, const std::string& text, float speedMultiplier) {
  AnimateBase(std::move(onComplete), text);
  // The touch ends the hint even when there is no hand to animate.
  InputController::PointerDown.Subscribe(this, &HoldTutorial::OnPointerDown);
  if (HandImage == nullptr) return;
  engine::Transform& hand = HandImage->GetTransform();
  hand.SetLocalScale(_initialScale);
  const float s = speedMultiplier > 0.0F ? speedMultiplier : 1.0F;
  auto sequence = engine::Tweens::Manager().CreateSequence();
  sequence.Append(engine::TransformTweens::DOScale(hand, _initialScale * 0.9F, 0.9F / s).SetEase(engine::Ease::Linear));
  // At speed 1 a full cycle lasts 0.9 + 0.9 + 0.5 + 0.6 = 2.9 seconds; the pause does not scale
  // with s. Without a hold point only the 0.9-second shrink repeats.
  if (holdPoint != nullptr) {
    engine::Transform& point = holdPoint->GetTransform();
    sequence.Append(engine::TransformTweens::DOScale(point, _initialScale * 1.5F, 0.9F / s).SetEase(engine::Ease::Linear));
    sequence.AppendInterval(0.5F);
    sequence.Append(engine::TransformTweens::DOScale(hand, _initialScale, 0.6F / s).SetEase(engine::Ease::Linear));
    sequence.Join(engine::TransformTweens::DOScale(point, _initialScale, 0.6F / s).SetEase(engine::Ease::Linear));
  }
  // The sequence also scales the point, but its target is the hand, the transform KillHandTweens
  // kills by.
  sequence.SetLoops(-1, engine::LoopType::Restart).SetUpdate(true).SetTarget(&hand);
}

void HoldTutorial::OnPointerDown(glm::vec2 /*position*/) {
  InputController::PointerDown.Unsubscribe(this, &HoldTutorial::OnPointerDown);
  OnFinish();
  if (HandImage != nullptr) HandImage->GetTransform().SetLocalScale(_initialScale);
}

void DragTutorial::Animate(Completion onComplete, const std::string& text, float /*speedMultiplier*/) {
  AnimateBase(std::move(onComplete), text);
  InputController::DragBegin.Subscribe(this, &DragTutorial::OnDragBegin);
  if (HandImage == nullptr || _pathTransforms.empty()) return;
  engine::Transform& hand = HandImage->GetTransform();
  hand.SetPosition(_pathTransforms.front()->Position());
  // A straight-line path through every point in one second, restarting for ever.
  auto sequence = engine::Tweens::Manager().CreateSequence();
  float total = 0.0F;
  for (std::size_t i = 1; i < _pathTransforms.size(); ++i) {
    total += glm::distance(_pathTransforms[i - 1]->Position(), _pathTransforms[i]->Position());
  }
  for (std::size_t i = 1; i < _pathTransforms.size(); ++i) {
    const float leg = glm::distance(_pathTransforms[i - 1]->Position(), _pathTransforms[i]->Position());
    // Each leg takes its share of the second by length, for a steady speed: legs of 3 and 1 take
    // 0.75 and 0.25. When all points coincide, the legs share the second evenly instead of
    // dividing by zero.
    const float seconds = total > 0.0F ? leg / total : 1.0F / static_cast<float>(_pathTransforms.size() - 1);
    sequence.Append(engine::TransformTweens::DOMove(hand, _pathTransforms[i]->Position(), seconds)
                        .SetEase(engine::Ease::Linear));
  }
  sequence.SetLoops(-1, engine::LoopType::Restart).SetUpdate(true).SetTarget(&hand);
}

void DragTutorial::OnDragBegin(glm::vec3 /*position*/) {
  InputController::DragBegin.Unsubscribe(this, &DragTutorial::OnDragBegin);
  OnFinish();
}

void TapTutorial::OnDestroy() { Unsubscribe(); }

void HoldTutorial::OnDestroy() { InputController::PointerDown.Unsubscribe(this, &HoldTutorial::OnPointerDown); }

void DragTutorial::OnDestroy() { InputController::DragBegin.Unsubscribe(this, &DragTutorial::OnDragBegin); }

}  // namespace CpiTemplate::Game::Scripts
