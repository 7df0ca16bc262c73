#pragma once
// Base of everything a canvas draws (images, texts): a colour, whether the
// pointer can hit it, and whether masks above clip it. The UI system asks
// each active graphic for its triangles once per frame, in drawing order.

#include <glm/vec2.hpp>
#include <glm/vec4.hpp>
#include <memory>

#include "engine/core/Component.h"
#include "engine/ui/Rect.h"

namespace engine {

class Canvas;
class RectTransform;
class UiMeshBuilder;
struct Sprite;

/// What a graphic needs to know about where it is drawn this frame.
struct GraphicDrawContext {
  /// The element's rect in its local space (reference units from the pivot).
  Rect LocalRect;
  /// Product of the CanvasGroup alphas above the graphic, 0…1.
  float GroupAlpha = 1.0F;
  /// Screen pixels per reference unit of the graphic's canvas.
  float CanvasScale = 1.0F;
  /// A plain white sprite that batches with the other sprites (may be null: then draw untextured).
  const Sprite* WhiteSprite = nullptr;
};

class Graphic : public Component {
 public:
  /// Straight RGBA colour, 0…1.
  glm::vec4 Color() const { return _color; }
  void SetColor(glm::vec4 color) { _color = color; }
  /// Extra colour multiplied into Color while drawing; buttons drive it for their pressed look.
  glm::vec4 Tint() const { return _tint; }
  void SetTint(glm::vec4 tint) { _tint = tint; }
  /// When true (the default) the pointer can hit this graphic.
  bool RaycastTarget() const { return _raycastTarget; }
  void SetRaycastTarget(bool target) { _raycastTarget = target; }
  /// When true (the default) masks above clip this graphic.
  bool Maskable() const { return _maskable; }
  void SetMaskable(bool maskable) { _maskable = maskable; }

  /// The element's rect transform (added if missing).
  RectTransform& GetRectTransform() const;
  /// The nearest canvas above, or nullptr.
  Canvas* GetCanvas() const;

  /// Appends the triangles; the builder already maps this element's local space to the screen.
  virtual void PopulateMesh(UiMeshBuilder& mesh, const GraphicDrawContext& context) = 0;
  /// True when a pointer at localPoint (reference units from the pivot, inside the rect) hits; default: anywhere.
  virtual bool IsRaycastLocationValid(glm::vec2 localPoint) const;

 protected:
  Graphic() = default;
  void Awake() override;

  /// Color × Tint with the group alpha applied.
  glm::vec4 DrawColor(const GraphicDrawContext& context) const;

 private:
  glm::vec4 _color{1.0F};
  glm::vec4 _tint{1.0F};
  bool _raycastTarget = true;
  bool _maskable = true;
};

}  // namespace engine
