/*
 * Finds a canvas tree's root by walking up the parents, and lays a root out to fill the screen.
 * RefreshRootLayout stores the scale and size; ScaleFactor and ReferenceSize read them back
 * through Root, so a new factor shows only after the next refresh.
 */
#include "engine/ui/Canvas.h"

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/RectTransform.h"

namespace engine {
namespace {
unsigned long long gNextCanvasIndex = 0;
}  // namespace

Canvas::Canvas() : _creationIndex(++gNextCanvasIndex) {}

void Canvas::Awake() {
  RectTransform::Require(GetGameObject());
  RefreshRootLayout();
}

bool Canvas::IsRootCanvas() const {
  for (const Transform* p = GetTransform().Parent(); p != nullptr; p = p->Parent()) {
    const Canvas* c = p->GetGameObject().GetComponent<Canvas>();
    if (c != nullptr && c->Enabled()) return false;
  }
  return true;
}

const Canvas& Canvas::Root() const {
  // Climbs past the first match, so the last enabled canvas found is the topmost; disabled ones
  // are skipped.
  const Canvas* root = this;
  for (const Transform* p = GetTransform().Parent(); p != nullptr; p = p->Parent()) {
    const Canvas* c = p->GetGameObject().GetComponent<Canvas>();
    if (c != nullptr && c->Enabled()) root = c;
  }
  return *root;
}

Canvas& Canvas::RootCanvas() { return const_cast<Canvas&>(Root()); }

float Canvas::ScaleFactor() const { return Root()._scaleFactor; }

void Canvas::SetScaleFactor(float factor) {
  // Zero and negatives are ignored because the layout divides by the scale.
  if (factor > 0.0F) _manualScaleFactor = factor;
}

glm::vec2 Canvas::ReferenceSize() const {
  const Canvas& root = Root();
  const RectTransform* rt = root.GetGameObject().GetComponent<RectTransform>();
  return rt != nullptr ? rt->SizeDelta() : glm::vec2(0.0F);
}

float Canvas::ComputeScaleFactor(glm::vec2 screenSize) const {
  if (const auto* scaler = GetGameObject().GetComponent<CanvasScaler>(); scaler != nullptr && scaler->Enabled()) {
    return scaler->ComputeScaleFactor(screenSize);
  }
  return _manualScaleFactor;
}

void Canvas::RefreshRootLayout() {
  RectTransform& rt = RectTransform::Require(GetGameObject());
  if (!IsRootCanvas()) {
    // A former root that gained a parent canvas stops being marked as driven; its rect values stay
    // as they were.
    rt._drivenByCanvas = false;
    return;
  }
  World* world = World::TryCurrent();
  if (world == nullptr) return;
  const Application& app = world->GetApplication();
  const glm::vec2 screen(static_cast<float>(app.ScreenWidth()), static_cast<float>(app.ScreenHeight()));
  const float scale = ComputeScaleFactor(screen);
  _scaleFactor = scale;

  rt._drivenByCanvas = true;
  rt._anchorMin = glm::vec2(0.0F);
  rt._anchorMax = glm::vec2(0.0F);
  rt._pivot = glm::vec2(0.5F);
  // A 1920x1080 screen at scale 2 gives 960x540 units, which the local scale below maps back to
  // 1920x1080 pixels.
  rt._sizeDelta = screen / scale;

  // World space of an overlay canvas is screen pixels: the canvas centre sits at the screen centre.
  Transform& t = GetTransform();
  const glm::vec3 centre(screen * 0.5F, 0.0F);
  // Each setter runs only on a difference, so a refresh that finds the right values leaves the
  // Transform untouched.
  if (t.Position() != centre) t.SetPosition(centre);
  const glm::quat identity(1.0F, 0.0F, 0.0F, 0.0F);
  if (t.Rotation() != identity) t.SetRotation(identity);
  const glm::vec3 scale3(scale, scale, 1.0F);
  if (t.LocalScale() != scale3) t.SetLocalScale(scale3);
}

}  // namespace engine
