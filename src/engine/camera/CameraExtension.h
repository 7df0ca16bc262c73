#pragma once
// A component beside a VirtualCamera that corrects the state the camera's
// body and aim computed, every time the camera updates (keeping it clear of
// obstacles, for instance). Extensions run in the order they were added.

#include "engine/core/Component.h"

namespace engine {

struct CameraState;
class VirtualCamera;

class CameraExtension : public Component {
 public:
  /// Adjusts this frame's state of camera (dt in seconds); snap is true on the camera's first update after activation.
  virtual void PostPipeline(VirtualCamera& camera, CameraState& state, float deltaTime, bool snap) = 0;
};

}  // namespace engine
