#pragma once
// Small builders for the game's panels, laid out in reference units of the
// 1125 × 2436 portrait canvas: an element placed by anchors, position and
// size, with an image or a text on it. Everything built is owned by the scene.

#include <string>

#include <glm/vec2.hpp>
#include <glm/vec4.hpp>

#include "engine/core/GameObject.h"
#include "engine/ui/SpriteLibrary.h"

namespace engine {
class Image;
class RectTransform;
class Text;
}  // namespace engine

namespace CpiTemplate::Game::Scripts::UI {

struct PanelParts {
  /// Colour of the outline that keeps white labels readable over bright scenery.
  static constexpr glm::vec4 kOutline{0.05F, 0.08F, 0.2F, 0.85F};

  /// A child of parent anchored at anchor (a point), placed at position with size, in reference units.
  static engine::GameObject& Element(engine::GameObject& parent, const std::string& name, glm::vec2 anchor,
                                     glm::vec2 position, glm::vec2 size);
  /// A child of parent stretched over it.
  static engine::GameObject& FullScreen(engine::GameObject& parent, const std::string& name);
  /// An image on obj showing a built-in sprite in color; not a raycast target unless told.
  static engine::Image& AddImage(engine::GameObject& obj, engine::BuiltinSprite sprite, glm::vec4 color = glm::vec4(1.0F),
                                 bool raycastTarget = false);
  /// A centred text on obj, optionally bold and outlined.
  static engine::Text& AddText(engine::GameObject& obj, const std::string& text, float fontSize, bool bold = true,
                               glm::vec4 color = glm::vec4(1.0F), bool outline = true);
};

}  // namespace CpiTemplate::Game::Scripts::UI
