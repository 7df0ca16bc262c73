/*
 * Recolours the full logs of the leader's stack so that they stand out from the tracks. Each
 * LateUpdate finds the stack through the leader; a different stack refreshes the cached track
 * colours, and a changed log list causes a repaint. Track colours are therefore gathered once per
 * stack, not per frame.
 */
#include "game/scenery/StackPainter.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/math/Gradient.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "game/runner/LeaderLogBehaviour.h"
#include "game/runner/PathBehaviour.h"
#include "game/runner/StackController.h"
#include "game/scenery/ColorContrast.h"

namespace CpiTemplate::Game::Scripts {

// Spreads the indices evenly over 0…1: index 2 of 5 gives 0.5. A single log takes the gradient's
// start, which also avoids dividing by zero.
glm::vec4 StackPainter::LogColor(const engine::Gradient& gradient, int index, int count,
                                 std::span<const glm::vec4> tracks) {
  const float t = count > 1 ? static_cast<float>(index) / static_cast<float>(count - 1) : 0.0F;
  // As the colours are, and as the scene lights them.
  static constexpr float kExposures[] = {1.0F, TopLight};
  return ColorContrast::EnsureAgainst(gradient.Evaluate(t), tracks, MinContrast, kExposures);
}

std::vector<glm::vec4> StackPainter::TrackColors(engine::Scene& scene) {
  std::vector<glm::vec4> colors;
  for (PathBehaviour* path : scene.FindObjectsOfType<PathBehaviour>()) {
    // A path already marked for destruction can still be found, and its colours should not count.
    if (path->IsDestroyPending()) continue;
    for (engine::MeshRenderer* renderer : path->GetGameObject().GetComponentsInChildren<engine::MeshRenderer>(true)) {
      if (auto material = renderer->SharedMaterial()) {
        const glm::vec4 c = material->GetColor();
        if (std::find(colors.begin(), colors.end(), c) == colors.end()) colors.push_back(c);
      }
    }
  }
  return colors;
}

void StackPainter::LateUpdate() {
  const LeaderLogBehaviour* leader = StackController::Leader();
  StackController* stack = leader != nullptr ? leader->GetStackController() : nullptr;
  if (stack == nullptr) return;
  if (stack != _stack.Get()) {
    _stack = stack;
    _tracks = TrackColors(GetGameObject().GetScene());
    // Forgetting the painted logs makes the comparison below fail for any non-empty stack, so it
    // is painted against the new tracks.
    _painted.clear();
  }
  const std::vector<LogBehaviour*> active = stack->ActiveLogs();
  // Compares length and order as well as members, so a log added, lost or moved repaints the whole
  // stack.
  if (std::equal(active.begin(), active.end(), _painted.begin(), _painted.end())) return;
  const int count = static_cast<int>(active.size());
  for (int i = 0; i < count; ++i) {
    active[static_cast<std::size_t>(i)]->SetColor(LogColor(stack->StackColor, i, count, _tracks));
  }
  _painted.assign(active.begin(), active.end());
}

}  // namespace CpiTemplate::Game::Scripts
