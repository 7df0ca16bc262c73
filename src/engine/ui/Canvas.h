#pragma once
// The root of a UI tree, drawn over the 3D view (screen-space overlay).
//
// A root canvas (one with no canvas above it) fills the screen: its rect is
// the screen size divided by the scale factor, in reference units, and its
// Transform maps reference units to screen pixels (origin bottom-left).
// Root canvases are drawn in ascending sorting order (ties in creation
// order), so a higher order is drawn on top and hit first. A canvas nested
// in another one is part of its parent's layout; with override sorting it
// is drawn (and hit) as a separate layer at its own sorting order.

#include <glm/vec2.hpp>

#include "engine/core/Component.h"

namespace engine {

/// Where a canvas is drawn; only the overlay mode exists in this engine.
enum class CanvasRenderMode { ScreenSpaceOverlay = 0 };

class Canvas : public Component {
 public:
  /// A canvas numbered after every earlier one (see CreationIndex).
  Canvas();

  /// Drawing order among canvases; higher is on top.
  int SortingOrder() const { return _sortingOrder; }
  void SetSortingOrder(int order) { _sortingOrder = order; }
  /// For a nested canvas: draw as its own layer at SortingOrder instead of inline.
  bool OverrideSorting() const { return _overrideSorting; }
  void SetOverrideSorting(bool overrideSorting) { _overrideSorting = overrideSorting; }
  /// The render mode (always ScreenSpaceOverlay).
  CanvasRenderMode RenderMode() const { return CanvasRenderMode::ScreenSpaceOverlay; }

  /// True when no active and enabled canvas is above this one.
  bool IsRootCanvas() const;
  /// The topmost canvas of this tree (this one for a root canvas).
  Canvas& RootCanvas();
  /// True for canvases drawn as their own layer: root canvases and nested ones with override sorting.
  bool IsDrawnSeparately() const { return IsRootCanvas() || _overrideSorting; }

  /// Screen pixels per reference unit of this tree (the root canvas's factor, from its CanvasScaler or the manual one).
  float ScaleFactor() const;
  /// Pixels per reference unit used when the root has no CanvasScaler (default 1).
  void SetScaleFactor(float factor);
  /// The root canvas's size in reference units (the screen divided by the scale factor).
  glm::vec2 ReferenceSize() const;

  /// Sizes and places a root canvas for the current screen; the UI system and queries call it.
  void RefreshRootLayout();

  /// Creation order among canvases, used to break sorting-order ties.
  unsigned long long CreationIndex() const { return _creationIndex; }

 protected:
  void Awake() override;

 private:
  const Canvas& Root() const;
  float ComputeScaleFactor(glm::vec2 screenSize) const;

  float _manualScaleFactor = 1.0F;
  float _scaleFactor = 1.0F;  // last factor applied to a root canvas
  unsigned long long _creationIndex = 0;
  int _sortingOrder = 0;
  bool _overrideSorting = false;
};

}  // namespace engine
