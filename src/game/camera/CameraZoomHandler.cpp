/*
 * Turns changes of the log count into a tweened zoom value and writes it to the follow offset of
 * the recorded camera. Start, then Update, look for a current camera until one is found, and
 * Record stores its motion vector for full zoom. _camMotionData and _recordedAlive are parallel
 * lists matched by index, so entries must be added or removed in both together.
 */
#include "game/camera/CameraZoomHandler.h"

#include <algorithm>

#include "engine/camera/VirtualCamera.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/tween/TweenSystem.h"
#include "game/camera/CameraController.h"
#include "game/runner/StackController.h"

namespace CpiTemplate::Game::Scripts {

// Members initialize in declaration order, so Transposer must stay declared before InitialOffset,
// which reads it.
CameraZoomHandler::CamData::CamData(engine::VirtualCamera* cam)
    : Cam(cam),
      Transposer(cam != nullptr ? cam->GetTransposer() : nullptr),
      InitialOffset(Transposer != nullptr ? Transposer->m_FollowOffset : glm::vec3(0.0F)) {}

void CameraZoomHandler::Awake() {
  StackController::LogAdded.Subscribe(this, &CameraZoomHandler::OnLogCountChanged);
  StackController::LogRemoved.Subscribe(this, &CameraZoomHandler::OnLogCountChanged);
  _subscribed = true;
}

void CameraZoomHandler::Start() { TryRecord(); }

void CameraZoomHandler::Update() {
  if (!_recorded) TryRecord();
}

void CameraZoomHandler::TryRecord() {
  if (engine::VirtualCamera* cam = CameraController::CurrentCamera()) {
    // Set before Record, so a camera without a transposer is warned about once and not again every
    // frame.
    _recorded = true;
    Record(cam);
  }
}

void CameraZoomHandler::OnDestroy() {
  if (_subscribed) {
    StackController::LogAdded.Unsubscribe(this, &CameraZoomHandler::OnLogCountChanged);
    StackController::LogRemoved.Unsubscribe(this, &CameraZoomHandler::OnLogCountChanged);
    _subscribed = false;
  }
  _camTweener.Kill();
}

void CameraZoomHandler::Record(engine::VirtualCamera* cam) {
  CamData data(cam);
  if (data.Transposer == nullptr) {
    engine::Log::Warning("CameraZoomHandler: the current camera has no follow offset to zoom");
    return;
  }
  for (const auto& [recorded, motion] : _camMotionData) {
    if (recorded == data) return;
  }
  // Backwards along the view as it is now; later turns of the camera do not change the motion.
  const glm::vec3 motion = cam->GetTransform().Forward() * -_maxZoomOutDistance;
  _camMotionData.emplace_back(data, motion);
  _recordedAlive.emplace_back(cam);
}

void CameraZoomHandler::OnLogCountChanged(int count) {
  // 50 logs give 0.5, and 150 logs give 1.
  const float target = std::clamp(static_cast<float>(count) / FullZoomLogCount, 0.0F, 1.0F);
  // The old tween must stop first, or two would write the zoom at once. The new one starts from
  // the last applied value, so a change in mid-tween causes no jump.
  _camTweener.Kill();
  engine::Weak<CameraZoomHandler> self(this);
  _camTweener = engine::Tweens::Manager()
                    .FromTo<float>(
                        [self](float v) {
                          if (CameraZoomHandler* handler = self.Get()) handler->Apply(v);
                        },
                        _currentValue, target, ZoomDuration)
                    .SetTarget(this);
}

void CameraZoomHandler::Apply(float value) {
  _currentValue = value;
  for (std::size_t i = 0; i < _camMotionData.size(); ++i) {
    // Transposer points into the camera, so it must not be followed once the camera is gone.
    if (_recordedAlive[i].Get() == nullptr) continue;
    const auto& [data, motion] = _camMotionData[i];
    // Built from the initial offset rather than the present one, so steps do not add up.
    data.Transposer->m_FollowOffset = data.InitialOffset + motion * value;
  }
}

}  // namespace CpiTemplate::Game::Scripts
