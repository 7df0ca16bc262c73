#pragma once
// A triangle-mesh collider for static or kinematic geometry (the generated
// track meshes). The mesh is given as plain arrays in the object's local frame
// and copied; the object's scale applies. On a non-kinematic Rigidbody a mesh
// collider is left out of the simulation (logged): dynamic bodies need convex
// shapes.

#include <cstddef>
#include <cstdint>
#include <glm/glm.hpp>
#include <memory>
#include <span>
#include <vector>

#include "engine/core/Result.h"
#include "engine/physics/Collider.h"

namespace engine {

class MeshCollider : public Collider {
 public:
  /// Immutable triangle data shared with the physics world.
  struct MeshData {
    /// Vertex positions in the object's local frame.
    std::vector<glm::vec3> positions;
    /// Three indices into positions per triangle.
    std::vector<std::uint32_t> indices;
    /// Local box around the positions.
    glm::vec3 localMin{0.0F};
    glm::vec3 localMax{0.0F};
  };

  MeshCollider() = default;

  /// Copies a triangle mesh (local positions, three indices per triangle). Fails, logs and keeps the old mesh
  /// when the index count is not a multiple of 3, an index is out of range or a position is not finite.
  Result<void> SetMesh(std::span<const glm::vec3> positions, std::span<const std::uint32_t> indices);
  /// Removes the mesh; the collider becomes inert.
  void ClearMesh();

  /// Number of triangles of the current mesh.
  std::size_t TriangleCount() const { return _mesh ? _mesh->indices.size() / 3 : 0; }
  /// The current mesh, or nullptr when there is none.
  const std::shared_ptr<const MeshData>& Mesh() const { return _mesh; }

  /// World-space box around the shape.
  Bounds GetBounds() const override;

 private:
  std::shared_ptr<const MeshData> _mesh;
};

}  // namespace engine
