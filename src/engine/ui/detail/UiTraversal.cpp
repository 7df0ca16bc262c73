/*
 * Flattens the canvas trees of a scene into one list of graphics in drawing order. Collect finds
 * and sorts the layers, prepares the state each one starts with, and lets Walker descend
 * depth-first, so a parent's graphic precedes those of its children. Layout happens during the
 * same descent, because a child can only be placed once its parent's rect is known. Alpha, clip
 * and raycast state are passed down by value, so what one branch changes never reaches its
 * siblings.
 */
#include "engine/ui/detail/UiTraversal.h"

#include <algorithm>
#include <cmath>
#include <glm/glm.hpp>

#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Mask.h"
#include "engine/ui/RectMask2D.h"
#include "engine/ui/RectTransform.h"

namespace engine::detail {
namespace {

// What an object inherits from those above it. The clip has meaning only while clipped is true;
// before the first mask there is no limit.
struct WalkState {
  Rect clip;
  bool clipped = false;
  float alpha = 1.0F;
  float scale = 1.0F;
  int sortingOrder = 0;
  bool blocksRaycasts = true;
};

// The UI components of one object, found in one pass over its components.
struct ObjectParts {
  RectTransform* rect = nullptr;
  Graphic* graphic = nullptr;
  CanvasGroup* group = nullptr;
  Mask* mask = nullptr;
  RectMask2D* rectMask = nullptr;
  Canvas* canvas = nullptr;
};

// The first component of each kind wins and later ones are ignored. Components waiting for
// destruction are skipped, so a replacement added in the same frame can be found.
ObjectParts FindParts(const GameObject& obj) {
  ObjectParts parts;
  for (const auto& owned : obj.Components()) {
    Component* c = owned.get();
    if (c->IsDestroyPending()) continue;
    if (parts.rect == nullptr) {
      if (auto* r = dynamic_cast<RectTransform*>(c)) {
        parts.rect = r;
        continue;
      }
    }
    if (parts.graphic == nullptr) {
      if (auto* g = dynamic_cast<Graphic*>(c)) {
        parts.graphic = g;
        continue;
      }
    }
    if (auto* g = dynamic_cast<CanvasGroup*>(c)) {
      if (parts.group == nullptr) parts.group = g;
    } else if (auto* m = dynamic_cast<Mask*>(c)) {
      if (parts.mask == nullptr) parts.mask = m;
    } else if (auto* rm = dynamic_cast<RectMask2D*>(c)) {
      if (parts.rectMask == nullptr) parts.rectMask = rm;
    } else if (auto* cv = dynamic_cast<Canvas*>(c)) {
      if (parts.canvas == nullptr) parts.canvas = cv;
    }
  }
  return parts;
}

// A group that ignores its parents restarts the values instead of combining them: under an
// inherited alpha of 0.5, a group of 0.5 gives 0.25 normally and 0.5 when it ignores parents. The
// clip is not affected either way.
void ApplyGroup(const CanvasGroup& group, WalkState& st) {
  if (group.IgnoreParentGroups()) {
    st.alpha = group.Alpha();
    st.blocksRaycasts = group.BlocksRaycasts();
  } else {
    st.alpha *= group.Alpha();
    st.blocksRaycasts = st.blocksRaycasts && group.BlocksRaycasts();
  }
}

// Returns the axis-aligned box around the four transformed corners. A rotated rect therefore gets
// a larger box: a 100 by 100 square turned by 45 degrees yields about 141 by 141.
Rect ScreenBounds(const glm::mat4& m, const Rect& r) {
  const glm::vec2 corners[4] = {r.Min(), {r.X, r.Y + r.Height}, r.Max(), {r.X + r.Width, r.Y}};
  glm::vec2 lo(0.0F);
  glm::vec2 hi(0.0F);
  for (int i = 0; i < 4; ++i) {
    const glm::vec4 p = m * glm::vec4(corners[i], 0.0F, 1.0F);
    const glm::vec2 q(p.x, p.y);
    // The first corner seeds both limits; starting from zero would always pull the screen origin
    // into the box.
    lo = i == 0 ? q : glm::min(lo, q);
    hi = i == 0 ? q : glm::max(hi, q);
  }
  return Rect::MinMax(lo, hi);
}

class Walker {
 public:
  explicit Walker(std::vector<UiDrawItem>& out) : _out(out) {}

