#pragma once
// The CPU half of a frame, free of GL: culls the registered renderers against
// the camera, groups what shares a mesh, sub-mesh and shading state into
// instanced batches (opaque ones by state, transparent ones back to front),
// and fills the instance records of meshes, blob shadows and particles.

#include <cstdint>
#include <memory>
#include <vector>

#include <glm/glm.hpp>

#include "engine/render/Material.h"
#include "engine/render/detail/RenderTypes.h"

namespace engine {
class Mesh;
class MeshRenderer;
class RenderScene;
}  // namespace engine

namespace engine::detail {

/// Instances [first, first + count) of one mesh part drawn with one shading state.
struct MeshBatch {
  std::shared_ptr<Mesh> mesh;
  int subMesh = 0;
  MaterialShader shader = MaterialShader::Lit;
  MaterialBlend blend = MaterialBlend::Opaque;
  bool doubleSided = false;
  bool flat = false;
  std::uint32_t first = 0;
  std::uint32_t count = 0;
};

/// The particles [first, first + count) of one particle system.
struct ParticleBatch {
  MaterialBlend blend = MaterialBlend::Transparent;
  glm::vec4 tint{1.0F};
  std::uint32_t first = 0;
  std::uint32_t count = 0;
};

/// What the camera sees.
struct FrameView {
  glm::mat4 view{1.0F};
  glm::mat4 viewProjection{1.0F};
  glm::vec3 cameraPosition{0.0F};
};

class FrameBuilder {
 public:
  /// Rebuilds every list for this frame, keeping the memory of the last one.
  void Build(const RenderScene& scene, const FrameView& view);

  std::vector<MeshInstance> instances;
  std::vector<MeshBatch> opaque;
  std::vector<MeshBatch> transparent;
  std::uint32_t shadowFirst = 0;
  std::uint32_t shadowCount = 0;
  std::vector<ParticleInstance> particles;
  std::vector<ParticleBatch> particleBatches;
  int culled = 0;

 private:
  // One sub-mesh to draw. The model matrix stays the transform's own cached one (nothing moves
  // while a frame is built); entries sort and batch by (mesh, state), state packing the sub-mesh
  // and the material's shading state into one number.
  struct Entry {
    const Mesh* mesh;
    std::uint32_t state;
    float depth;
    const MeshRenderer* renderer;
    const Material* material;
    const glm::mat4* model;
  };
  void AppendBatches(std::vector<Entry>& entries, std::vector<MeshBatch>& out);

  std::vector<Entry> _opaqueEntries;
  std::vector<Entry> _transparentEntries;
};

}  // namespace engine::detail
