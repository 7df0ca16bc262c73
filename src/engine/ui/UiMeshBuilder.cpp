/*
 * Appends vertices and triangle indices in drawing order and groups them into draw commands. Each
 * shape adds its vertices, then its indices, and finally calls AddIndices, which extends the last
 * command or starts a new one.
 */
#include "engine/ui/UiMeshBuilder.h"

namespace engine {

// Only the last command is compared, because merging with an earlier one would change what is
// drawn on top: textures A, B, A give three commands. A quad added after 12 indices makes the
// total 18, so its new command starts at 18 - 6 = 12.
void UiMeshBuilder::AddIndices(std::uint32_t count) {
  auto& commands = _data->Commands;
  const bool sameState =
      !commands.empty() && commands.back().Texture.get() == _texture.get() && commands.back().ClipRect == _clipRect;
  if (!sameState) {
    UiDrawCommand command;
    command.Texture = _texture;
    // Called after the shape's indices were appended: the command starts at the shape's first index.
    command.FirstIndex = static_cast<std::uint32_t>(_data->Indices.size()) - count;
    command.ClipRect = _clipRect;
    commands.push_back(std::move(command));
  }
  commands.back().IndexCount += count;
}

void UiMeshBuilder::AddQuad(glm::vec2 min, glm::vec2 max, glm::vec2 uvBottomLeft, glm::vec2 uvTopRight,
                            glm::vec4 color) {
  auto& v = _data->Vertices;
  const auto base = static_cast<std::uint32_t>(v.size());
  v.push_back({ToScreen(min), uvBottomLeft, color});
  v.push_back({ToScreen({min.x, max.y}), {uvBottomLeft.x, uvTopRight.y}, color});
  v.push_back({ToScreen(max), uvTopRight, color});
  v.push_back({ToScreen({max.x, min.y}), {uvTopRight.x, uvBottomLeft.y}, color});
  auto& i = _data->Indices;
  // Corners run bottom-left, top-left, top-right, bottom-right; the two triangles share the
  // diagonal from the first to the third.
  i.insert(i.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
  AddIndices(6);
}

void UiMeshBuilder::AddPolygon(std::span<const UiVertex> localOutline) {
  // Below three points there is no triangle, and n - 2 further down would wrap around for a single
  // point. Five points give 3 * (5 - 2) = 9 indices.
  if (localOutline.size() < 3) return;
  auto& v = _data->Vertices;
  const auto base = static_cast<std::uint32_t>(v.size());
  for (const UiVertex& p : localOutline) v.push_back({ToScreen(p.Position), p.Uv, p.Color});
  auto& i = _data->Indices;
  const auto n = static_cast<std::uint32_t>(localOutline.size());
  for (std::uint32_t k = 1; k + 1 < n; ++k) i.insert(i.end(), {base, base + k, base + k + 1});
  AddIndices(3 * (n - 2));
}

}  // namespace engine
