#pragma once
// Appends UI triangles to a frame's draw data. A graphic adds its geometry in
// its own local coordinates (reference units from its pivot); the builder
// maps them to screen pixels and starts a new draw command whenever the
// texture or the clip rectangle changes, so consecutive graphics that share
// both are drawn in one command.

#include <cstdint>
#include <glm/mat4x4.hpp>
#include <glm/vec2.hpp>
#include <glm/vec4.hpp>
#include <memory>
#include <span>

#include "engine/render/UiDrawData.h"

namespace engine {

class UiMeshBuilder {
 public:
  /// Builds into data (not cleared here); data must outlive the builder.
  explicit UiMeshBuilder(UiDrawData& data) : _data(&data) {}

  /// Sets the map from the current element's local space to screen pixels.
  void SetTransform(const glm::mat4& localToScreen) { _transform = localToScreen; }
  /// Sets the texture of what follows; null draws plain white.
  void SetTexture(std::shared_ptr<const UiTexture> texture) { _texture = std::move(texture); }
  /// The current texture.
  const UiTexture* Texture() const { return _texture.get(); }
  /// Sets the clip rectangle of what follows (screen pixels x, y, width, height; width < 0: none).
  void SetClipRect(glm::vec4 clipRect) { _clipRect = clipRect; }

  /// Adds an axis-aligned quad from min to max (local units) with the texture area uvBottomLeft…uvTopRight.
  void AddQuad(glm::vec2 min, glm::vec2 max, glm::vec2 uvBottomLeft, glm::vec2 uvTopRight, glm::vec4 color);
  /// Adds a convex polygon given by its outline in local units (a fan from the first vertex).
  void AddPolygon(std::span<const UiVertex> localOutline);

  /// Number of vertices in the draw data so far.
  std::size_t VertexCount() const { return _data->Vertices.size(); }

 private:
  glm::vec2 ToScreen(glm::vec2 local) const {
    return {_transform[0][0] * local.x + _transform[1][0] * local.y + _transform[3][0],
            _transform[0][1] * local.x + _transform[1][1] * local.y + _transform[3][1]};
  }
  void AddIndices(std::uint32_t count);

  UiDrawData* _data;
  glm::mat4 _transform{1.0F};
  std::shared_ptr<const UiTexture> _texture;
  glm::vec4 _clipRect{0.0F, 0.0F, -1.0F, -1.0F};
};

}  // namespace engine
