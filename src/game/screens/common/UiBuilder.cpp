/*
 * Builds UI objects in layers: a placing helper creates the object and its rect, then an image or
 * text helper adds one graphic component to it. The graphic helpers turn pointer hits off, and
 * callers that need them, such as TextButton, turn them on again afterwards. Built-in sprites come
 * from the current world's UI system at each call, and a missing world or system gives a null
 * sprite, not a failure. No state is kept between calls, and the returned references belong to the
 * scene's objects.
 */
#include "game/screens/common/UiBuilder.h"

#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/core/World.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiSystem.h"
#include "game/screens/common/ZelButton.h"

namespace Game::ZelkorTemplates::UI::Common::Scripts {

// Checks the world first and the UI system second, so it can be called before a world exists. The
// pointer belongs to the UI system and shouldn't be kept beyond it.
engine::SpriteLibrary* UiBuilder::Library() {
  engine::World* world = engine::World::TryCurrent();
  engine::UiSystem* ui = world != nullptr ? world->GetSystem<engine::UiSystem>() : nullptr;
  return ui != nullptr ? &ui->Sprites() : nullptr;
}

std::shared_ptr<const engine::Sprite> UiBuilder::Sprite(engine::BuiltinSprite sprite) {
  engine::SpriteLibrary* library = Library();
  return library != nullptr ? library->Get(sprite) : nullptr;
}

engine::RectTransform& UiBuilder::Place(engine::GameObject& parent, const std::string& name, glm::vec2 anchor,
                                        glm::vec2 position, glm::vec2 size) {
  engine::GameObject& obj = parent.GetScene().CreateGameObject(name, &parent.GetTransform());
  engine::RectTransform& rect = engine::RectTransform::Require(obj);
  // Both anchors are the same point, so the size delta is the full size and the rect doesn't grow
  // with its parent. With anchor (0, 0.5) and position (70, 0), the rect stands 70 units in from
  // the middle of the parent's left edge.
  rect.SetAnchors(anchor, anchor);
  rect.SetSizeDelta(size);
  rect.SetAnchoredPosition(position);
  return rect;
}

engine::RectTransform& UiBuilder::Rect(engine::GameObject& parent, const std::string& name, glm::vec2 position,
                                       glm::vec2 size) {
  // The anchor is the parent's middle, so position (0, 0) centres the object.
  return Place(parent, name, glm::vec2(0.5F), position, size);
}

engine::GameObject& UiBuilder::Element(engine::GameObject& parent, const std::string& name, glm::vec2 anchor,
                                       glm::vec2 position, glm::vec2 size) {
  return Place(parent, name, anchor, position, size).GetGameObject();
}

engine::RectTransform& UiBuilder::Stretched(engine::GameObject& parent, const std::string& name) {
  engine::GameObject& obj = parent.GetScene().CreateGameObject(name, &parent.GetTransform());
  engine::RectTransform& rect = engine::RectTransform::Require(obj);
  // Unlike Place, this ties the rect to the parent's edges, so it follows the parent when that is
  // resized.
  rect.StretchToParent();
  return rect;
}

engine::Image& UiBuilder::Panel(engine::GameObject& obj, glm::vec4 color, float cornerScale) {
  auto& image = obj.AddComponent<engine::Image>();
  image.SetSprite(Sprite(engine::BuiltinSprite::RoundedPanel));
  // Slicing needs a sprite with a border. Without one the image keeps its default type and
  // cornerScale has no effect.
  if (image.GetSprite() != nullptr && image.GetSprite()->HasBorder()) {
    image.SetType(engine::ImageType::Sliced);
    image.SetPixelsPerUnitMultiplier(cornerScale);
  }
  image.SetColor(color);
  image.SetRaycastTarget(false);
  return image;
}

engine::Image& UiBuilder::Picture(engine::GameObject& obj, std::shared_ptr<const engine::Sprite> sprite,
                                  glm::vec4 color, bool preserveAspect) {
  auto& image = obj.AddComponent<engine::Image>();
  image.SetSprite(std::move(sprite));
  image.SetColor(color);
  image.SetPreserveAspect(preserveAspect);
  image.SetRaycastTarget(false);
  return image;
}

engine::Image& UiBuilder::AddImage(engine::GameObject& obj, engine::BuiltinSprite sprite, glm::vec4 color,
                                   bool raycastTarget) {
  // Only the rounded panel goes through Panel, which slices it so that its corners don't stretch.
  // Other sprites fill the rect even if that changes their proportions.
  engine::Image& image = sprite == engine::BuiltinSprite::RoundedPanel
                             ? Panel(obj, color)
                             : Picture(obj, Sprite(sprite), color, /*preserveAspect=*/false);
  // Must come after the helper, because both Panel and Picture set this flag to false.
  image.SetRaycastTarget(raycastTarget);
  return image;
}

// Common to Label and AddText, so both kinds of text get the same setup. It leaves the string
// itself alone: Label returns an empty component for the caller to fill.
engine::Text& UiBuilder::Style(engine::Text& text, float fontSize, bool bold, glm::vec4 color,
                               engine::TextAnchor alignment) {
  text.SetFontSize(fontSize);
  text.SetStyle(bold ? engine::FontStyle::Bold : engine::FontStyle::Normal);
  text.SetAlignment(alignment);
  text.SetColor(color);
  text.SetRaycastTarget(false);
  return text;
}

engine::Text& UiBuilder::Label(engine::GameObject& parent, const std::string& name, glm::vec2 position, glm::vec2 size,
                               float fontSize, bool bold, glm::vec4 color, engine::TextAnchor alignment) {
  auto& text = Rect(parent, name, position, size).GetGameObject().AddComponent<engine::Text>();
  return Style(text, fontSize, bold, color, alignment);
}

engine::Text& UiBuilder::AddText(engine::GameObject& obj, const std::string& text, float fontSize, bool bold,
                                 glm::vec4 color, bool outline) {
  auto& label = obj.AddComponent<engine::Text>();
  label.SetText(text);
  Style(label, fontSize, bold, color, engine::TextAnchor::MiddleCenter);
  // The outline grows with the text: a font size of 80 gives a width of 4.8.
  if (outline) label.SetOutline(Outline, fontSize * 0.06F);
  return label;
}

engine::Button& UiBuilder::TextButton(engine::GameObject& parent, const std::string& name, glm::vec2 position,
                                      glm::vec2 size, glm::vec4 color, const std::string& caption, float fontSize) {
  engine::GameObject& obj = Rect(parent, name, position, size).GetGameObject();
  engine::Image& background = Panel(obj, color);
  // The background has to catch the pointer for the whole button, since Panel switched it off and
  // the caption never takes it.
  background.SetRaycastTarget(true);
  auto& button = obj.AddComponent<ZelButton>();
  button.SetTargetGraphic(&background);
  // The caption's box is as large as the button and centred on it, so the text sits in the middle.
  engine::Text& label = Label(obj, "Caption", {0.0F, 0.0F}, size, fontSize, true, glm::vec4(1.0F));
  label.SetText(caption);
  // A caption wider than the button runs past its edges on one line instead of wrapping.
  label.SetHorizontalOverflow(engine::HorizontalWrapMode::Overflow);
  return button;
}

}  // namespace Game::ZelkorTemplates::UI::Common::Scripts
