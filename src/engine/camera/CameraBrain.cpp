/*
 * Chooses the live virtual camera, blends towards it and writes the result to the brain's own
 * transform and Camera. CameraSystem calls ManualUpdate on each registered brain; OnEnable and
 * OnDisable keep that registry. The last pose shown stays in _output and is the start of the next
 * blend, so a switch in mid-blend goes on from the visible pose.
 */
#include "engine/camera/CameraBrain.h"

#include <algorithm>

#include "engine/camera/Camera.h"
#include "engine/core/World.h"

namespace engine {
namespace {

std::vector<CameraBrain*>& Registry() {
  static std::vector<CameraBrain*> brains;
  return brains;
}

CameraState Lerp(const CameraState& a, const CameraState& b, float w) {
  CameraState s;
  s.Position = glm::mix(a.Position, b.Position, w);
  s.Rotation = glm::normalize(glm::slerp(a.Rotation, b.Rotation, w));
  s.Lens.FieldOfView = glm::mix(a.Lens.FieldOfView, b.Lens.FieldOfView, w);
  s.Lens.NearClipPlane = glm::mix(a.Lens.NearClipPlane, b.Lens.NearClipPlane, w);
  s.Lens.FarClipPlane = glm::mix(a.Lens.FarClipPlane, b.Lens.FarClipPlane, w);
  return s;
}

}  // namespace

const std::vector<CameraBrain*>& CameraBrain::Brains() { return Registry(); }

void CameraBrain::OnEnable() { Registry().push_back(this); }

void CameraBrain::OnDisable() { std::erase(Registry(), this); }

void CameraBrain::ManualUpdate(float deltaTime) {
  VirtualCamera* best = nullptr;
  for (VirtualCamera* cam : VirtualCamera::ActiveCameras()) {
    if (!cam->IsActiveAndEnabled()) continue;
    if (best == nullptr || cam->Priority > best->Priority ||
        (cam->Priority == best->Priority && cam->ActivationStamp() > best->ActivationStamp())) {
      best = cam;
    }
  }
  // Every registered camera is updated, not just the live one, so best->State() is fresh below
  // even on the frame of a switch.
  for (VirtualCamera* cam : VirtualCamera::ActiveCameras()) cam->UpdateCameraState(deltaTime);

  VirtualCamera* live = _live.Get();
  if (best != live) {
    _live = best;
    if (best != nullptr && live != nullptr && _hasOutput && m_DefaultBlend.BlendTime() > 0.0F) {
      // Blend from what the camera shows now; the outgoing camera is usually deactivated, so freeze it.
      _blend = m_DefaultBlend;
      _blendFrom = _output;
      _blendElapsed = 0.0F;
      _blending = true;
    } else {
      _blending = false;
    }
  } else if (_blending) {
    _blendElapsed += deltaTime;
  }
  // With no candidate the transform and lens stay as they were. The next camera to appear is cut
  // to, since there is then no live one to blend from.
  if (best == nullptr) return;

  if (_blending) {
    const float duration = _blend.BlendTime();
    const float t = duration > 0.0F ? _blendElapsed / duration : 1.0F;
    if (t >= 1.0F) {
      _blending = false;
      _output = best->State();
    } else {
      // With 2 s of EaseInOut and 0.5 s elapsed, t is 0.25 and the weight about 0.16.
      _output = Lerp(_blendFrom, best->State(), _blend.Evaluate(t));
    }
  } else {
    _output = best->State();
  }
  _hasOutput = true;

  Transform& t = GetTransform();
  t.SetPosition(_output.Position);
  t.SetRotation(_output.Rotation);
  if (auto* camera = GetComponent<Camera>()) {
    camera->FieldOfView = _output.Lens.FieldOfView;
    camera->NearClipPlane = _output.Lens.NearClipPlane;
    camera->FarClipPlane = _output.Lens.FarClipPlane;
  }
}

void CameraSystem::OnLateUpdate() {
  const float dt = World::Current().GetTime().DeltaTime();
  // Iterates over a copy, since enabling or disabling a brain during the loop would change the
  // registry.
  const std::vector<CameraBrain*> brains = CameraBrain::Brains();
  for (CameraBrain* brain : brains) brain->ManualUpdate(dt);
}

}  // namespace engine
