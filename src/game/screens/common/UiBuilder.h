#pragma once
// Small helpers for building the game's screens in code: rects, images with
// the built-in sprites, labels and buttons, all in reference units of the
// 1125 x 2436 portrait layout. Without a UI system (headless runs) images are
// plain colour and labels have no font; everything else is the same.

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
  /// A built-in sprite of the current world's UI system, or null without one.
  static std::shared_ptr<const engine::Sprite> Sprite(engine::BuiltinSprite sprite);
  /// The current world's sprite library, or null.
  static engine::SpriteLibrary* Library();

  /// An active object with a rect transform under parent, centred on its anchor.
  static engine::RectTransform& Rect(engine::GameObject& parent, const std::string& name, glm::vec2 position,
                                     glm::vec2 size);
  /// An object under parent filling it.
  static engine::RectTransform& Stretched(engine::GameObject& parent, const std::string& name);
  /// A rounded panel (9-sliced) of the given colour; cornerScale > 1 makes the corners smaller.
  static engine::Image& Panel(engine::GameObject& obj, glm::vec4 color, float cornerScale = 1.0F);
  /// An image with a sprite (or plain colour when sprite is null), not a pointer target.
  static engine::Image& Picture(engine::GameObject& obj, std::shared_ptr<const engine::Sprite> sprite,
                                glm::vec4 color = glm::vec4(1.0F), bool preserveAspect = true);
  /// A label that never takes the pointer.
  static engine::Text& Label(engine::GameObject& parent, const std::string& name, glm::vec2 position, glm::vec2 size,
                             float fontSize, bool bold, glm::vec4 color,
                             engine::TextAnchor alignment = engine::TextAnchor::MiddleCenter);
  /// A rounded button (a ZelButton: it clicks on release) with a bold caption.
  static engine::Button& TextButton(engine::GameObject& parent, const std::string& name, glm::vec2 position,
                                    glm::vec2 size, glm::vec4 color, const std::string& caption, float fontSize);
};

}  // namespace Game::ZelkorTemplates::UI::Common::Scripts
