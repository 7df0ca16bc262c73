#pragma once
// The generated track of a spline: a child object of a SplineComputer that
// holds the ribbon mesh (top surface, sides, bottom) and its triangle-mesh
// collider. Generate() rebuilds both from the parent spline.

#include "engine/core/Component.h"
#include "engine/spline/TrackMesh.h"
#include "engine/spline/TrackMeshGenerator.h"

namespace engine {

class SplineComputer;

class SplineMeshOutput : public Component {
 public:
  /// Shape of the generated track.
  TrackMeshSettings Settings;

  /// Rebuilds the mesh and collider from the parent spline; false when the spline is invalid.
  bool Generate();
  /// The last generated mesh, in this object's local frame.
  const TrackMesh& Mesh() const { return _mesh; }
  /// The spline this output belongs to (the nearest SplineComputer above), or nullptr.
  SplineComputer* Source() const;

 private:
  TrackMesh _mesh;
};

}  // namespace engine
