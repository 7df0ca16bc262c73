#pragma once
// Sits on the main camera and drives it from the live virtual camera,
// blending with DefaultBlend when the live camera changes. Updated by
// CameraSystem after every LateUpdate.

#include <vector>

#include "engine/camera/CameraBlendDefinition.h"
#include "engine/camera/VirtualCamera.h"
#include "engine/core/Component.h"
#include "engine/core/System.h"

namespace engine {

class CameraBrain : public Component {
 public:
  /// Blend used when the live camera changes.
  CameraBlendDefinition m_DefaultBlend;  // NOLINT(readability-identifier-naming)

  /// True while a blend between two cameras runs.
  bool IsBlending() const { return _blending; }
  /// The live virtual camera or nullptr.
  VirtualCamera* ActiveVirtualCamera() const { return _live.Get(); }
  /// The state written to the camera last frame.
  const CameraState& Output() const { return _output; }
  /// Picks the live camera, advances the blend by dt seconds and moves the camera.
  void ManualUpdate(float deltaTime);

  /// Every brain of the current world.
  static const std::vector<CameraBrain*>& Brains();

 protected:
  void OnEnable() override;
  void OnDisable() override;

 private:
  Weak<VirtualCamera> _live;
  CameraState _output;
  CameraState _blendFrom;
  CameraBlendDefinition _blend;
  float _blendElapsed = 0.0F;
  bool _blending = false;
  bool _hasOutput = false;
};

/// Updates every CameraBrain after LateUpdate with the scaled frame time.
class CameraSystem : public System {
 public:
  void OnLateUpdate() override;
  /// Before the world labels (90) and the UI (100), which read the settled camera.
  int Order() const override { return 80; }
};

}  // namespace engine
