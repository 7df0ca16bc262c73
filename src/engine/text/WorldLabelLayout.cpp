#include "engine/text/WorldLabelLayout.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace engine {
namespace {

// Free space kept between two labels and between a label and the screen edge, in pixels.
constexpr float kGap = 2.0F;
// How far a label may move from its anchor to find free space, in line heights.
constexpr float kMaxShiftLines = 3.5F;

struct Box {
  glm::vec2 min;
  glm::vec2 max;
};

Box BoxAt(glm::vec2 center, glm::vec2 size) { return {center - size * 0.5F, center + size * 0.5F}; }

bool Overlaps(const Box& a, const Box& b) {
  return a.min.x < b.max.x + kGap && b.min.x < a.max.x + kGap && a.min.y < b.max.y + kGap &&
         b.min.y < a.max.y + kGap;
}

bool Free(const Box& box, const std::vector<Box>& placed) {
  return std::none_of(placed.begin(), placed.end(), [&](const Box& other) { return Overlaps(box, other); });
}

}  // namespace

std::vector<WorldLabelPlacement> LayoutWorldLabels(const std::vector<WorldLabelRequest>& requests,
                                                   glm::vec2 screenSize, float topInset) {
  std::vector<WorldLabelPlacement> out(requests.size());
  // Labels live below the kept band: the area they may use ends there.
  const glm::vec2 area(screenSize.x, std::max(0.0F, screenSize.y - std::max(0.0F, topInset)));
  const float scale = screenSize.y / WorldLabelReferenceHeight;
  for (std::size_t i = 0; i < requests.size(); ++i) {
    const WorldLabelRequest& r = requests[i];
    WorldLabelPlacement& p = out[i];
    float height = r.PixelHeight;
    if (r.MinScreenHeight > 0.0F) height = std::max(height, r.MinScreenHeight * scale);
    if (r.MaxScreenHeight > 0.0F) height = std::min(height, r.MaxScreenHeight * scale);
    p.Alpha = 1.0F;
    if (r.FadeBelowScreenHeight > 0.0F) {
      const float readable = r.FadeBelowScreenHeight * scale;
      p.Alpha = std::clamp((r.PixelHeight - 0.7F * readable) / (0.3F * readable), 0.0F, 1.0F);
    }
    const bool onScreen = r.Anchor.x >= 0.0F && r.Anchor.y >= 0.0F && r.Anchor.x <= screenSize.x &&
                          r.Anchor.y <= screenSize.y;
    p.Size = {height * r.WidthPerHeight, height};
    p.Visible = onScreen && p.Alpha > 0.01F && height > 0.0F && p.Size.x > 0.0F && p.Size.x < screenSize.x - 2.0F * kGap;
    if (!p.Visible) continue;
    // Moved in from the edges, never cut off.
    const glm::vec2 half = p.Size * 0.5F + glm::vec2(kGap);
    p.Center = glm::clamp(r.Anchor, half, glm::max(area - half, half));
  }

  std::vector<std::size_t> order(requests.size());
  std::iota(order.begin(), order.end(), std::size_t{0});
  std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
    if (requests[a].Priority != requests[b].Priority) return requests[a].Priority > requests[b].Priority;
    return requests[a].Distance < requests[b].Distance;
  });
  std::vector<Box> placed;
  placed.reserve(requests.size());
  for (const std::size_t i : order) {
    WorldLabelPlacement& p = out[i];
    if (!p.Visible) continue;
    Box box = BoxAt(p.Center, p.Size);
    if (!Free(box, placed)) {
      // Candidates: just above or just below each label in the way, nearest to the anchor first.
      const float maxShift = kMaxShiftLines * p.Size.y;
      float best = maxShift + 1.0F;
      glm::vec2 bestCenter = p.Center;
      for (const Box& other : placed) {
        for (const float y : {other.max.y + kGap + p.Size.y * 0.5F + 0.01F, other.min.y - kGap - p.Size.y * 0.5F - 0.01F}) {
          const glm::vec2 center(p.Center.x, y);
          const float shift = std::abs(y - p.Center.y);
          if (shift >= best || y - p.Size.y * 0.5F < kGap || y + p.Size.y * 0.5F > area.y - kGap) continue;
          if (Free(BoxAt(center, p.Size), placed)) {
            best = shift;
            bestCenter = center;
          }
        }
      }
      if (best > maxShift) {
        p.Visible = false;
        continue;
      }
      p.Center = bestCenter;
      box = BoxAt(p.Center, p.Size);
    }
    placed.push_back(box);
  }
  return out;
}

}  // namespace engine
