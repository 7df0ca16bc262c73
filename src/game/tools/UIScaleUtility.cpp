/*
 * Scales a UI object by how the screen's aspect ratio compares with a reference one. OnEnable
 * picks the target, saves its local scale and multiplies it; OnDisable writes the saved scale
 * back. The factor is computed only in OnEnable, so later changes to the screen or settings wait
 * for the next enable.
 */
#include "game/tools/UIScaleUtility.h"

#include <algorithm>
#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"

namespace Game::Scripts::Tools {

void UIScaleUtility::SetReferenceResolution(glm::vec2 resolution) {
  // The negated form also refuses NaN, and it keeps a zero out of the divisions in ScaleFactor.
  if (!(resolution.x > 0.0F) || !(resolution.y > 0.0F)) {
    engine::Log::Warning("UIScaleUtility: the reference resolution must be positive; kept the last one");
    return;
  }
  _referenceResolution = resolution;
}

void UIScaleUtility::SetClampScale(float clampScale) {
  // std::clamp is undefined when its upper bound is below the lower one; NaN is replaced here too.
  if (!(clampScale >= kMinScale)) {
    engine::Log::Warning("UIScaleUtility: the largest scale is below the smallest; raised to 0.5");
    clampScale = kMinScale;
  }
  _clampScale = clampScale;
}

float UIScaleUtility::ScaleFactor(glm::vec2 screenSize) const {
  // A window minimised to nothing has no shape: leave the element as it was made.
  if (!(screenSize.x > 0.0F) || !(screenSize.y > 0.0F)) return 1.0F;
  const float screenAspect = screenSize.x / screenSize.y;
  const float referenceAspect = _referenceResolution.x / _referenceResolution.y;
  // With a 1000×500 reference, an 800×500 screen gives 1.6 / 2 = 0.8.
  return std::clamp(screenAspect / referenceAspect, kMinScale, _clampScale);
}

void UIScaleUtility::OnEnable() {
  engine::GameObject* target = ResolveTarget();
  // Stored even when null, so OnDisable then has nothing to restore.
  _target = target;
  if (target == nullptr) {
    engine::Log::Warning("UIScaleUtility on '" + GetGameObject().Name() + "' has no content to scale");
    return;
  }
  engine::Transform& transform = target->GetTransform();
  // Read before scaling; together with the restore in OnDisable, this keeps repeated enables from
  // compounding the factor.
  _initScale = transform.LocalScale();
  const engine::Application& app = engine::World::Current().GetApplication();
  const float factor =
      ScaleFactor({static_cast<float>(app.ScreenWidth()), static_cast<float>(app.ScreenHeight())});
  transform.SetLocalScale(_initScale * factor);
}

void UIScaleUtility::OnDisable() {
  // The object scaled at enable, even if the content setting changed since.
  if (engine::GameObject* target = _target.Get()) target->GetTransform().SetLocalScale(_initScale);
  _target.Reset();
}

engine::GameObject* UIScaleUtility::ResolveTarget() const {
  if (!_scaleContent) return &GetGameObject();
  if (engine::GameObject* content = _content.Get()) return content;
  const engine::Transform* first = GetTransform().GetChild(0);
  return first != nullptr ? &first->GetGameObject() : nullptr;
}

}  // namespace Game::Scripts::Tools
