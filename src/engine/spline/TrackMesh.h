#pragma once
// The mesh-generator output of a track: plain arrays ready for a vertex
// buffer and for a triangle-mesh collider.

#include <cstddef>
#include <cstdint>
#include <glm/glm.hpp>
#include <vector>

namespace engine {

/// Triangle mesh of a generated track. Arrays of equal length per vertex; three indices per triangle,
/// wound so that cross(b - a, c - a) points out of the solid (front faces under counter-clockwise culling).
struct TrackMesh {
  /// Vertex positions, in the frame the generator was asked for.
  std::vector<glm::vec3> positions;
  /// Unit vertex normals; faces do not share vertices, so edges stay hard.
  std::vector<glm::vec3> normals;
  /// Texture coordinates: u across a face, v along the track in tiles.
  std::vector<glm::vec2> uvs;
  /// Triangle corners into the vertex arrays.
  std::vector<std::uint32_t> indices;

  /// Number of vertices.
  std::size_t VertexCount() const { return positions.size(); }
  /// Number of triangles.
  std::size_t TriangleCount() const { return indices.size() / 3; }
  /// True when there is nothing to draw or collide with.
  bool Empty() const { return indices.empty(); }
};

}  // namespace engine
