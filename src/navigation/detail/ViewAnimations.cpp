/*
 * Plays a view's scale-in and scale-out through one shared helper, ScaleTo. It kills the tweens on
 * the view's transform, then starts a new one from whatever scale the view has. The completion
 * callback fires only if the tween runs to its end and the view is still live.
 */
#include "navigation/detail/ViewAnimations.h"

#include <glm/vec3.hpp>

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/tween/TransformTweens.h"
#include "engine/tween/TweenSystem.h"

namespace ZelkorNavigation::detail {
namespace {

void ScaleTo(engine::Component& view, float scale, float seconds, engine::Ease ease, std::function<void()> onComplete) {
  KillViewTweens(view);
  // The tween can outlive the view, so the callback holds a weak reference and skips done once the
  // view is gone; this is what lets done capture a raw view pointer.
  engine::Weak<engine::Component> guard(&view);
  engine::TransformTweens::DOScale(view.GetTransform(), glm::vec3(scale), seconds)
      .SetEase(ease)
      .SetUpdate(true)
      .OnComplete([guard, done = std::move(onComplete)] {
        if (guard.GetLive() != nullptr && done) done();
      });
}

}  // namespace

void SetViewScale(engine::Component& view, float scale) { view.GetTransform().SetLocalScale(glm::vec3(scale)); }

void ScaleIn(engine::Component& view, std::function<void()> onComplete) {
  ScaleTo(view, 1.0F, kOpenSeconds, engine::Ease::OutBack, std::move(onComplete));
}

void ScaleOut(engine::Component& view, std::function<void()> onComplete) {
  ScaleTo(view, kHiddenScale, kCloseSeconds, engine::Ease::InBack, std::move(onComplete));
}

void KillViewTweens(engine::Component& view) {
  // Only a world that already runs tweens can hold one of this view's; at
  // shutdown the tween system may be gone before the scene.
  engine::World* world = engine::World::TryCurrent();
  if (world == nullptr) return;
  if (auto* tweens = world->GetSystem<engine::TweenSystem>()) tweens->Manager().KillTarget(&view.GetTransform());
}

}  // namespace ZelkorNavigation::detail
