/*
 * Creates child objects for panels and puts images or texts on them. Element and FullScreen make
 * and place the object, and AddImage and AddText then add one graphic to it, so a caller normally
 * chains the two steps.
 */
#include "game/screens/ingame/PanelParts.h"

#include "engine/core/World.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiSystem.h"

namespace CpiTemplate::Game::Scripts::UI {

engine::GameObject& PanelParts::Element(engine::GameObject& parent, const std::string& name, glm::vec2 anchor,
                                        glm::vec2 position, glm::vec2 size) {
  auto& obj = parent.GetScene().CreateGameObject(name, &parent.GetTransform());
  auto& rect = engine::RectTransform::Require(obj);
  // With both anchors on one point the parent's size adds nothing, so the size delta is the
  // element's real size.
  rect.SetAnchors(anchor, anchor);
  rect.SetSizeDelta(size);
  rect.SetAnchoredPosition(position);
  return obj;
}

engine::GameObject& PanelParts::FullScreen(engine::GameObject& parent, const std::string& name) {
  auto& obj = parent.GetScene().CreateGameObject(name, &parent.GetTransform());
  engine::RectTransform::Require(obj).StretchToParent();
  return obj;
}

engine::Image& PanelParts::AddImage(engine::GameObject& obj, engine::BuiltinSprite sprite, glm::vec4 color,
                                    bool raycastTarget) {
  auto& image = obj.AddComponent<engine::Image>();
  // Without a UI system the image keeps no sprite from here, but its type, colour and raycast
  // setting are still applied.
  if (auto* ui = engine::World::Current().GetSystem<engine::UiSystem>()) image.SetSprite(ui->Sprites().Get(sprite));
  // Slicing keeps the rounded corners in shape when the panel is stretched.
  if (sprite == engine::BuiltinSprite::RoundedPanel) image.SetType(engine::ImageType::Sliced);
  image.SetColor(color);
  image.SetRaycastTarget(raycastTarget);
  return image;
}

engine::Text& PanelParts::AddText(engine::GameObject& obj, const std::string& text, float fontSize, bool bold,
                                  glm::vec4 color, bool outline) {
  auto& label = obj.AddComponent<engine::Text>();
  label.SetText(text);
  label.SetFontSize(fontSize);
  label.SetStyle(bold ? engine::FontStyle::Bold : engine::FontStyle::Normal);
  label.SetAlignment(engine::TextAnchor::MiddleCenter);
  label.SetColor(color);
  // A label never takes touches, so they reach the button or panel it lies on.
  label.SetRaycastTarget(false);
  // The outline grows with the text: at font size 100 it is 6 units wide.
  if (outline) label.SetOutline(kOutline, fontSize * 0.06F);
  return label;
}

}  // namespace CpiTemplate::Game::Scripts::UI
