#pragma once
// A scene object that trails another per axis — position and rotation
// separately — in a chosen update phase. The booster camera follows it.

#include <cstdint>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"

namespace CpiTemplate::Game::Scripts {

/// Axes of position to follow (flags).
enum class PositionFollowType : std::int32_t { None = 0, X = 1, Y = 2, Z = 4, XY = 3, XZ = 5, YZ = 6, XYZ = 7 };
/// Axes of rotation to follow (flags).
enum class RotationFollowType : std::int32_t { None = 0, X = 1, Y = 2, Z = 4, XY = 3, XZ = 5, YZ = 6, XYZ = 7 };
/// Phase in which to follow.
enum class UpdateMethod : std::int32_t { Normal = 0, Late = 1, Fixed = 2 };

class CameraTarget : public engine::Component {
 public:
  /// Follows source on the given axes in the given phase; the axis flags are read at creation.
  CameraTarget(engine::Transform* source = nullptr, PositionFollowType position = PositionFollowType::XYZ,
               RotationFollowType rotation = RotationFollowType::None, UpdateMethod method = UpdateMethod::Late);

  /// Jumps to source's position (all axes) and follows it from now on.
  void SetSource(engine::Transform* source);
  /// The trailed object, or nullptr.
  engine::Transform* Source() const;

 protected:
  void Awake() override;
  void Update() override;
  void LateUpdate() override;
  void FixedUpdate() override;

 private:
  void Follow(float deltaTime);

  engine::Weak<engine::GameObject> _source;
  PositionFollowType _positionFollowType;
  RotationFollowType _rotationFollowType;
  UpdateMethod _updateMethod;
  bool _followXPosition = false;
  bool _followYPosition = false;
  bool _followZPosition = false;
  bool _followXRotation = false;
  bool _followYRotation = false;
  bool _followZRotation = false;
};

}  // namespace CpiTemplate::Game::Scripts
