#pragma once
// Fades and gates a whole UI subtree: alpha multiplies into every graphic
// below, interactable gates selectables, blocksRaycasts lets the pointer
// through to what is behind. Groups multiply down the hierarchy unless a
// group ignores its parents.

#include "engine/core/Component.h"

namespace engine {

class CanvasGroup : public Component {
 public:
  /// Opacity multiplied into every graphic below, 0…1.
  float Alpha() const { return _alpha; }
  /// Sets the opacity (clamped to 0…1).
  void SetAlpha(float alpha);
  /// When false, selectables below are not interactable.
  bool Interactable() const { return _interactable; }
  void SetInteractable(bool interactable) { _interactable = interactable; }
  /// When false, graphics below are not hit by the pointer.
  bool BlocksRaycasts() const { return _blocksRaycasts; }
  void SetBlocksRaycasts(bool blocks) { _blocksRaycasts = blocks; }
  /// When true, groups above this one have no effect below it.
  bool IgnoreParentGroups() const { return _ignoreParentGroups; }
  void SetIgnoreParentGroups(bool ignore) { _ignoreParentGroups = ignore; }

 private:
  float _alpha = 1.0F;
  bool _interactable = true;
  bool _blocksRaycasts = true;
  bool _ignoreParentGroups = false;
};

}  // namespace engine
