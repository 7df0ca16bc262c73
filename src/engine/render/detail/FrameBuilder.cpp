/*
 * Turns the scene's renderers, blob shadows and particle systems into flat instance arrays plus
 * batches that index into them. Build gathers visible mesh parts as entries, sorts them, and
 * AppendBatches merges neighbouring entries of equal mesh and state into batches. Opaque meshes,
 * transparent meshes and shadows share one instance array, in that order, while particles have
 * their own. Each Build call starts by emptying the results of the previous one.
 */
#include "engine/render/detail/FrameBuilder.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/render/BlobShadow.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/RenderScene.h"

namespace engine::detail {
namespace {

using Planes = std::array<glm::vec4, 6>;

// Takes the planes from the rows of the view-projection matrix: a point is inside when -w <= x <=
// w, so row 3 plus or minus row 0 gives two planes, and likewise for y and z. glm stores columns
// first, hence m[column][row]. Normals point inwards.
Planes FrustumPlanes(const glm::mat4& m) {
  auto row = [&](int i) { return glm::vec4(m[0][i], m[1][i], m[2][i], m[3][i]); };
  Planes planes{row(3) + row(0), row(3) - row(0), row(3) + row(1), row(3) - row(1), row(3) + row(2), row(3) - row(2)};
  // Unit normals make the plane test yield a true distance that can be compared with a radius; the
  // floor avoids dividing by zero.
  for (auto& p : planes) p /= std::max(glm::length(glm::vec3(p)), 1e-12F);
  return planes;
}

// Conservative: a sphere is rejected once it lies wholly behind one plane, so one near a frustum
// corner may pass although it is out of view.
bool SphereVisible(const Planes& planes, const glm::vec3& centre, float radius) {
  for (const auto& p : planes) {
    if (glm::dot(glm::vec3(p), centre) + p.w < -radius) return false;
  }
  return true;
}

// The longest basis column is the largest axis scale, so scales of 1, 3 and 2 give 3 and a scaled
// sphere still encloses its mesh.
float MaxAxisScale(const glm::mat4& m) {
  return std::sqrt(std::max({glm::dot(glm::vec3(m[0]), glm::vec3(m[0])), glm::dot(glm::vec3(m[1]), glm::vec3(m[1])),
                             glm::dot(glm::vec3(m[2]), glm::vec3(m[2]))}));
}

// The sub-mesh above the shading state: instances of one mesh part sit together.
std::uint32_t StateOf(int subMesh, const Material& m) {
  // Bit 0 is flat, bit 1 double-sided, bits 2-3 blend, bits 4-7 shader, and the sub-mesh starts at
  // bit 8. Blend must stay below 4 and shader below 16, or fields overlap. Sub-mesh 2 with only
  // double-sided set gives 512 + 2 = 514.
  return static_cast<std::uint32_t>(subMesh) << 8U | static_cast<std::uint32_t>(m.Shader()) << 4U |
         static_cast<std::uint32_t>(m.Blend()) << 2U | (m.DoubleSided() ? 2U : 0U) | (m.FlatShading() ? 1U : 0U);
}

bool SameBatch(const auto& a, const auto& b) { return a.mesh == b.mesh && a.state == b.state; }

}  // namespace

// Merges only adjacent entries, so the caller's sort decides both the drawing order and how many
// batches result.
void FrameBuilder::AppendBatches(std::vector<Entry>& entries, std::vector<MeshBatch>& out) {
  for (std::size_t i = 0; i < entries.size();) {
    const Entry& head = entries[i];
    MeshBatch batch;
    batch.mesh = head.renderer->GetMesh();
    batch.subMesh = static_cast<int>(head.state >> 8U);
    batch.shader = head.material->Shader();
    batch.blend = head.material->Blend();
    batch.doubleSided = head.material->DoubleSided();
    batch.flat = head.material->FlatShading();
    batch.first = static_cast<std::uint32_t>(instances.size());
    std::size_t j = i;
    // The head matches itself, so each batch holds at least one instance and the outer loop
    // advances.
    while (j < entries.size() && SameBatch(entries[j], head)) {
      const Entry& e = entries[j];
      instances.push_back(MeshInstance{*e.model, e.material->GetColor(), e.material->Emission()});
      ++j;
    }
    batch.count = static_cast<std::uint32_t>(j - i);
    out.push_back(std::move(batch));
    i = j;
  }
}

void FrameBuilder::Build(const RenderScene& scene, const FrameView& view) {
  instances.clear();
  opaque.clear();
  transparent.clear();
  particles.clear();
  particleBatches.clear();
  _opaqueEntries.clear();
  _transparentEntries.clear();
  culled = 0;

  const Planes planes = FrustumPlanes(view.viewProjection);
  for (const MeshRenderer* renderer : scene.MeshRenderers()) {
    const Mesh* mesh = renderer->GetMesh().get();
    if (mesh == nullptr || mesh->VertexCount() == 0) continue;
    const glm::mat4& model = renderer->GetTransform().LocalToWorldMatrix();
    const MeshBounds& bounds = mesh->Bounds();
    const glm::vec3 centre = glm::vec3(model * glm::vec4(bounds.Center, 1.0F));
    // Extents of (3, 4, 0) under a largest scale of 2 give a radius of 10.
    if (!SphereVisible(planes, centre, glm::length(bounds.Extents) * MaxAxisScale(model))) {
      ++culled;
      continue;
    }
    const auto& materials = renderer->SharedMaterials();
    // Sub-meshes without a material slot are not drawn, and surplus materials are ignored.
    const int parts = std::min(mesh->SubMeshCount(), static_cast<int>(materials.size()));
    for (int s = 0; s < parts; ++s) {
      const Material* material = materials[static_cast<std::size_t>(s)].get();
      if (material == nullptr) continue;
      if (material->Shader() != MaterialShader::Lit && material->Shader() != MaterialShader::Unlit) continue;
      // Squared distance sorts the same as distance and saves a square root.
      const float depth = glm::dot(centre - view.cameraPosition, centre - view.cameraPosition);
      const Entry e{mesh, StateOf(s, *material), depth, renderer, material, &model};
      (material->Blend() == MaterialBlend::Opaque ? _opaqueEntries : _transparentEntries).push_back(e);
    }
  }

  // Opaque: group by state (mesh first, so one mesh's instances sit together); transparent: far to near.
  std::sort(_opaqueEntries.begin(), _opaqueEntries.end(), [](const Entry& a, const Entry& b) {
    // std::less gives a total order over unrelated pointers, which a plain < does not guarantee.
    return std::less<>{}(a.mesh, b.mesh) || (a.mesh == b.mesh && a.state < b.state);
  });
  // Stable, so parts at equal depth, such as the sub-meshes of one renderer, keep the order they
  // were added in.
  std::stable_sort(_transparentEntries.begin(), _transparentEntries.end(),
                   [](const Entry& a, const Entry& b) { return a.depth > b.depth; });
  AppendBatches(_opaqueEntries, opaque);
  AppendBatches(_transparentEntries, transparent);

  shadowFirst = static_cast<std::uint32_t>(instances.size());
  for (const BlobShadow* shadow : scene.BlobShadows()) {
    const Transform& t = shadow->GetTransform();
    const glm::vec3 scale = t.LossyScale();
    const glm::vec3 position = t.Position() + t.Forward() * shadow->SurfaceOffset;
    const float diameter = shadow->Radius * 2.0F;
    if (!SphereVisible(planes, position, shadow->Radius * std::max(std::abs(scale.x), std::abs(scale.y)))) continue;
    const glm::mat4 model = glm::scale(glm::translate(glm::mat4(1.0F), position) * glm::mat4_cast(t.Rotation()),
                                       glm::vec3(diameter * scale.x, diameter * scale.y, 1.0F));
    // The slot that holds emission for meshes carries the softness in x here.
    instances.push_back(MeshInstance{model, glm::vec4(shadow->Color, std::clamp(shadow->Opacity, 0.0F, 1.0F)),
                                     glm::vec4(std::clamp(shadow->Softness, 0.0F, 1.0F), 0.0F, 0.0F, 0.0F)});
  }
  shadowCount = static_cast<std::uint32_t>(instances.size()) - shadowFirst;

  for (const ParticleSystem* ps : scene.ParticleSystems()) {
    if (ps->ParticleCount() == 0) continue;
    const bool local = ps->Main.SimulationSpace == ParticleSimulationSpace::Local;
    const glm::mat4& toWorld = ps->GetTransform().LocalToWorldMatrix();
    const Material* material = ps->Render.Material.get();
    ParticleBatch batch;
    batch.blend = material != nullptr ? material->Blend() : MaterialBlend::Transparent;
    batch.tint = material != nullptr ? material->GetColor() : glm::vec4(1.0F);
    batch.first = static_cast<std::uint32_t>(particles.size());
    const float sprite = static_cast<float>(static_cast<int>(ps->Render.Sprite));
    for (const Particle& p : ps->Particles()) {
      const float age = p.NormalizedAge();
      glm::vec4 color = p.StartColor;
      if (ps->ColorOverLifetime.Enabled) color *= ps->ColorOverLifetime.Color.Evaluate(age);
      float size = p.StartSize;
      // Start 1 and End 0 at age 0.25 scale the size by 0.75.
      if (ps->SizeOverLifetime.Enabled) size *= glm::mix(ps->SizeOverLifetime.Start, ps->SizeOverLifetime.End, age);
      const glm::vec3 position = local ? glm::vec3(toWorld * glm::vec4(p.Position, 1.0F)) : p.Position;
      // A tumbling piece turns about its own axis faster than it spins, each from its own start.
      const float tumble = glm::radians(p.Rotation) * 2.3F + p.StartSize * 17.0F + p.StartLifetime * 5.0F;
      // Packed as position and size, colour, then rotation in radians, sprite number and tumble
      // angle.
      particles.push_back(ParticleInstance{glm::vec4(position, size), color,
                                           glm::vec4(glm::radians(p.Rotation), sprite, tumble, 0.0F)});
    }
    batch.count = static_cast<std::uint32_t>(particles.size()) - batch.first;
    particleBatches.push_back(batch);
  }
}

}  // namespace engine::detail
