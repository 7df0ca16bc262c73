/*
 * Rebuilds a track's mesh from the spline above it and hands positions and indices to a mesh
 * collider on the same object.
 */
#include "engine/track/SplineMeshOutput.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/physics/MeshCollider.h"
#include "engine/track/SplineComputer.h"

namespace engine {

// The search starts at the parent, so a SplineComputer on this very object is not considered.
SplineComputer* SplineMeshOutput::Source() const {
  Transform* parent = GetTransform().Parent();
  return parent != nullptr ? parent->GetGameObject().GetComponentInParent<SplineComputer>() : nullptr;
}

bool SplineMeshOutput::Generate() {
  SplineComputer* source = Source();
  // Failing here leaves the earlier mesh, collider and transform untouched.
  if (source == nullptr || !source->IsValid()) {
    Log::Error("Track mesh '" + GetGameObject().Name() + "' has no valid spline above it");
    return false;
  }
  // The mesh is generated in the spline's frame, so this object sits at the spline's origin.
  GetTransform().SetLocalPosition(glm::vec3(0.0F));
  GetTransform().SetLocalRotation(glm::quat(1.0F, 0.0F, 0.0F, 0.0F));
  GetTransform().SetLocalScale(glm::vec3(1.0F));
  TrackMeshSettings settings = Settings;
  // Overridden on a copy, so the public Settings keep their value.
  settings.space = SplineSpace::Local;
  TrackMeshGenerator generator(settings);
  _mesh = generator.Generate(source->GetSpline());
  auto* collider = GetComponent<MeshCollider>();
  // An existing collider is reused, so repeated calls do not pile up components.
  if (collider == nullptr) collider = &GetGameObject().AddComponent<MeshCollider>();
  if (auto r = collider->SetMesh(_mesh.positions, _mesh.indices); !r) {
    // The new mesh is already stored here; this false means only that the collider refused it.
    Log::Error("Track mesh '" + GetGameObject().Name() + "': " + r.ErrorMessage());
    return false;
  }
  return true;
}

}  // namespace engine
