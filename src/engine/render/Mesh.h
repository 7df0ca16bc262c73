#pragma once
// Triangle mesh data on the CPU: vertex arrays (positions, optional normals,
// texture coordinates and colours) and one index list per sub-mesh. The
// renderer uploads a mesh the first time it draws it and again whenever its
// Version changes, so a mesh may be edited at any time on the main thread.
//
// Winding: a triangle (a, b, c) faces the side that cross(b − a, c − a)
// points to; only that side is drawn unless the material is double-sided.
// Meshes are shared by std::shared_ptr between renderers (the log chain uses
// one box for every log), which also lets renderers batch them.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <glm/glm.hpp>

namespace engine {

/// Axis-aligned box in mesh space.
struct MeshBounds {
  /// Centre, in mesh units.
  glm::vec3 Center{0.0F};
  /// Half the size along each axis, in mesh units.
  glm::vec3 Extents{0.0F};
};

class Mesh {
 public:
  /// An empty mesh with one (empty) sub-mesh.
  explicit Mesh(std::string name = "Mesh");

  /// A mesh from plain arrays, as the track mesh generator writes them; normals and uvs may be empty.
  static std::shared_ptr<Mesh> Create(std::vector<glm::vec3> positions, std::vector<glm::vec3> normals,
                                      std::vector<glm::vec2> uvs, std::vector<std::uint32_t> indices,
                                      std::string name = "Mesh");

  /// The mesh's name (for logs).
  const std::string& Name() const { return _name; }
  /// Renames the mesh.
  void SetName(std::string name) { _name = std::move(name); }

  /// Vertex positions in mesh units.
  const std::vector<glm::vec3>& Vertices() const { return _positions; }
  /// Replaces the positions and recomputes the bounds.
  void SetVertices(std::vector<glm::vec3> positions);
  /// Unit normals, one per vertex, or empty (lit materials then shade every vertex as facing up).
  const std::vector<glm::vec3>& Normals() const { return _normals; }
  /// Replaces the normals.
  void SetNormals(std::vector<glm::vec3> normals);
  /// Texture coordinates, one per vertex, or empty.
  const std::vector<glm::vec2>& Uvs() const { return _uvs; }
  /// Replaces the texture coordinates.
  void SetUvs(std::vector<glm::vec2> uvs);
  /// Straight RGBA 0…1 vertex colours multiplied into the material colour, or empty (white).
  const std::vector<glm::vec4>& Colors() const { return _colors; }
  /// Replaces the vertex colours.
  void SetColors(std::vector<glm::vec4> colors);

  /// Number of sub-meshes (each drawn with the renderer's material of the same index); at least 1.
  int SubMeshCount() const { return static_cast<int>(_subMeshes.size()); }
  /// Sets the number of sub-meshes (at least 1); new ones are empty.
  void SetSubMeshCount(int count);
  /// Indices of a sub-mesh, three per triangle; empty for an index out of range.
  const std::vector<std::uint32_t>& GetTriangles(int subMesh = 0) const;
  /// Replaces the indices of a sub-mesh (grows the sub-mesh count when needed).
  void SetTriangles(std::vector<std::uint32_t> indices, int subMesh = 0);
  /// Total number of indices over all sub-meshes.
  std::size_t IndexCount() const;
  /// Number of vertices.
  std::size_t VertexCount() const { return _positions.size(); }

  /// Smooth normals from the triangles (area-weighted per vertex).
  void RecalculateNormals();
  /// Recomputes the bounds from the positions.
  void RecalculateBounds();
  /// Bounds of the positions, in mesh units.
  const MeshBounds& Bounds() const { return _bounds; }

  /// True when every optional array matches the vertex count and every index is in range; logs the first problem.
  bool Validate() const;
  /// Removes every vertex and index (one empty sub-mesh remains).
  void Clear();

  /// Increases on every change; the renderer re-uploads when it differs from what it holds.
  std::uint64_t Version() const { return _version; }

 private:
  void Touch() { ++_version; }

  std::string _name;
  std::vector<glm::vec3> _positions;
  std::vector<glm::vec3> _normals;
  std::vector<glm::vec2> _uvs;
  std::vector<glm::vec4> _colors;
  std::vector<std::vector<std::uint32_t>> _subMeshes;
  MeshBounds _bounds;
  std::uint64_t _version = 1;
};

}  // namespace engine
