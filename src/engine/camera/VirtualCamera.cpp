/*
 * Computes a virtual camera's pose on each update: the follow target gives the position, the
 * look-at target gives a rotation seen from that new position, and extensions correct the combined
 * state last. The resulting position and uncorrected rotation go back into the camera's own
 * transform, which is where the next update's damping starts. Enabling a camera registers it,
 * stamps it and makes its next update jump straight to the goal.
 */
#include "engine/camera/VirtualCamera.h"

#include <algorithm>
#include <cmath>

#include "engine/camera/CameraExtension.h"
#include "engine/math/MathUtil.h"

namespace engine {
namespace {

std::vector<VirtualCamera*>& Registry() {
  static std::vector<VirtualCamera*> cameras;
  return cameras;
}

// Incremented before use, so the first activation gets 1 and a stamp of 0 means never enabled.
std::uint64_t gActivationCounter = 0;

// Fraction of the remaining distance to cover this frame so that most of it is
// gone after dampTime seconds (1% residual), independent of the frame rate.
float DampFraction(float dampTime, float deltaTime) {
  // Zero damping wins over zero time: it returns 1 even when no time passes, while a damped value
  // holds still.
  if (dampTime <= 0.0F || deltaTime <= 0.0F) return dampTime <= 0.0F ? 1.0F : 0.0F;
  // The factor is ln(0.01). With dampTime 1, a 0.5 s step leaves 10%, and two such steps leave 1%,
  // the same as one 1 s step.
  return 1.0F - std::exp(-4.60517F * deltaTime / dampTime);
}

}  // namespace

const std::vector<VirtualCamera*>& VirtualCamera::ActiveCameras() { return Registry(); }

void VirtualCamera::OnEnable() {
  _activationStamp = ++gActivationCounter;
  _snapNext = true;
  Registry().push_back(this);
}

void VirtualCamera::OnDisable() { std::erase(Registry(), this); }

Transform* VirtualCamera::Follow() const {
  GameObject* obj = _follow.Get();
  return obj != nullptr ? &obj->GetTransform() : nullptr;
}

void VirtualCamera::SetFollow(Transform* target) {
  _follow = target != nullptr ? &target->GetGameObject() : nullptr;
}

Transform* VirtualCamera::LookAt() const {
  GameObject* obj = _lookAt.Get();
  return obj != nullptr ? &obj->GetTransform() : nullptr;
}

void VirtualCamera::SetLookAt(Transform* target) {
  _lookAt = target != nullptr ? &target->GetGameObject() : nullptr;
}

void VirtualCamera::UpdateCameraState(float deltaTime) {
  Transform& self = GetTransform();
  glm::vec3 position = self.Position();
  glm::quat rotation = self.Rotation();
  const bool snap = _snapNext;
  // Used up even when no target is set yet, so a target assigned after the first update is
  // approached with damping.
  _snapNext = false;

  Transform* follow = Follow();
  if (Body && follow != nullptr) {
    glm::quat frame(1.0F, 0.0F, 0.0F, 0.0F);
    switch (Body->m_BindingMode) {
      case Transposer::BindingMode::WorldSpace:
        break;
      case Transposer::BindingMode::LockToTargetWithWorldUp: {
        const glm::vec3 fwd = follow->Forward();
        const glm::vec3 flat(fwd.x, 0.0F, fwd.z);
        // A target facing straight up or down has no heading; the frame then stays identity and
        // the offset acts along world axes.
        if (glm::dot(flat, flat) > 1e-8F) frame = math::LookRotation(flat);
        break;
      }
      case Transposer::BindingMode::LockToTarget:
        frame = follow->Rotation();
        break;
    }
    const glm::vec3 desired = follow->Position() + frame * Body->m_FollowOffset;
    if (snap) {
      position = desired;
    } else {
      // Damp per axis in the target's frame.
      const glm::quat inv = glm::inverse(frame);
      const glm::vec3 delta = inv * (desired - position);
      const glm::vec3 step(delta.x * DampFraction(Body->m_Damping.x, deltaTime),
                           delta.y * DampFraction(Body->m_Damping.y, deltaTime),
                           delta.z * DampFraction(Body->m_Damping.z, deltaTime));
      position += frame * step;
    }
  }

  Transform* lookAt = LookAt();
  if (Aim && lookAt != nullptr) {
    const glm::vec3 target = lookAt->Position() + lookAt->Rotation() * Aim->m_TrackedObjectOffset;
    const glm::vec3 dir = target - position;
    if (glm::dot(dir, dir) > 1e-8F) {
      const glm::quat desired = math::LookRotation(dir);
      rotation = snap ? desired : glm::slerp(rotation, desired, DampFraction(Aim->m_Damping, deltaTime));
    }
  }

  _state.Position = position;
  _state.Rotation = glm::normalize(rotation);
  _state.Lens = m_Lens;
  // Collected before any runs, so an extension that adds a component cannot invalidate the loop
  // over the object's components.
  _extensions.clear();
  for (const auto& component : GetGameObject().Components()) {
    auto* extension = dynamic_cast<CameraExtension*>(component.get());
    if (extension != nullptr && !component->IsDestroyPending()) _extensions.push_back(extension);
  }
  for (CameraExtension* extension : _extensions) {
    if (extension->Enabled()) extension->PostPipeline(*this, _state, deltaTime, snap);
  }
  // The corrected position carries into the next frame's damping (a camera pushed clear eases back);
  // the rotation stays the body's own, so an extension's turn never accumulates.
  self.SetPosition(_state.Position);
  self.SetRotation(rotation);
}

}  // namespace engine
