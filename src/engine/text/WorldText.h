#pragma once
// A text label placed in the 3D world: drawn as a camera-independent quad
// strip in its object's local x–y plane (facing its forward), centred on the
// object. The text, colour and size are plain fields; the renderer builds the
// glyph quads from them each frame the label is visible. The screen-size
// bounds, fade and priority feed the frame's label layout (WorldLabelLayout),
// which keeps labels readable, whole and apart.

#include <cstdint>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/Component.h"
#include "engine/text/WorldLabelLayout.h"

namespace engine {

class WorldText : public Component {
 public:
  /// Sets the text (UTF-8, "\n" for line breaks).
  void SetText(std::string text) {
    if (text == _text) return;
    _text = std::move(text);
    ++_version;
  }
  /// The text.
  const std::string& GetText() const { return _text; }
  /// Fill colour, RGBA 0…1.
  glm::vec4 Color{1.0F};
  /// Height of one line in world units.
  float LineHeight = 1.0F;
  /// Draw with the bold face.
  bool Bold = true;
  /// Outline colour (alpha 0: none).
  glm::vec4 OutlineColor{0.0F, 0.0F, 0.0F, 0.6F};
  /// Smallest line height on screen, in pixels of a 975-pixel-high screen (0: none).
  float MinScreenHeight = 0.0F;
  /// Largest line height on screen, in pixels of a 975-pixel-high screen (0: none).
  float MaxScreenHeight = 0.0F;
  /// Readable size, in pixels of a 975-pixel-high screen: a label whose own size shrinks below it with distance
  /// fades out, gone at 70% of it (0: never fades).
  float FadeBelowScreenHeight = 0.0F;
  /// World size (width, height) of a box kept free of other labels, centred on the object; when set, the
  /// label draws nothing (a rider's body keeps the labels off it).
  glm::vec2 ReserveSize{0.0F};
  /// Labels of higher priority are placed first and never move for lower ones.
  int Priority = 0;
  /// Where the label was drawn last frame (set by the label system; invisible until then).
  const WorldLabelPlacement& LastPlacement() const { return _placement; }
  /// Records where the label was drawn (the label system calls it each frame).
  void SetPlacement(const WorldLabelPlacement& placement) { _placement = placement; }
  /// Increases when the text changes (the renderer's cache key).
  std::uint64_t Version() const { return _version; }
  /// Every active and enabled label.
  static const std::vector<WorldText*>& ActiveLabels();

 protected:
  void OnEnable() override;
  void OnDisable() override;

 private:
  std::string _text;
  std::uint64_t _version = 1;
  WorldLabelPlacement _placement;
};

}  // namespace engine