  // The layerRoot flag is true only for the canvas that starts a layer; without it, a nested
  // canvas with its own sorting would be skipped in its own walk too. An inactive object ends the
  // walk for its whole subtree.
  void Walk(Transform& t, const Rect& parentRect, WalkState st, bool layerRoot) {
    GameObject& obj = t.GetGameObject();
    if (!obj.ActiveInHierarchy()) return;
    const ObjectParts parts = FindParts(obj);
    // A nested canvas with its own sorting is drawn as a layer of its own.
    if (!layerRoot && parts.canvas != nullptr && parts.canvas->Enabled() && parts.canvas->OverrideSorting()) return;

    // An object without a RectTransform lists no graphic and hands its children a default rect as
    // their parent.
    Rect rect{};
    if (parts.rect != nullptr) {
      rect = UiTraversal::PlaceElement(*parts.rect, parentRect);
    }
    if (parts.group != nullptr && parts.group->Enabled()) ApplyGroup(*parts.group, st);
    // Read after PlaceElement, so that the matrix belongs to the element as laid out.
    const glm::mat4& m = t.LocalToWorldMatrix();

    if (parts.graphic != nullptr && parts.graphic->Enabled() && parts.rect != nullptr) {
      UiDrawItem item;
      item.graphic = parts.graphic;
      item.localToScreen = m;
      item.localRect = rect;
      // The clip is taken before this object's own mask is added below, so a mask limits its
      // children but not its own graphic.
      item.clip = st.clip;
      item.clipped = st.clipped;
      item.groupAlpha = st.alpha;
      item.canvasScale = st.scale;
      item.sortingOrder = st.sortingOrder;
      item.blocksRaycasts = st.blocksRaycasts;
      // A hidden mask graphic stays in the list with drawn set to false, so users of the list
      // still see it.
      item.drawn = parts.mask == nullptr || !parts.mask->Enabled() || parts.mask->ShowMaskGraphic();
      _out.push_back(item);
    }

    const bool masks = parts.rect != nullptr && ((parts.mask != nullptr && parts.mask->Enabled()) ||
                                                 (parts.rectMask != nullptr && parts.rectMask->Enabled()));
    if (masks) {
      Rect area = rect;
      if (parts.rectMask != nullptr && parts.rectMask->Enabled()) {
        const glm::vec4 pad = parts.rectMask->Padding();
        // The outer max stops large padding from turning the area inside out: with a width of 100,
        // 70 on the left and 50 on the right, the right edge is raised from 50 to 70 and the width
        // becomes 0.
        area = Rect::MinMax(rect.Min() + glm::vec2(pad.x, pad.y),
                            glm::max(rect.Min() + glm::vec2(pad.x, pad.y), rect.Max() - glm::vec2(pad.z, pad.w)));
      }
      const Rect bounds = ScreenBounds(m, area);
      // Masks are combined in screen space, where areas from differently transformed elements can
      // be intersected.
      st.clip = st.clipped ? st.clip.Intersect(bounds) : bounds;
      st.clipped = true;
    }
    for (Transform* child : t.Children()) Walk(*child, rect, st, false);
  }

 private:
  std::vector<UiDrawItem>& _out;
};

}  // namespace

Rect UiTraversal::PlaceElement(RectTransform& rect, const Rect& parentRect) {
  rect.ApplyLayout(parentRect);
  return rect.RectIn(parentRect);
}

std::optional<glm::vec2> UiTraversal::ScreenToLocal(const glm::mat4& localToScreen, glm::vec2 screenPoint) {
  // Overlay canvases look along +z: cast the screen point onto the element's plane.
  const glm::vec3 planePoint(localToScreen[3]);
  // The matrix's third column is the element's z axis, used as the plane's normal. When its z part
  // is almost zero, the ray runs along the plane and the division below would have no useful
  // result.
  const glm::vec3 normal(localToScreen[2]);
  if (std::abs(normal.z) < 1e-6F) return std::nullopt;
  const glm::vec3 origin(screenPoint, 0.0F);
  // Solves for the depth at which the ray meets the plane. For an unrotated element at (100, 50,
  // 0) with scale 2, the point (120, 60) gives t = 0 and local (10, 5).
  const float t = glm::dot(planePoint - origin, normal) / normal.z;
  const glm::vec4 local = glm::inverse(localToScreen) * glm::vec4(origin + glm::vec3(0.0F, 0.0F, t), 1.0F);
  return glm::vec2(local.x, local.y);
}

void UiTraversal::CollectLayers(Scene& scene, std::vector<Canvas*>& out) {
  out.clear();
  for (Canvas* c : scene.FindObjectsOfType<Canvas>()) {
    if (c->Enabled() && c->IsDrawnSeparately()) out.push_back(c);
  }
  // Equal sorting orders fall back to creation order, so the layer order does not depend on how
  // the scene search returns them.
  std::stable_sort(out.begin(), out.end(), [](const Canvas* a, const Canvas* b) {
    if (a->SortingOrder() != b->SortingOrder()) return a->SortingOrder() < b->SortingOrder();
    return a->CreationIndex() < b->CreationIndex();
  });
}

void UiTraversal::Collect(Scene& scene, std::vector<UiDrawItem>& out) {
  out.clear();
  std::vector<Canvas*> layers;
  CollectLayers(scene, layers);
  Walker walker(out);
  for (Canvas* canvas : layers) {
    RectTransform& rt = RectTransform::Require(canvas->GetGameObject());
    WalkState st;
    Rect parentRect{};
    if (canvas->IsRootCanvas()) {
      canvas->RefreshRootLayout();
    } else {
      // A separately sorted nested canvas: placed by its ancestors, faded and gated by their groups.
      rt.ForceUpdateLayout();
      parentRect = rt.ParentRect();
      // Starts at the parent because Walk applies the canvas's own group. A group that ignores its
      // parents still counts itself before the loop stops: 0.5, then 0.8 ignoring parents, gives
      // 0.4 whatever lies above. Masks of the ancestors are not gathered, so such a canvas starts
      // unclipped.
      for (const Transform* p = canvas->GetTransform().Parent(); p != nullptr; p = p->Parent()) {
        const auto* group = p->GetGameObject().GetComponent<CanvasGroup>();
        if (group == nullptr || !group->Enabled()) continue;
        st.alpha *= group->Alpha();
        st.blocksRaycasts = st.blocksRaycasts && group->BlocksRaycasts();
        if (group->IgnoreParentGroups()) break;
      }
    }
    // Set once per layer; nested canvases without their own sorting keep these values.
    st.scale = canvas->ScaleFactor();
    st.sortingOrder = canvas->SortingOrder();
    walker.Walk(canvas->GetTransform(), parentRect, st, true);
  }
}

}  // namespace engine::detail
