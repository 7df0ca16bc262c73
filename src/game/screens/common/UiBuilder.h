#pragma once
// Small helpers for building the game's screens in code: rects, images with
// the built-in sprites, labels and buttons, all in reference units of the
// 1125 x 2436 portrait layout. Without a UI system (headless runs) images are
// plain colour and labels have no font; everything else is the same.
//
//   Objects   Rect (centred), Element (anchored), Stretched
//   Images    Panel, Picture, AddImage (a built-in sprite on an object)
//   Texts     Label (a new object), AddText (centred and outlined, on an object)
//   Buttons   TextButton

#include <glm/vec2.hpp>
#include <glm/vec4.hpp>
#include <memory>
#include <string>

#include "engine/ui/Sprite.h"
#include "engine/ui/SpriteLibrary.h"
#include "engine/ui/Text.h"

namespace engine {
class Button;
class GameObject;
class Image;
class RectTransform;
class Scene;
}  // namespace engine

namespace Game::ZelkorTemplates::UI::Common::Scripts {

class UiBuilder {
 public:
  /// Colour of the outline that keeps white texts readable over bright scenery.
  static constexpr glm::vec4 Outline{0.05F, 0.08F, 0.2F, 0.85F};

  /// A built-in sprite of the current world's UI system, or null without one.
  static std::shared_ptr<const engine::Sprite> Sprite(engine::BuiltinSprite sprite);
  /// The current world's sprite library, or null.
  static engine::SpriteLibrary* Library();

  /// An active object with a rect transform under parent, centred on its anchor.
  static engine::RectTransform& Rect(engine::GameObject& parent, const std::string& name, glm::vec2 position,
                                     glm::vec2 size);
  /// An active object under parent anchored at anchor (a point of the parent, 0…1), placed at position with size.
  static engine::GameObject& Element(engine::GameObject& parent, const std::string& name, glm::vec2 anchor,
                                     glm::vec2 position, glm::vec2 size);
  /// An object under parent filling it.
  static engine::RectTransform& Stretched(engine::GameObject& parent, const std::string& name);
  /// A rounded panel (9-sliced) of the given colour; cornerScale > 1 makes the corners smaller.
  static engine::Image& Panel(engine::GameObject& obj, glm::vec4 color, float cornerScale = 1.0F);
  /// An image with a sprite (or plain colour when sprite is null), not a pointer target.
  static engine::Image& Picture(engine::GameObject& obj, std::shared_ptr<const engine::Sprite> sprite,
                                glm::vec4 color = glm::vec4(1.0F), bool preserveAspect = true);
  /// An image on obj showing a built-in sprite in color (a rounded panel 9-sliced); not a pointer target unless told.
  static engine::Image& AddImage(engine::GameObject& obj, engine::BuiltinSprite sprite, glm::vec4 color = glm::vec4(1.0F),
                                 bool raycastTarget = false);
  /// A label that never takes the pointer.
  static engine::Text& Label(engine::GameObject& parent, const std::string& name, glm::vec2 position, glm::vec2 size,
                             float fontSize, bool bold, glm::vec4 color,
                             engine::TextAnchor alignment = engine::TextAnchor::MiddleCenter);
  /// A centred text on obj that never takes the pointer, optionally bold and outlined.
  static engine::Text& AddText(engine::GameObject& obj, const std::string& text, float fontSize, bool bold = true,
                               glm::vec4 color = glm::vec4(1.0F), bool outline = true);
  /// A rounded button (a ZelButton: it clicks on release) with a bold caption.
  static engine::Button& TextButton(engine::GameObject& parent, const std::string& name, glm::vec2 position,
                                    glm::vec2 size, glm::vec4 color, const std::string& caption, float fontSize);

 private:
  static engine::RectTransform& Place(engine::GameObject& parent, const std::string& name, glm::vec2 anchor,
                                      glm::vec2 position, glm::vec2 size);
  static engine::Text& Style(engine::Text& text, float fontSize, bool bold, glm::vec4 color, engine::TextAnchor alignment);
};

}  // namespace Game::ZelkorTemplates::UI::Common::Scripts
