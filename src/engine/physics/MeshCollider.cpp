/*
 * Validates and copies a triangle mesh, then derives world bounds from its local box. SetMesh
 * works on a fresh MeshData and swaps it in only after every check has passed, so a failure at any
 * point leaves the current mesh as it was. Published data is const, so other holders of the
 * pointer keep a consistent mesh after a replacement or ClearMesh.
 */
#include "engine/physics/MeshCollider.h"

#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"

namespace engine {

Result<void> MeshCollider::SetMesh(std::span<const glm::vec3> positions, std::span<const std::uint32_t> indices) {
  const std::string& name = GetGameObject().Name();
  auto fail = [&](std::string message) -> Result<void> {
    Log::Format(LogChannel::Error, "MeshCollider on '{0}': {1}; the mesh is not changed", name, message);
    return Error{std::move(message)};
  };
  // Zero indices pass, so an empty mesh is accepted.
  if (indices.size() % 3 != 0)
    return fail(fmt::format("{0} indices is not a whole number of triangles", indices.size()));
  if (positions.size() > static_cast<std::size_t>(0x7FFFFFFF) ||
      indices.size() > static_cast<std::size_t>(0x7FFFFFFF)) {
    return fail("the mesh is too large");
  }
  // With no vertices, any index at all fails here.
  for (std::size_t i = 0; i < indices.size(); ++i) {
    if (indices[i] >= positions.size()) {
      return fail(fmt::format("index {0} at {1} is out of range ({2} vertices)", indices[i], i, positions.size()));
    }
  }
  auto data = std::make_shared<MeshData>();
  data->positions.assign(positions.begin(), positions.end());
  data->indices.assign(indices.begin(), indices.end());
  if (!data->positions.empty()) {
    // The box starts at a real vertex, not at the origin. Otherwise vertices with x from 5 to 7
    // would give a box from 0 to 7.
    data->localMin = data->localMax = data->positions.front();
  }
  for (std::size_t i = 0; i < data->positions.size(); ++i) {
    const glm::vec3& p = data->positions[i];
    if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z)) {
      return fail(fmt::format("vertex {0} is not finite", i));
    }
    data->localMin = glm::min(data->localMin, p);
    data->localMax = glm::max(data->localMax, p);
  }
  _mesh = std::move(data);
  NotifyShapeChanged();
  return {};
}

void MeshCollider::ClearMesh() {
  _mesh.reset();
  NotifyShapeChanged();
}

Bounds MeshCollider::GetBounds() const {
  const Transform& t = GetGameObject().GetTransform();
  // With no vertices there is no box to transform, so the result is a zero-size box at the
  // object's position.
  if (!_mesh || _mesh->positions.empty()) return Bounds{t.Position(), glm::vec3(0.0F)};
  const glm::vec3 localCenter = 0.5F * (_mesh->localMin + _mesh->localMax);
  const glm::vec3 localHalf = 0.5F * (_mesh->localMax - _mesh->localMin);
  // The rotated local box encloses the mesh but may be looser than a box fitted to the rotated
  // vertices.
  return OrientedBoxBounds(t.TransformPoint(localCenter), t.Rotation(), localHalf * WorldScale());
}

}  // namespace engine
