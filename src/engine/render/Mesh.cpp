/*
 * Holds mesh arrays in memory and raises a version number whenever a setter, Clear or
 * RecalculateNormals replaces them, so a reader can compare versions to spot stale copies. New
 * positions also refresh the bounds, while normals are rebuilt only on request, from the positions
 * and triangles present at that moment. The setters accept arrays of any length, in any order;
 * Validate checks that they fit together.
 */
#include "engine/render/Mesh.h"

#include <algorithm>

#include "engine/core/Log.h"

namespace engine {

Mesh::Mesh(std::string name) : _name(std::move(name)), _subMeshes(1) {}

std::shared_ptr<Mesh> Mesh::Create(std::vector<glm::vec3> positions, std::vector<glm::vec3> normals,
                                   std::vector<glm::vec2> uvs, std::vector<std::uint32_t> indices,
                                   std::string name) {
  auto mesh = std::make_shared<Mesh>(std::move(name));
  mesh->SetVertices(std::move(positions));
  mesh->SetNormals(std::move(normals));
  mesh->SetUvs(std::move(uvs));
  mesh->SetTriangles(std::move(indices));
  return mesh;
}

void Mesh::SetVertices(std::vector<glm::vec3> positions) {
  _positions = std::move(positions);
  RecalculateBounds();
  Touch();
}

void Mesh::SetNormals(std::vector<glm::vec3> normals) {
  _normals = std::move(normals);
  Touch();
}

void Mesh::SetUvs(std::vector<glm::vec2> uvs) {
  _uvs = std::move(uvs);
  Touch();
}

void Mesh::SetColors(std::vector<glm::vec4> colors) {
  _colors = std::move(colors);
  Touch();
}

// Shrinking discards the index lists past the new end, and a count of 0 or less becomes 1.
void Mesh::SetSubMeshCount(int count) {
  _subMeshes.resize(static_cast<std::size_t>(std::max(count, 1)));
  Touch();
}

const std::vector<std::uint32_t>& Mesh::GetTriangles(int subMesh) const {
  // Static because the function returns a reference, which must outlive the call.
  static const std::vector<std::uint32_t> kEmpty;
  if (subMesh < 0 || subMesh >= SubMeshCount()) return kEmpty;
  return _subMeshes[static_cast<std::size_t>(subMesh)];
}

void Mesh::SetTriangles(std::vector<std::uint32_t> indices, int subMesh) {
  if (subMesh < 0) {
    Log::Error(fmt::format("Mesh '{0}': sub-mesh index {1} is negative", _name, subMesh));
    return;
  }
  // Writing sub-mesh 3 of a mesh that has one grows the list to four and leaves 1 and 2 empty.
  if (subMesh >= SubMeshCount()) _subMeshes.resize(static_cast<std::size_t>(subMesh) + 1);
  _subMeshes[static_cast<std::size_t>(subMesh)] = std::move(indices);
  Touch();
}

std::size_t Mesh::IndexCount() const {
  std::size_t n = 0;
  for (const auto& s : _subMeshes) n += s.size();
  return n;
}

void Mesh::RecalculateNormals() {
  std::vector<glm::vec3> normals(_positions.size(), glm::vec3(0.0F));
  for (const auto& indices : _subMeshes) {
    // An incomplete triple at the end is ignored: 7 indices give two triangles.
    for (std::size_t i = 0; i + 2 < indices.size(); i += 3) {
      const std::uint32_t a = indices[i];
      const std::uint32_t b = indices[i + 1];
      const std::uint32_t c = indices[i + 2];
      // Skipped here because these indices address both _positions and normals below.
      if (a >= _positions.size() || b >= _positions.size() || c >= _positions.size()) continue;
      // The unnormalised cross product weights each face by its area.
      const glm::vec3 n = glm::cross(_positions[b] - _positions[a], _positions[c] - _positions[a]);
      normals[a] += n;
      normals[b] += n;
      normals[c] += n;
    }
  }
  for (auto& n : normals) {
    const float len = glm::length(n);
    // A vertex without triangles, or whose faces cancel out, has a sum near zero; dividing by that
    // length would give NaN or noise, so it points up.
    n = len > 1e-12F ? n / len : glm::vec3(0.0F, 1.0F, 0.0F);
  }
  _normals = std::move(normals);
  Touch();
}

void Mesh::RecalculateBounds() {
  // front() needs at least one element, so an empty mesh gets a zero box at the origin.
  if (_positions.empty()) {
    _bounds = {};
    return;
  }
  glm::vec3 lo = _positions.front();
  glm::vec3 hi = lo;
  for (const auto& p : _positions) {
    lo = glm::min(lo, p);
    hi = glm::max(hi, p);
  }
  // Corners (-1, 0, 0) and (3, 2, 0) give centre (1, 1, 0) and extents (2, 1, 0).
  _bounds.Center = (lo + hi) * 0.5F;
  _bounds.Extents = (hi - lo) * 0.5F;
}

bool Mesh::Validate() const {
  const std::size_t n = _positions.size();
  auto fail = [&](std::string_view what) {
    Log::Error(fmt::format("Mesh '{0}': {1}", _name, what));
    return false;
  };
  // An empty optional array is valid; a filled one needs one entry per vertex.
  if (!_normals.empty() && _normals.size() != n) return fail("normal count differs from vertex count");
  if (!_uvs.empty() && _uvs.size() != n) return fail("uv count differs from vertex count");
  if (!_colors.empty() && _colors.size() != n) return fail("colour count differs from vertex count");
  for (const auto& indices : _subMeshes) {
    if (indices.size() % 3 != 0) return fail("index count is not a multiple of 3");
    for (const std::uint32_t i : indices) {
      if (i >= n) return fail("an index is out of range");
    }
  }
  return true;
}

void Mesh::Clear() {
  _positions.clear();
  _normals.clear();
  _uvs.clear();
  _colors.clear();
  // One empty list stays, which keeps the sub-mesh count at 1 or more.
  _subMeshes.assign(1, {});
  _bounds = {};
  Touch();
}

}  // namespace engine
