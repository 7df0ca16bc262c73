#pragma once
// Draws every active WorldText through the UI toolkit: each label gets a UI
// text on a background overlay canvas, moved every frame to where the main
// camera sees the label and sized by its distance. Labels behind the camera
// or facing away from it are hidden; the rest are laid out together
// (LayoutWorldLabels: size bounds, fade, screen edges, no overlaps). Runs in
// late update, after the cameras and before the UI is built.

#include <cstdint>
#include <unordered_map>

#include "engine/core/Object.h"
#include "engine/core/System.h"

namespace engine {

class Canvas;
class GameObject;
class Text;
class WorldText;

class WorldTextSystem : public System {
 public:
  void OnLateUpdate() override;
  int Order() const override { return 90; }
  /// Number of labels drawn last frame.
  int VisibleCount() const { return _visible; }
  /// Keeps labels below the top `units` of `canvas` (in its own units, scaled with it), where the
  /// screen's interface sits; a destroyed canvas frees the band again.
  void KeepClearOfTop(Canvas& canvas, float units);

 private:
  struct Entry {
    Weak<WorldText> label;
    Weak<Text> text;
    // Text width per unit of font size, measured when the text changes.
    std::uint64_t measuredVersion = 0;
    float widthPerSize = 0.0F;
  };
  Canvas* EnsureCanvas();

  Weak<Canvas> _canvas;
  Weak<Canvas> _topCanvas;
  float _topUnits = 0.0F;
  std::unordered_map<const WorldText*, Entry> _entries;
  int _visible = 0;
};

}  // namespace engine
