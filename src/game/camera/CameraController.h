#pragma once
// The game's layer over the virtual cameras: switches the live camera by type
// with a chosen blend, sets targets, and runs actions when a blend is over.
// The whole surface is static; calls made before the controller has started
// are held back and run, in order, when it starts.

#include <functional>
#include <vector>

#include "engine/camera/Camera.h"
#include "engine/camera/CameraBlendDefinition.h"
#include "engine/camera/CameraBrain.h"
#include "engine/camera/VirtualCamera.h"
#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Routine.h"
#include "game/camera/CameraType.h"

namespace CpiTemplate::Game::Scripts {

class CameraController : public engine::Component {
 public:
  using Action = std::function<void()>;
  using VirtualCamera = engine::VirtualCamera;
  using Transform = engine::Transform;

  /// Cameras by type; fill before the object becomes active.
  CameraTypes _cameras;
  /// Blend for ordinary switches.
  engine::CameraBlendDefinition _defaultBlendDefinition{engine::CameraBlendDefinition::Style::EaseInOut, 2.0F, {}};

  // The ten switches: by camera or by type; with cut, target, completion.
  static void ChangeCamera(VirtualCamera* camera);
  static void ChangeCamera(VirtualCamera* camera, bool cut);
  static void ChangeCamera(VirtualCamera* camera, Transform* target);
  static void ChangeCamera(VirtualCamera* camera, Transform* target, Action onBlendComplete);
  static void ChangeCamera(VirtualCamera* camera, Action onBlendComplete);
  static void ChangeCamera(CameraType type);
  static void ChangeCamera(CameraType type, bool cut);
  static void ChangeCamera(CameraType type, Transform* target);
  static void ChangeCamera(CameraType type, Transform* target, Action onBlendComplete);
  static void ChangeCamera(CameraType type, Action onBlendComplete);
  /// Replaces the follow and look-at targets of the current camera (null clears).
  static void SetTarget(Transform* followTarget, Transform* lookAtTarget);

  /// The camera made live by the last switch.
  static VirtualCamera* CurrentCamera() { return _currentCamera.Get(); }
  /// Every virtual camera found at start-up, inactive ones included.
  static const std::vector<VirtualCamera*>& VirtualCameras() { return _virtualCameras; }
  /// The scene's main camera.
  static engine::Camera* MainCamera();
  /// The brain on the main camera.
  static engine::CameraBrain* MainCameraBrain();
  /// True once a controller has started.
  static bool IsInitialized() { return _isInitialized; }

 protected:
  void Awake() override;
  void OnDestroy() override;

 private:
  static void DoAfterInitialized(Action action);
  static VirtualCamera* Lookup(CameraType type);
  void ChangeCameraInternal(VirtualCamera* camera);
  void ChangeCameraInternal(VirtualCamera* camera, bool cut);
  void ChangeCameraInternal(VirtualCamera* camera, Transform* target);
  void ChangeCameraInternal(VirtualCamera* camera, Transform* target, Action onBlendComplete);
  void ChangeCameraInternal(VirtualCamera* camera, Action onBlendComplete);
  void SetTargetInternal(Transform* followTarget, Transform* lookAtTarget);
  void StartBlendWait(Action action);
  engine::Routine DoAfterBlend(Action action);
  static void SetTargets(VirtualCamera* camera, Transform* follow, Transform* lookAt);

  engine::CameraBlendDefinition _cutBlend;
  engine::RoutineHandle _cameraBlendRoutine;

  static inline CameraTypes* _staticCameras = nullptr;
  static inline bool _isInitialized = false;
  static inline engine::Weak<VirtualCamera> _currentCamera;
  static inline std::vector<VirtualCamera*> _virtualCameras;
  static inline engine::Weak<engine::Camera> _camera;
  static inline engine::Weak<engine::CameraBrain> _cameraBrain;
  static inline engine::Event<> _initialized;
  static inline engine::Event<VirtualCamera*> _changeCameraType;
  static inline engine::Event<VirtualCamera*, bool> _changeCameraTypeBlend;
  static inline engine::Event<VirtualCamera*, Transform*> _changeCameraTypeandTarget;
  static inline engine::Event<VirtualCamera*, Transform*, Action> _changeCameraTypeTargetAction;
  static inline engine::Event<VirtualCamera*, Action> _changeCameraTypeAction;
  static inline engine::Event<Transform*, Transform*> _setTargetAction;
};

}  // namespace CpiTemplate::Game::Scripts
