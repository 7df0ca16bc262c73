#pragma once
// GPU copies of meshes: one vertex array object per mesh with an interleaved
// vertex buffer and one index buffer holding every sub-mesh. Entries are
// re-uploaded when the mesh's Version changes and freed once the mesh is gone
// (the cache only holds weak references).

#include <epoxy/gl.h>

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

namespace engine {
class Mesh;
}

namespace engine::detail {

struct GlMesh {
  GLuint vao = 0;
  GLuint vertexBuffer = 0;
  GLuint indexBuffer = 0;
  /// (first index, index count) per sub-mesh.
  std::vector<std::pair<std::uint32_t, std::uint32_t>> subMeshes;
  std::uint64_t version = 0;
  std::weak_ptr<const Mesh> source;
};

class GlMeshCache {
 public:
  /// instanceBuffer is bound to attributes 4–9 of every vertex array (divisor 1).
  explicit GlMeshCache(GLuint instanceBuffer) : _instanceBuffer(instanceBuffer) {}
  ~GlMeshCache();
  GlMeshCache(const GlMeshCache&) = delete;
  GlMeshCache& operator=(const GlMeshCache&) = delete;

  /// The GPU mesh for mesh, uploading it when new or changed; null for an empty mesh.
  GlMesh* Get(const std::shared_ptr<Mesh>& mesh);
  /// Frees the entries of meshes that no longer exist.
  void Collect();
  /// Number of meshes held.
  std::size_t Size() const { return _entries.size(); }

 private:
  void Upload(GlMesh& gpu, const Mesh& mesh);
  static void Free(GlMesh& gpu);

  GLuint _instanceBuffer;
  std::unordered_map<const Mesh*, GlMesh> _entries;
};

/// Points the instance attributes 4–9 of the bound vertex array at byteOffset of the bound instance buffer.
void PointMeshInstanceAttributes(std::size_t byteOffset);

}  // namespace engine::detail
