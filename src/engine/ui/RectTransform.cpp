/*
 * Turns anchors, pivot and size delta into a local rect and a local position for the object's
 * Transform. A rect comes from the parent's rect and these fields without reading the Transform.
 * The position is held twice, in _anchoredPosition and in the Transform, and _writtenLocal tells
 * whether outside code moved the Transform since the last write. AdoptTransform has to run before
 * WriteTransform wherever such a move should survive. Screen-space queries call ForceUpdateLayout
 * first, which lays out the chain from its top element down to this one.
 */
#include "engine/ui/RectTransform.h"

#include <glm/glm.hpp>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/detail/UiTraversal.h"

namespace engine {
namespace {

glm::vec2 Xy(const glm::vec3& v) { return {v.x, v.y}; }

}  // namespace

RectTransform& RectTransform::Require(GameObject& obj) {
  if (auto* rt = obj.GetComponent<RectTransform>()) return *rt;
  return obj.AddComponent<RectTransform>();
}

// Looks at the direct parent object alone: a plain object in between ends the chain, and the
// element below it counts as a top with an empty parent rect.
RectTransform* RectTransform::ParentRectTransform() const {
  const Transform* parent = GetTransform().Parent();
  return parent != nullptr ? parent->GetGameObject().GetComponent<RectTransform>() : nullptr;
}

Rect RectTransform::ParentRect() const {
  // With an empty parent rect the anchors add nothing, so a canvas-driven rect is exactly
  // _sizeDelta in size.
  if (_drivenByCanvas) return {};
  const RectTransform* p = ParentRectTransform();
  return p != nullptr ? p->GetRect() : Rect{};
}

// The origin is the pivot, so the minimum corner is negative for a pivot inside the rect. Parent
// width 800, anchors 0.25 to 0.75 and size delta 20 give a width of 420; pivot 0.5 then puts X at
// -210.
Rect RectTransform::RectIn(const Rect& parentRect) const {
  const glm::vec2 size = parentRect.Size() * (_anchorMax - _anchorMin) + _sizeDelta;
  return {-_pivot.x * size.x, -_pivot.y * size.y, size.x, size.y};
}

Rect RectTransform::GetRect() const {
  if (ParentRectTransform() == nullptr) {
    // The top of a UI tree: a root canvas sizes itself from the screen before anyone measures it.
    if (Canvas* canvas = GetGameObject().GetComponent<Canvas>(); canvas != nullptr && canvas->Enabled()) {
      canvas->RefreshRootLayout();
    }
  }
  // Recurses through ParentRect up to the top element, so the result follows changed anchors even
  // before a layout pass has run.
  return RectIn(ParentRect());
}

// The point inside the anchor span picked by the pivot, in the parent's local space. For a parent
// from -400 to 400 and anchors 0.25 to 0.75, pivot 0 gives -200 and pivot 0.5 gives 0.
glm::vec2 RectTransform::AnchorReference(const Rect& parentRect) const {
  return parentRect.Min() + parentRect.Size() * (_anchorMin + (_anchorMax - _anchorMin) * _pivot);
}

void RectTransform::AdoptTransform(const Rect& parentRect) {
  if (_drivenByCanvas) return;
  const glm::vec2 local = Xy(GetTransform().LocalPosition());
  // An unchanged position must not be converted again: after a parent resize that would absorb the
  // shift into _anchoredPosition, and the element would stop following its anchors.
  if (local == _writtenLocal) return;
  _anchoredPosition = local - AnchorReference(parentRect);
  _writtenLocal = local;
}

void RectTransform::WriteTransform(const Rect& parentRect) {
  if (_drivenByCanvas) return;
  Transform& t = GetTransform();
  const glm::vec2 target = AnchorReference(parentRect) + _anchoredPosition;
  const glm::vec3 current = t.LocalPosition();
  // Writing only on change keeps the Transform's world-matrix cache warm for a still UI.
  if (current.x != target.x || current.y != target.y) t.SetLocalPosition({target.x, target.y, current.z});
  // Recorded even when the Transform already matched, so the next AdoptTransform does not take our
  // own target for an outside move.
  _writtenLocal = target;
}

void RectTransform::ApplyLayout(const Rect& parentRect) {
  // Adopting comes first, since writing first would overwrite an outside move before it was
  // noticed.
  AdoptTransform(parentRect);
  WriteTransform(parentRect);
}

glm::vec2 RectTransform::AnchoredPosition() const {
  const glm::vec2 local = Xy(GetTransform().LocalPosition());
  if (_drivenByCanvas) return local;
  // An outside move not yet adopted is reported here but not stored; the next layout or anchor
  // change stores it.
  if (local != _writtenLocal) return local - AnchorReference(ParentRect());
  return _anchoredPosition;
}

// Does not adopt first: the given position replaces an outside move.
void RectTransform::SetAnchoredPosition(glm::vec2 position) {
  _anchoredPosition = position;
  WriteTransform(ParentRect());
}

void RectTransform::SetAnchorMin(glm::vec2 anchor) { SetAnchors(anchor, _anchorMax); }

void RectTransform::SetAnchorMax(glm::vec2 anchor) { SetAnchors(_anchorMin, anchor); }

void RectTransform::SetAnchors(glm::vec2 min, glm::vec2 max) {
  const Rect parent = ParentRect();
  // Must use the old anchors, because an outside move was made relative to them. The anchored
  // position is then kept and the element moves: anchors going from 0.5 to 0 in a parent 800 wide
  // shift it by -400.
  AdoptTransform(parent);
  _anchorMin = min;
  _anchorMax = max;
  WriteTransform(parent);
}

void RectTransform::SetPivot(glm::vec2 pivot) {
  const Rect parent = ParentRect();
  AdoptTransform(parent);
  _pivot = pivot;
  WriteTransform(parent);
}

// The pivot's position does not depend on the size, so the Transform needs no write; children are
// placed in the new rect at their next layout.
void RectTransform::SetSizeDelta(glm::vec2 size) { _sizeDelta = size; }

glm::vec2 RectTransform::OffsetMin() const { return AnchoredPosition() - _sizeDelta * _pivot; }

glm::vec2 RectTransform::OffsetMax() const { return AnchoredPosition() + _sizeDelta * (glm::vec2(1.0F) - _pivot); }

// Moves the lower-left corner and leaves the upper-right one in place. With position 10, size
// delta 100 and pivot 0.5 the offsets are -40 and 60; setting -20 makes the size delta 80 and the
// position 20, so the upper offset stays 60.
void RectTransform::SetOffsetMin(glm::vec2 offset) {
  const glm::vec2 change = offset - OffsetMin();
  _sizeDelta -= change;
  SetAnchoredPosition(AnchoredPosition() + change * (glm::vec2(1.0F) - _pivot));
}

void RectTransform::SetOffsetMax(glm::vec2 offset) {
  const glm::vec2 change = offset - OffsetMax();
  _sizeDelta += change;
  SetAnchoredPosition(AnchoredPosition() + change * _pivot);
}

void RectTransform::SetSizeWithCurrentAnchors(RectAxis axis, float size) {
  const auto i = static_cast<glm::length_t>(axis);
  // Removes the anchor span from the wanted size: 500 in a parent 800 wide with anchors 0.25 to
  // 0.75 leaves a size delta of 100.
  _sizeDelta[i] = size - ParentRect().Size()[i] * (_anchorMax[i] - _anchorMin[i]);
}

void RectTransform::StretchToParent() {
  const Rect parent = ParentRect();
  _anchorMin = glm::vec2(0.0F);
  _anchorMax = glm::vec2(1.0F);
  _sizeDelta = glm::vec2(0.0F);
  // Zero offsets on both sides put the pivot at its own place in the parent rect.
  _anchoredPosition = glm::vec2(0.0F);
  WriteTransform(parent);
}

std::array<glm::vec3, 4> RectTransform::LocalCorners() const {
  const Rect r = GetRect();
  return {glm::vec3(r.X, r.Y, 0.0F), glm::vec3(r.X, r.Y + r.Height, 0.0F),
          glm::vec3(r.X + r.Width, r.Y + r.Height, 0.0F), glm::vec3(r.X + r.Width, r.Y, 0.0F)};
}

std::array<glm::vec3, 4> RectTransform::WorldCorners() const {
  // Layout is a cache of the anchors and the screen size; bringing it up to date is no visible change.
  const_cast<RectTransform*>(this)->ForceUpdateLayout();
  std::array<glm::vec3, 4> corners = LocalCorners();
  const glm::mat4& m = GetTransform().LocalToWorldMatrix();
  for (glm::vec3& c : corners) c = glm::vec3(m * glm::vec4(c, 1.0F));
  return corners;
}

// For a rotated element this is larger than the rect itself: a 100 x 100 square turned by 45
// degrees gives a box about 141 wide.
Rect RectTransform::ScreenRect() const {
  const auto corners = WorldCorners();
  glm::vec2 lo = Xy(corners[0]);
  glm::vec2 hi = lo;
  for (const glm::vec3& c : corners) {
    lo = glm::min(lo, Xy(c));
    hi = glm::max(hi, Xy(c));
  }
  return Rect::MinMax(lo, hi);
}

std::optional<glm::vec2> RectTransform::ScreenPointToLocalPoint(glm::vec2 screenPoint) const {
  const_cast<RectTransform*>(this)->ForceUpdateLayout();
  return detail::UiTraversal::ScreenToLocal(GetTransform().LocalToWorldMatrix(), screenPoint);
}

glm::vec2 RectTransform::LocalPointToScreenPoint(glm::vec2 localPoint) const {
  const_cast<RectTransform*>(this)->ForceUpdateLayout();
  const glm::vec4 p = GetTransform().LocalToWorldMatrix() * glm::vec4(localPoint, 0.0F, 1.0F);
  return {p.x, p.y};
}

bool RectTransform::ContainsScreenPoint(glm::vec2 screenPoint) const {
  // Testing in local space makes rotation and scale count; the ScreenRect box would also accept
  // points beside a turned element.
  const auto local = ScreenPointToLocalPoint(screenPoint);
  if (!local) return false;
  const Rect r = GetRect();
  // Edges inclusive: a point on the border of a button counts as on the button.
  return local->x >= r.X && local->x <= r.X + r.Width && local->y >= r.Y && local->y <= r.Y + r.Height;
}

Canvas* RectTransform::GetCanvas() const { return GetGameObject().GetComponentInParent<Canvas>(); }

void RectTransform::ForceUpdateLayout() {
  // Root first: every element is placed in its parent's up-to-date rect.
  std::vector<RectTransform*> chain;
  // Starts with this element, so the chain is not empty and its last entry is the top.
  for (RectTransform* rt = this; rt != nullptr; rt = rt->ParentRectTransform()) chain.push_back(rt);
  RectTransform& top = *chain.back();
  if (Canvas* canvas = top.GetGameObject().GetComponent<Canvas>(); canvas != nullptr && canvas->IsRootCanvas()) {
    canvas->RefreshRootLayout();
  }
  Rect parentRect{};
  for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
    (*it)->ApplyLayout(parentRect);
    // Carries the rect down to the next child, which saves a walk to the top for each level.
    parentRect = (*it)->RectIn(parentRect);
  }
}

}  // namespace engine
