#pragma once
// Small value types shared by Spline and its users: the frame a query is
// answered in, and the records that combined queries return.

#include <cstdint>
#include <functional>
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <string_view>

namespace engine {

/// Frame of a spline query: the spline's own control-point frame, or the world through its local-to-world matrix.
enum class SplineSpace : std::uint8_t { Local = 0, World = 1 };

/// Position and unit tangent at one place on a spline, in the frame that was asked for.
struct SplineSample {
  /// Point on the curve, in the frame's units.
  glm::vec3 position{0.0F};
  /// Unit direction of increasing distance.
  glm::vec3 tangent{0.0F, 0.0F, 1.0F};
};

/// Position, unit tangent and orientation (+z along the tangent, +y the track's up) at one place on a spline.
struct SplinePose {
  /// Point on the curve, in the frame's units.
  glm::vec3 position{0.0F};
  /// Unit direction of increasing distance.
  glm::vec3 tangent{0.0F, 0.0F, 1.0F};
  /// Rotation taking +z to the tangent and +y to the track's up.
  glm::quat rotation{1.0F, 0.0F, 0.0F, 0.0F};
};

/// The point of a spline nearest to a query position.
struct SplineProjection {
  /// Arc length from the spline's start to the point, in local units, within [0, Length()].
  float distance = 0.0F;
  /// The nearest point, in the frame the query was made in.
  glm::vec3 position{0.0F};
  /// Spline parameter of the point, within [0, 1].
  float parameter = 0.0F;
  /// False when the spline is invalid or the query position is not finite; the fields then describe the start.
  bool found = false;
};

/// Receives a description of each rejected input (invalid control points, singular matrix, bad settings).
using SplineErrorHandler = std::function<void(std::string_view message)>;

}  // namespace engine
