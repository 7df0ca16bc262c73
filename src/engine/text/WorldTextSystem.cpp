/*
 * Mirrors the enabled world labels as UI texts on a canvas of its own. Each late update first
 * drops entries whose label has gone, then creates missing texts and projects the labels through
 * the main camera to set position, size and visibility. The entry map, keyed by label address,
 * carries texts from frame to frame, and its weak handles tell when either side has died.
 */
#include "engine/text/WorldTextSystem.h"

#include <cmath>

#include "engine/camera/Camera.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/core/World.h"
#include "engine/text/WorldText.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

namespace engine {

// Only a weak handle is kept, so the canvas is made on first need and again if it has been
// destroyed.
Canvas* WorldTextSystem::EnsureCanvas() {
  if (Canvas* canvas = _canvas.GetLive()) return canvas;
  auto& obj = World::Current().GetScene().CreateGameObject("WorldTextCanvas");
  obj.MarkDontDestroyOnLoad();
  auto& canvas = obj.AddComponent<Canvas>();
  canvas.SetSortingOrder(-100);
  RectTransform::Require(obj).StretchToParent();
  _canvas = &canvas;
  return &canvas;
}

void WorldTextSystem::OnLateUpdate() {
  World& world = World::Current();
  Camera* camera = Camera::Main();
  _visible = 0;
  // A copy, so the loop below does not depend on the registry staying unchanged while objects are
  // created and destroyed.
  const std::vector<WorldText*> labels = WorldText::ActiveLabels();
  // With no labels left the pass still runs while entries remain, because their texts have to be
  // destroyed.
  if (labels.empty() && _entries.empty()) return;
  Canvas* canvas = EnsureCanvas();
  const int width = world.GetApplication().ScreenWidth();
  const int height = world.GetApplication().ScreenHeight();
  const float scale = canvas->ScaleFactor() > 0.0F ? canvas->ScaleFactor() : 1.0F;

  // Forget texts whose labels are gone.
  for (auto it = _entries.begin(); it != _entries.end();) {
    WorldText* label = it->second.label.Get();
    if (label == nullptr || label->IsDestroyPending() || !label->IsActiveAndEnabled()) {
      if (Text* text = it->second.text.Get()) world.GetScene().Destroy(text->GetGameObject());
      it = _entries.erase(it);
    } else {
      ++it;
    }
  }
  for (WorldText* label : labels) {
    if (!label->IsActiveAndEnabled()) continue;
    auto& entry = _entries[label];
    if (entry.text.Get() == nullptr) {
      auto& obj = world.GetScene().CreateGameObject("WorldLabel", &canvas->GetTransform());
      auto& rect = RectTransform::Require(obj);
      // Both anchors sit on the parent's origin corner, so the anchored position set below is a
      // plain offset from there.
      rect.SetAnchors({0.0F, 0.0F}, {0.0F, 0.0F});
      rect.SetSizeDelta({2000.0F, 400.0F});
      auto& text = obj.AddComponent<Text>();
      text.SetAlignment(TextAnchor::MiddleCenter);
      text.SetRaycastTarget(false);
      text.SetHorizontalOverflow(HorizontalWrapMode::Overflow);
      entry = Entry{label, &text};
    }
    Text* text = entry.text.Get();
    // Without a main camera the texts keep their last state, and the visible count stays 0.
    if (camera == nullptr || text == nullptr) continue;
    const Transform& t = label->GetTransform();
    const glm::vec3 screen = camera->WorldToScreenPoint(t.Position(), width, height);
    const glm::vec3 toLabel = t.Position() - camera->GetTransform().Position();
    // A readable label's forward points away from the viewer; the margin of -0.2 still accepts
    // angles up to about 101 degrees.
    const bool facing = glm::dot(t.Forward(), toLabel) > -0.2F * glm::length(toLabel);
    const bool visible = screen.z > camera->NearClipPlane && screen.z < camera->FarClipPlane && facing;
    text->GetGameObject().SetActive(visible);
    if (!visible) continue;
    ++_visible;
    // Perspective size at the label's depth: a 1080 pixel high screen, a 90 degree field of view
    // and depth 10 give 1080 / 20 = 54 pixels per unit.
    const float pixelsPerUnit =
        static_cast<float>(height) / (2.0F * screen.z * std::tan(glm::radians(camera->FieldOfView) * 0.5F));
    text->SetFontSize(std::max(6.0F, label->LineHeight * pixelsPerUnit / scale));
    text->SetStyle(label->Bold ? FontStyle::Bold : FontStyle::Normal);
    text->SetColor(label->Color);
    // Far, small labels go without: an outline would swallow their glyphs.
    text->SetOutline(label->OutlineColor, text->FontSize() >= 14.0F ? 0.06F * text->FontSize() : 0.0F);
    text->SetText(label->GetText());
    RectTransform::Require(text->GetGameObject()).SetAnchoredPosition(glm::vec2(screen) / scale);
  }
}

}  // namespace engine
