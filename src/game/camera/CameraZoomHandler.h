#pragma once
// Pulls the follow camera back along its view as the stack grows and forward
// again as it shrinks. On its first frame it records the camera controller's
// current camera and that camera's follow offset; from then on every change of
// the stack's log count tweens the zoom (0 at no logs, 1 at 100 or more) and
// moves the recorded offset by up to _maxZoomOutDistance against the view.
// Later camera switches do not re-record. A handler created before any camera
// is live (the game scene is built before the first level switches to the
// follow camera) records on the first frame that has one. Main thread only.

#include <utility>
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/tween/Tween.h"

namespace engine {
class VirtualCamera;
struct Transposer;
}  // namespace engine

namespace CpiTemplate::Game::Scripts {

class CameraZoomHandler : public engine::Component {
 public:
  /// A recorded camera: its body and the follow offset it had when recorded.
  struct CamData {
    /// The recorded virtual camera.
    engine::VirtualCamera* Cam = nullptr;
    /// The camera's body holding the follow offset (lives inside the camera).
    engine::Transposer* Transposer = nullptr;
    /// The follow offset at recording time, in world units.
    glm::vec3 InitialOffset{0.0F};

    /// Records nothing.
    CamData() = default;
    /// Records cam's body and its current follow offset.
    explicit CamData(engine::VirtualCamera* cam);
    /// Equal when every field is.
    bool operator==(const CamData& other) const = default;
  };

  /// Stack size that gives full zoom, in logs.
  static constexpr float FullZoomLogCount = 100.0F;
  /// Duration of one zoom tween, in seconds.
  static constexpr float ZoomDuration = 0.5F;

  /// How far the camera backs off at full zoom, in world units (template value).
  float _maxZoomOutDistance = 10.0F;

  /// The current zoom, 0…1.
  float CurrentValue() const { return _currentValue; }
  /// The cameras recorded so far, each with its offset change at full zoom.
  const std::vector<std::pair<CamData, glm::vec3>>& CamMotionData() const { return _camMotionData; }

 protected:
  void Awake() override;
  void Start() override;
  void Update() override;
  void OnDestroy() override;

 private:
  void TryRecord();
  void Record(engine::VirtualCamera* cam);
  void OnLogCountChanged(int count);
  void Apply(float value);

  std::vector<std::pair<CamData, glm::vec3>> _camMotionData;
  std::vector<engine::Weak<engine::VirtualCamera>> _recordedAlive;
  engine::Tween _camTweener;
  float _currentValue = 0.0F;
  bool _recorded = false;
  bool _subscribed = false;
};

}  // namespace CpiTemplate::Game::Scripts
