/*
 * Draws world labels as Text objects on one shared canvas, refreshed in each late update. A first
 * pass projects every active label through the main camera and collects a layout request for those
 * in view; LayoutWorldLabels then settles sizes, positions and fades together, and a second pass
 * writes the results to the Text objects. The entries map keeps each label's Text and measured
 * width between frames, and is pruned before the first pass.
 */
#include "engine/text/WorldTextSystem.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "engine/camera/Camera.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/core/World.h"
#include "engine/text/WorldText.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

namespace engine {

// Created on first need and kept across scene loads; a new one is built whenever the stored handle
// no longer yields a live canvas.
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

// Only stores the band, in units of the given canvas. The conversion to pixels waits for each late
// update, so a changed scale factor is picked up.
void WorldTextSystem::KeepClearOfTop(Canvas& canvas, float units) {
  _topCanvas = &canvas;
  _topUnits = units;
}

void WorldTextSystem::OnLateUpdate() {
  World& world = World::Current();
  Camera* camera = Camera::Main();
  _visible = 0;
  const std::vector<WorldText*> labels = WorldText::ActiveLabels();
  // Leftover entries keep the update going after the last label has gone, so that their Text
  // objects still get destroyed.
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
  struct Drawn {
    WorldText* label;
    Text* text;
  };
  std::vector<Drawn> drawn;
  std::vector<WorldLabelRequest> requests;
  for (WorldText* label : labels) {
    if (!label->IsActiveAndEnabled()) continue;
    // Reset first, so a label skipped further down reports itself as not visible instead of
    // keeping last frame's placement.
    label->SetPlacement({});
    auto& entry = _entries[label];
    if (entry.text.Get() == nullptr) {
      auto& obj = world.GetScene().CreateGameObject("WorldLabel", &canvas->GetTransform());
      auto& rect = RectTransform::Require(obj);
      // Anchored to the bottom-left corner, the origin the layout measures its centres from.
      rect.SetAnchors({0.0F, 0.0F}, {0.0F, 0.0F});
      rect.SetSizeDelta({2000.0F, 400.0F});
      auto& text = obj.AddComponent<Text>();
      text.SetAlignment(TextAnchor::MiddleCenter);
      text.SetRaycastTarget(false);
      text.SetHorizontalOverflow(HorizontalWrapMode::Overflow);
      entry = Entry{label, &text};
    }
    Text* text = entry.text.Get();
    if (camera == nullptr || text == nullptr) continue;
    const Transform& t = label->GetTransform();
    const glm::vec3 screen = camera->WorldToScreenPoint(t.Position(), width, height);
    const glm::vec3 toLabel = t.Position() - camera->GetTransform().Position();
    // A readable label's forward points away from the camera. The -0.2 is a cosine, so the label
    // stays until its forward turns more than about 101 degrees from the line of sight.
    const bool facing = glm::dot(t.Forward(), toLabel) > -0.2F * glm::length(toLabel);
    const bool visible = screen.z > camera->NearClipPlane && screen.z < camera->FarClipPlane && facing;
    text->GetGameObject().SetActive(visible);
    if (!visible) continue;
    const bool reserve = label->ReserveSize.x > 0.0F && label->ReserveSize.y > 0.0F;
    text->SetStyle(label->Bold ? FontStyle::Bold : FontStyle::Normal);
    text->SetText(reserve ? std::string() : label->GetText());
    if (reserve) {
      // A reserved box goes through the layout like a text of the same shape: 1 wide and 2 high
      // gives 0.5.
      entry.widthPerSize = label->ReserveSize.x / label->ReserveSize.y;
    } else if (entry.measuredVersion != label->Version()) {
      // Measured at a fixed size: glyph advances scale with the font size.
      constexpr float kMeasureSize = 100.0F;
      text->SetFontSize(kMeasureSize);
      entry.widthPerSize = text->PreferredWidth() / kMeasureSize;
      entry.measuredVersion = label->Version();
    }
    // Perspective scale at the label's depth: with a height of 975, a 90 degree field of view and
    // depth 10, one world unit covers 975 / 20 = 48.75 pixels.
    const float pixelsPerUnit =
        static_cast<float>(height) / (2.0F * screen.z * std::tan(glm::radians(camera->FieldOfView) * 0.5F));
    WorldLabelRequest request;
    request.Anchor = glm::vec2(screen);
    request.Distance = screen.z;
    request.PixelHeight = (reserve ? label->ReserveSize.y : label->LineHeight) * pixelsPerUnit;
    request.WidthPerHeight = entry.widthPerSize;
    request.MinScreenHeight = label->MinScreenHeight;
    request.MaxScreenHeight = label->MaxScreenHeight;
    request.FadeBelowScreenHeight = label->FadeBelowScreenHeight;
    request.Priority = label->Priority;
    requests.push_back(request);
    // Pushed together with the request, so index i means the same label in drawn, requests and
    // placements.
    drawn.push_back({label, text});
  }

  const Canvas* top = _topCanvas.GetLive();
  const float topInset = top != nullptr ? _topUnits * top->ScaleFactor() : 0.0F;
  const auto placements =
      LayoutWorldLabels(requests, glm::vec2(static_cast<float>(width), static_cast<float>(height)), topInset);
  for (std::size_t i = 0; i < drawn.size(); ++i) {
    const WorldLabelPlacement& p = placements[i];
    WorldText* label = drawn[i].label;
    Text* text = drawn[i].text;
    label->SetPlacement(p);
    const bool reserve = label->ReserveSize.x > 0.0F && label->ReserveSize.y > 0.0F;
    // Reserved boxes have already pushed other labels aside in the layout; their own Text stays
    // hidden and is not counted.
    text->GetGameObject().SetActive(p.Visible && !reserve);
    if (!p.Visible || reserve) continue;
    ++_visible;
    // The layout answers in pixels while the canvas works in scaled units: 30 pixels at scale 1.5
    // become font size 20.
    const float fontSize = p.Size.y / scale;
    text->SetFontSize(std::max(1.0F, fontSize));
    glm::vec4 color = label->Color;
    color.a *= p.Alpha;
    text->SetColor(color);
    glm::vec4 outline = label->OutlineColor;
    outline.a *= p.Alpha;
    // Small labels go without: an outline would swallow their glyphs.
    text->SetOutline(outline, p.Size.y >= 14.0F ? 0.06F * fontSize : 0.0F);
    RectTransform::Require(text->GetGameObject()).SetAnchoredPosition(p.Center / scale);
  }
}

}  // namespace engine
