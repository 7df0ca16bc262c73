/*
 * Turns a spline into a triangle mesh by sweeping a flat or box-shaped cross-section along it. The
 * constructor replaces unusable settings with defaults, so generation can divide by them without
 * checking. Generation places rings of vertices at even arc-length steps, joins neighbouring rings
 * with quads, then closes the ends of an open solid track. Index arithmetic assumes that rings
 * start at vertex 0 and are all the same size, so caps must be appended last.
 */
#include "engine/spline/TrackMeshGenerator.h"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>

namespace engine {
namespace {

constexpr std::uint32_t kFacesPerSection = 4;
// Each face stores both its edge corners in every ring, so adjoining faces can hold different
// normals at the same position.
constexpr std::uint32_t kVerticesPerFace = 2;

// The comparison already rejects NaN; the finite check is needed for infinity.
bool Positive(float v) { return std::isfinite(v) && v > 0.0F; }

// Winds both triangles so their normal is cross(forward, b - a). With forward +z and b - a along
// +x, that gives +y, the top face.
void AppendQuad(std::vector<std::uint32_t>& indices, std::uint32_t a0, std::uint32_t b0, std::uint32_t a1,
                std::uint32_t b1) {
  indices.insert(indices.end(), {a0, a1, b0, b0, a1, b1});
}

}  // namespace

TrackMeshGenerator::TrackMeshGenerator(TrackMeshSettings settings, const SplineErrorHandler& errorHandler)
    : _settings(settings) {
  const TrackMeshSettings defaults;
  std::string problems;
  // The message is formatted before the assignment so that it reports the rejected value.
  const auto replace = [&](float& value, float fallback, bool ok, const char* name) {
    if (ok) return;
    problems += fmt::format("{}{} {} is out of range, using {}", problems.empty() ? "" : "; ", name, value, fallback);
    value = fallback;
  };
  replace(_settings.width, defaults.width, Positive(_settings.width), "width");
  // Zero is allowed here, unlike the other settings: it selects a single top surface without
  // sides, underside or caps.
  replace(_settings.thickness, defaults.thickness, std::isfinite(_settings.thickness) && _settings.thickness >= 0.0F,
          "thickness");
  replace(_settings.step, defaults.step, Positive(_settings.step), "step");
  replace(_settings.uvTileLength, defaults.uvTileLength, Positive(_settings.uvTileLength), "uvTileLength");
  if (!problems.empty()) {
    _error = "track mesh settings: " + problems;
    if (errorHandler) errorHandler(_error);
  }
}

TrackMesh TrackMeshGenerator::Generate(const Spline& spline) const {
  TrackMesh mesh;
  Generate(spline, mesh);
  return mesh;
}

// Clearing keeps the vectors' capacity, so reusing one mesh can avoid reallocation. An invalid
// spline leaves it empty.
void TrackMeshGenerator::Generate(const Spline& spline, TrackMesh& out) const {
  out.positions.clear();
  out.normals.clear();
  out.uvs.clear();
  out.indices.clear();
  if (!spline.IsValid()) return;

  const float length = spline.Length();
  const auto steps = static_cast<std::size_t>(std::ceil(length / _settings.step));
  // Length 10 with step 3 gives 4 sections of 2.5. At the upper limit, sections grow longer than
  // the step instead.
  const std::size_t sections = std::clamp<std::size_t>(steps, 1, MaxSections);
  const bool solid = _settings.thickness > 0.0F;
  const std::uint32_t faces = solid ? kFacesPerSection : 1;
  const std::uint32_t ringSize = faces * kVerticesPerFace;
  const bool caps = solid && _settings.capEnds && !spline.Closed();

  const std::size_t ringCount = sections + 1;
  // A solid, capped track of 4 sections needs 5 * 8 + 8 = 48 vertices and 4 * 4 * 6 + 12 = 108
  // indices.
  const std::size_t vertexCount = ringCount * ringSize + (caps ? 8 : 0);
  out.positions.reserve(vertexCount);
  out.normals.reserve(vertexCount);
  out.uvs.reserve(vertexCount);
  out.indices.reserve(sections * faces * 6 + (caps ? 12 : 0));

  const float halfWidth = 0.5F * _settings.width;
  // Corners of the first and last sections, kept for the caps: top-left, top-right, bottom-right, bottom-left.
  std::array<glm::vec3, 4> startCorners{};
  std::array<glm::vec3, 4> endCorners{};
  glm::vec3 startForward(0.0F);
  glm::vec3 endForward(0.0F);

  for (std::size_t i = 0; i < ringCount; ++i) {
    // Evenly spaced so that the last section sits exactly on the end.
    const float distance = length * static_cast<float>(i) / static_cast<float>(sections);
    // Distance stays in local units, while width and thickness are applied in the requested space,
    // so a scaled transform does not scale the cross-section.
    const SplinePose pose = spline.PoseByDistance(distance, _settings.space);
    const glm::vec3 right = pose.rotation * glm::vec3(1.0F, 0.0F, 0.0F);
    const glm::vec3 up = pose.rotation * glm::vec3(0.0F, 1.0F, 0.0F);
    const glm::vec3 forward = pose.rotation * glm::vec3(0.0F, 0.0F, 1.0F);
    const glm::vec3 topLeft = pose.position - right * halfWidth;
    const glm::vec3 topRight = pose.position + right * halfWidth;
    const glm::vec3 bottomLeft = topLeft - up * _settings.thickness;
    const glm::vec3 bottomRight = topRight - up * _settings.thickness;
    const float v = distance / _settings.uvTileLength;

    // The order of a and b matters: it sets the winding as well as the direction of u.
    const auto addFace = [&](const glm::vec3& a, const glm::vec3& b, const glm::vec3& normal) {
      out.positions.insert(out.positions.end(), {a, b});
      out.normals.insert(out.normals.end(), {normal, normal});
      out.uvs.insert(out.uvs.end(), {glm::vec2(0.0F, v), glm::vec2(1.0F, v)});
    };
    addFace(topLeft, topRight, up);
    if (solid) {
      addFace(topRight, bottomRight, right);
      addFace(bottomRight, bottomLeft, -up);
      addFace(bottomLeft, topLeft, -right);
    }
    if (i == 0) {
      startCorners = {topLeft, topRight, bottomRight, bottomLeft};
      startForward = forward;
    }
    if (i + 1 == ringCount) {
      endCorners = {topLeft, topRight, bottomRight, bottomLeft};
      endForward = forward;
    }
  }

  for (std::size_t i = 0; i < sections; ++i) {
    const auto ring = static_cast<std::uint32_t>(i) * ringSize;
    for (std::uint32_t f = 0; f < faces; ++f) {
      // With 8 vertices per ring, section 2, face 1 starts at 2 * 8 + 1 * 2 = 18 and joins 18, 19
      // to 26, 27.
      const std::uint32_t a0 = ring + f * kVerticesPerFace;
      AppendQuad(out.indices, a0, a0 + 1, a0 + ringSize, a0 + ringSize + 1);
    }
  }

  if (caps) {
    const auto addCap = [&](const std::array<glm::vec3, 4>& corners, const glm::vec3& normal, bool facingBack) {
      // Must be read before the corners are appended, as it is the index of the cap's first
      // vertex.
      const auto base = static_cast<std::uint32_t>(out.positions.size());
      out.positions.insert(out.positions.end(), corners.begin(), corners.end());
      out.normals.insert(out.normals.end(), 4, normal);
      out.uvs.insert(out.uvs.end(),
                     {glm::vec2(0.0F, 1.0F), glm::vec2(1.0F, 1.0F), glm::vec2(1.0F, 0.0F), glm::vec2(0.0F, 0.0F)});
      // Seen from behind the start, top-left, top-right, bottom-right runs the other way round.
      if (facingBack) {
        out.indices.insert(out.indices.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
      } else {
        out.indices.insert(out.indices.end(), {base, base + 2, base + 1, base, base + 3, base + 2});
      }
    };
    addCap(startCorners, -startForward, true);
    addCap(endCorners, endForward, false);
  }
}

}  // namespace engine
