#pragma once
// Builds the solid ribbon of a track along a spline: a top surface of the
// given width whose centre line is the curve, two sides and a bottom hanging
// `thickness` below it, and caps at both ends of an open spline. Cross-sections
// follow the spline's orientation (RotationByDistance) every `step` of arc
// length, evenly spaced so the last one lands on the end. The output is plain
// arrays (TrackMesh) for the renderer and for a triangle-mesh collider.
//
// Vertex layout per cross-section, four faces of two vertices each, going
// round the section: top (left, right), right side (top, bottom), bottom
// (right, left), left side (bottom, top). A section of a ribbon without
// thickness has the top face only.

#include <cstddef>
#include <string>

#include "engine/spline/Spline.h"
#include "engine/spline/SplineTypes.h"
#include "engine/spline/TrackMesh.h"

namespace engine {

/// Shape of a generated track; validated when a generator is created.
struct TrackMeshSettings {
  /// Width of the top surface across the track, in mesh units (> 0).
  float width = 10.0F;
  /// Depth of the solid below the top surface, in mesh units (>= 0; 0 gives a flat ribbon without sides).
  float thickness = 1.0F;
  /// Arc length between cross-sections, in the spline's local units (> 0).
  float step = 1.0F;
  /// Track length covered by one repeat of the texture along v, in mesh units (> 0).
  float uvTileLength = 10.0F;
  /// Closes the solid at both ends of an open spline.
  bool capEnds = true;
  /// Frame of the output: the spline's local frame (for a mesh object under the spline) or the world.
  SplineSpace space = SplineSpace::Local;
};

class TrackMeshGenerator {
 public:
  /// Upper bound on cross-sections per mesh; a smaller step is widened to respect it.
  static constexpr std::size_t MaxSections = std::size_t{1} << 20U;

  /// A generator with the given settings; out-of-range values fall back to the defaults and are reported.
  explicit TrackMeshGenerator(TrackMeshSettings settings = {}, const SplineErrorHandler& errorHandler = {});

  /// The settings in use, after validation.
  const TrackMeshSettings& Settings() const { return _settings; }
  /// Which settings were replaced by defaults; empty when all were accepted.
  const std::string& Error() const { return _error; }

  /// The mesh of spline; empty when the spline is invalid.
  TrackMesh Generate(const Spline& spline) const;
  /// Same, reusing the arrays of out to avoid reallocating when a track is edited.
  void Generate(const Spline& spline, TrackMesh& out) const;

 private:
  TrackMeshSettings _settings;
  std::string _error;
};

}  // namespace engine
