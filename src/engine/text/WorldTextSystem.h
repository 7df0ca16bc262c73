#pragma once
// Draws every active WorldText through the UI toolkit: each label gets a UI
// text on a background overlay canvas, moved every frame to where the main
// camera sees the label and sized by its distance. Labels behind the camera
// or facing away from it are hidden. Runs in late update, before the UI is built.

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

 private:
  struct Entry {
    Weak<WorldText> label;
    Weak<Text> text;
  };
  Canvas* EnsureCanvas();

  Weak<Canvas> _canvas;
  std::unordered_map<const WorldText*, Entry> _entries;
  int _visible = 0;
};

}  // namespace engine
