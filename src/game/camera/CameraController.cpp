/*
 * Turns static camera requests into events that a controller in the scene handles. Each switch or
 * target request passes through DoAfterInitialized, which runs it at once or holds it until Awake,
 * and then raises the event matching its arguments. The handlers switch cameras by activating one
 * camera object and deactivating the rest, while the main camera's brain supplies the blend. A
 * completion action waits in a routine, of which each controller keeps one. The lookup table,
 * camera list and current camera are static, so OnDestroy resets the table and list only when they
 * belong to the controller being destroyed.
 */
#include "game/camera/CameraController.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"

namespace CpiTemplate::Game::Scripts {

// --- deferral and lookup ---------------------------------------------------

void CameraController::DoAfterInitialized(Action action) {
  // Once a controller is ready the action runs before this call returns, so callers see its effect
  // immediately.
  if (_isInitialized) {
    action();
    return;
  }
  // One-shot: the handler detaches itself before running the operation.
  auto token = std::make_shared<engine::EventToken>();
  *token = _initialized.Subscribe([token, action = std::move(action)]() {
    // The token is shared because the handler is built before Subscribe returns the token; a plain
    // copy would still be empty. Without detaching, a later controller's Awake would repeat the
    // operation.
    _initialized.Unsubscribe(*token);
    action();
  });
}

// Returns null when no controller has supplied a table or the type is not in it. The callers then
// drop the request without raising an event.
CameraController::VirtualCamera* CameraController::Lookup(CameraType type) {
  if (_staticCameras == nullptr || !_staticCameras->ContainsKey(type)) return nullptr;
  return _staticCameras->At(type);
}

// --- static surface --------------------------------------------------------

void CameraController::ChangeCamera(VirtualCamera* camera) {
  // Held weakly, since the call may wait a long time for a controller. A null camera, unlike an
  // unknown type, still raises the event, and the handler then deactivates all listed cameras.
  engine::Weak<VirtualCamera> cam(camera);
  DoAfterInitialized([cam] { _changeCameraType.Raise(cam.Get()); });
}

void CameraController::ChangeCamera(VirtualCamera* camera, bool cut) {
  engine::Weak<VirtualCamera> cam(camera);
  DoAfterInitialized([cam, cut] { _changeCameraTypeBlend.Raise(cam.Get(), cut); });
}

void CameraController::ChangeCamera(VirtualCamera* camera, Transform* target) {
  engine::Weak<VirtualCamera> cam(camera);
  // The target is captured as a plain pointer, so it must still exist when a deferred call runs.
  DoAfterInitialized([cam, target] { _changeCameraTypeandTarget.Raise(cam.Get(), target); });
}

void CameraController::ChangeCamera(VirtualCamera* camera, Transform* target, Action onBlendComplete) {
  engine::Weak<VirtualCamera> cam(camera);
  DoAfterInitialized([cam, target, onBlendComplete] {
    _changeCameraTypeTargetAction.Raise(cam.Get(), target, onBlendComplete);
  });
}

void CameraController::ChangeCamera(VirtualCamera* camera, Action onBlendComplete) {
  engine::Weak<VirtualCamera> cam(camera);
  DoAfterInitialized([cam, onBlendComplete] { _changeCameraTypeAction.Raise(cam.Get(), onBlendComplete); });
}

// The type is looked up when the deferred call runs: the table exists only once the controller started.
void CameraController::ChangeCamera(CameraType type) {
  DoAfterInitialized([type] {
    if (auto* cam = Lookup(type)) _changeCameraType.Raise(cam);
  });
}

void CameraController::ChangeCamera(CameraType type, bool cut) {
  DoAfterInitialized([type, cut] {
    if (auto* cam = Lookup(type)) _changeCameraTypeBlend.Raise(cam, cut);
  });
}

void CameraController::ChangeCamera(CameraType type, Transform* target) {
  DoAfterInitialized([type, target] {
    if (auto* cam = Lookup(type)) _changeCameraTypeandTarget.Raise(cam, target);
  });
}

void CameraController::ChangeCamera(CameraType type, Transform* target, Action onBlendComplete) {
  DoAfterInitialized([type, target, onBlendComplete] {
    // An unknown type drops the whole request, so onBlendComplete is not called either.
    if (auto* cam = Lookup(type)) _changeCameraTypeTargetAction.Raise(cam, target, onBlendComplete);
  });
}

void CameraController::ChangeCamera(CameraType type, Action onBlendComplete) {
  DoAfterInitialized([type, onBlendComplete] {
    if (auto* cam = Lookup(type)) _changeCameraTypeAction.Raise(cam, onBlendComplete);
  });
}

void CameraController::SetTarget(Transform* followTarget, Transform* lookAtTarget) {
  DoAfterInitialized([followTarget, lookAtTarget] { _setTargetAction.Raise(followTarget, lookAtTarget); });
}

engine::Camera* CameraController::MainCamera() {
  // The cached camera is looked up again once it is no longer live, for example after a scene
  // change.
  if (_camera.GetLive() == nullptr) _camera = engine::Camera::Main();
  return _camera.Get();
}

engine::CameraBrain* CameraController::MainCameraBrain() {
  // With no main camera the cached brain becomes null, so callers must check the result.
  if (_cameraBrain.GetLive() == nullptr) {
    engine::Camera* cam = MainCamera();
    _cameraBrain = cam != nullptr ? cam->GetComponent<engine::CameraBrain>() : nullptr;
  }
  return _cameraBrain.Get();
}

// --- lifecycle ---------------------------------------------------------------

void CameraController::Awake() {
  _cutBlend = {engine::CameraBlendDefinition::Style::Cut, 0.0F, {}};
  // This list is taken once. A camera created later is not in it, and switching to that camera is
  // handled like switching to an unknown one.
  _virtualCameras = GetScene().FindObjectsOfType<VirtualCamera>(true);
  _staticCameras = &_cameras;
  // The handlers must be in place before _initialized is raised below, because the held-back calls
  // raise these events at once and would otherwise reach nobody.
  _changeCameraType.Subscribe(this, &CameraController::ChangeCameraInternal);
  _changeCameraTypeBlend.Subscribe(this, &CameraController::ChangeCameraInternal);
  _changeCameraTypeandTarget.Subscribe(this, &CameraController::ChangeCameraInternal);
  _changeCameraTypeTargetAction.Subscribe(this, &CameraController::ChangeCameraInternal);
  _changeCameraTypeAction.Subscribe(this, &CameraController::ChangeCameraInternal);
  _setTargetAction.Subscribe(this, &CameraController::SetTargetInternal);
  // Set before the event, so that an action which requests another switch while it runs is
  // executed directly instead of subscribing to the event being raised.
  _isInitialized = true;
  _initialized.Raise();
}

void CameraController::OnDestroy() {
  _changeCameraType.UnsubscribeAll(this);
  _changeCameraTypeBlend.UnsubscribeAll(this);
  _changeCameraTypeandTarget.UnsubscribeAll(this);
  _changeCameraTypeTargetAction.UnsubscribeAll(this);
  _changeCameraTypeAction.UnsubscribeAll(this);
  _setTargetAction.UnsubscribeAll(this);
  // Ends a pending blend wait, so its completion action does not run after the controller is gone.
  engine::World::Current().GetRoutines().Stop(_cameraBlendRoutine);
  // Nothing is left to forward to: later calls wait for the next controller instead of
  // reaching the freed camera table.
  if (_staticCameras == &_cameras) {
    // Reached only if the shared table is still this controller's; when another controller has
    // already taken over, its state must survive.
    _staticCameras = nullptr;
    _virtualCameras.clear();
    _isInitialized = false;
  }
}

// --- internal operations ---------------------------------------------------

void CameraController::ChangeCameraInternal(VirtualCamera* camera) { ChangeCameraInternal(camera, false); }

void CameraController::ChangeCameraInternal(VirtualCamera* camera, bool cut) {
  // The blend is set before any camera is toggled, and on every switch, so a cut does not carry
  // over to the next ordinary switch.
  if (engine::CameraBrain* brain = MainCameraBrain()) {
    brain->m_DefaultBlend = cut ? _cutBlend : _defaultBlendDefinition;
  }
  bool found = false;
  for (VirtualCamera* cam : _virtualCameras) found |= cam == camera;
  // A null or unlisted camera deactivates all listed ones but leaves _currentCamera as it was, so
  // CurrentCamera still reports the previous switch.
  if (!found) {
    for (VirtualCamera* cam : _virtualCameras) cam->GetGameObject().SetActive(false);
    return;
  }
  for (VirtualCamera* cam : _virtualCameras) {
    if (cam == camera) {
      cam->GetGameObject().SetActive(true);
      _currentCamera = cam;
    } else {
      cam->GetGameObject().SetActive(false);
    }
  }
}

void CameraController::ChangeCameraInternal(VirtualCamera* camera, Transform* target) {
  ChangeCameraInternal(camera, false);
  // One target serves as both follow and look-at; null clears both. This also applies to a camera
  // that is not in the list.
  SetTargets(camera, target, target);
}

void CameraController::ChangeCameraInternal(VirtualCamera* camera, Transform* target, Action onBlendComplete) {
  ChangeCameraInternal(camera, false);
  SetTargets(camera, target, target);
  StartBlendWait(std::move(onBlendComplete));
}

void CameraController::ChangeCameraInternal(VirtualCamera* camera, Action onBlendComplete) {
  ChangeCameraInternal(camera, false);
  StartBlendWait(std::move(onBlendComplete));
}

void CameraController::SetTargetInternal(Transform* followTarget, Transform* lookAtTarget) {
  // Acts on the camera of the last successful switch; if there is none, SetTargets logs an error
  // and changes nothing.
  SetTargets(CurrentCamera(), followTarget, lookAtTarget);
}

void CameraController::SetTargets(VirtualCamera* camera, Transform* follow, Transform* lookAt) {
  if (camera == nullptr) {
    engine::Log::Error("Camera not found : CameraController.SetTarget");
    return;
  }
  camera->SetFollow(follow);
  camera->SetLookAt(lookAt);
}

// A new wait replaces the old one, whose action is dropped: of two switches with completions
// during one blend, only the second action runs. A switch without a completion leaves a pending
// wait running, so that action then waits for the newer blend as well.
void CameraController::StartBlendWait(Action action) {
  auto& routines = engine::World::Current().GetRoutines();
  routines.Stop(_cameraBlendRoutine);
  _cameraBlendRoutine = routines.Start(DoAfterBlend(std::move(action)), this);
}

engine::Routine CameraController::DoAfterBlend(Action action) {
  // Gives the brain time to notice the switch. Checked at once, IsBlending could still be false
  // and the action would run before the blend began.
  co_yield engine::WaitForFixedUpdate{};
  engine::WaitUntil blendOver{[] {
    // Looked up on each check, so a brain that disappears counts as finished and the wait cannot
    // hang on it.
    engine::CameraBrain* brain = MainCameraBrain();
    return brain == nullptr || !brain->IsBlending();
  }};
  co_yield std::move(blendOver);
  // An empty action is allowed; the wait then simply ends.
  if (action) action();
}

}  // namespace CpiTemplate::Game::Scripts
