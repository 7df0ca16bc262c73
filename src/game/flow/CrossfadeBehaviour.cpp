/*
 * Fades one image between its own colour and the same colour at alpha 0, and runs the caller's
 * callback when a fade ends. Starting either fade first kills one still running on the image, so
 * the two do not drive its colour together. The object stays inactive until a transition begins. A
 * static weak pointer holds the first instance, and a later one destroys itself in Awake.
 */
#include "game/flow/CrossfadeBehaviour.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/tween/TweenSystem.h"
#include "engine/ui/Image.h"

namespace CpiTemplate::Game::Scripts {

void CrossfadeBehaviour::Awake() {
  if (!_triggered) GetGameObject().SetActive(false);
  if (_instance.Get() != nullptr && _instance.Get() != this) {
    GetScene().Destroy(GetGameObject());
    return;
  }
  _instance = this;
}

void CrossfadeBehaviour::OnDestroy() {
  if (_instance.Get() == this) _instance.Reset();
}

engine::Image* CrossfadeBehaviour::Image() {
  if (engine::Image* image = _image.Get()) return image;
  engine::Image* image = GetGameObject().GetComponent<engine::Image>();
  if (image == nullptr) return nullptr;
  _image = image;
  // The colour found on the first fetch becomes the covered state, so the fetch has to come before
  // a fade recolours the image.
  _openColor = image->Color();
  _closeColor = glm::vec4(_openColor.r, _openColor.g, _openColor.b, 0.0F);
  return image;
}

void CrossfadeBehaviour::KillRunningFade() {
  engine::Image* image = Image();
  if (image != nullptr && engine::Tweens::IsTweening(image)) engine::Tweens::Kill(image, true);
}

void CrossfadeBehaviour::FadeTo(engine::Image& image, glm::vec4 color, float seconds, std::function<void()> onComplete) {
  engine::Weak<engine::Image> target(&image);
  engine::Tweens::Manager()
      .To<glm::vec4>(
          [target] {
            const engine::Image* i = target.Get();
            return i != nullptr ? i->Color() : glm::vec4(0.0F);
          },
                     [target](glm::vec4 c) {
                       if (engine::Image* i = target.Get()) i->SetColor(c);
                     },
                     color, seconds)
      .SetEase(engine::Ease::Linear)
      .SetUpdate(true)
      .SetTarget(&image)
      .OnComplete(std::move(onComplete));
}

void CrossfadeBehaviour::BeginTransition(std::function<void()> transitionActiveCallback) {
  engine::Log::Info("Begin TRANSITION");
  // Killed before the object is activated: a fade-out's completion deactivates it and, run later,
  // would hide the new cover.
  KillRunningFade();
  engine::Image* image = Image();
  // Set ahead of SetActive(true), so an Awake run by that activation does not switch the object
  // off again.
  _triggered = true;
  GetGameObject().SetActive(true);
  if (image == nullptr) {
    if (transitionActiveCallback) transitionActiveCallback();
    return;
  }
  image->SetColor(_closeColor);
  FadeTo(*image, _openColor, CrossfadeIn, [callback = std::move(transitionActiveCallback)] {
    if (callback) callback();
  });
}

void CrossfadeBehaviour::EndTransition(std::function<void()> transitionCompleteCallback) {
  engine::Log::Info("End TRANSITION");
  KillRunningFade();
  engine::Image* image = Image();
  if (image == nullptr) {
    GetGameObject().SetActive(false);
    if (transitionCompleteCallback) transitionCompleteCallback();
    return;
  }
  engine::Weak<CrossfadeBehaviour> self(this);
  // From alpha 0.5 with CrossfadeOut at 0.45 this lasts 0.225 seconds; from alpha 0 it lasts none.
  FadeTo(*image, _closeColor, CrossfadeOut * image->Color().a,
         [self, callback = std::move(transitionCompleteCallback)] {
           if (CrossfadeBehaviour* fade = self.Get()) fade->GetGameObject().SetActive(false);
           if (callback) callback();
         });
}

}  // namespace CpiTemplate::Game::Scripts
