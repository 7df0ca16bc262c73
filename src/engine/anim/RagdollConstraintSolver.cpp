#include "engine/anim/RagdollConstraintSolver.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "engine/anim/RiderRig.h"
#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/math/MathUtil.h"
#include "engine/physics/Collider.h"
#include "engine/physics/LayerMask.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"

namespace engine {
namespace {

using B = HumanBodyBones;

// Inverse-mass factor of a body the ground holds up.
constexpr float kSupportedMassShare = 0.1F;
// Share of the missing turn an aimed body spins through per step.
constexpr float kTurnShare = 0.1F;
// Corrections below these are not written back: a position change in world
// units, a speed change in units per second, a turn in radians (2 degrees).
constexpr float kSmallestMove = 1e-3F;
constexpr float kSmallestSpeedChange = 0.02F;
constexpr float kSmallestTurn = 0.035F;

// An orthonormal frame whose first axis is primary and whose second is
// secondary made perpendicular to it; identity for degenerate input.
glm::mat3 Frame(const glm::vec3& primary, const glm::vec3& secondary) {
  const glm::vec3 p = math::SafeNormalize(primary);
  glm::vec3 s = math::SafeNormalize(secondary - p * glm::dot(secondary, p));
  if (p == glm::vec3(0.0F) || s == glm::vec3(0.0F)) return glm::mat3(1.0F);
  return glm::mat3(p, s, glm::cross(p, s));
}

}  // namespace

RagdollConstraintSolver::RagdollConstraintSolver(RiderRig& rig) : _rig(&rig), _particles(kHumanBoneSlots) {
  const auto link = [this](B parent, B child) { _links.push_back(Link{parent, child, 0.0F}); };
  // Bones to their parent bodies.
  link(B::Hips, B::Chest);
  link(B::Chest, B::Head);
  link(B::Chest, B::LeftUpperArm);
  link(B::LeftUpperArm, B::LeftLowerArm);
  link(B::Chest, B::RightUpperArm);
  link(B::RightUpperArm, B::RightLowerArm);
  link(B::Hips, B::LeftUpperLeg);
  link(B::LeftUpperLeg, B::LeftLowerLeg);
  link(B::Hips, B::RightUpperLeg);
  link(B::RightUpperLeg, B::RightLowerLeg);
  // Braces: pelvis and shoulder girdle, torso diagonals, head to shoulders.
  link(B::LeftUpperLeg, B::RightUpperLeg);
  link(B::LeftUpperArm, B::RightUpperArm);
  link(B::Hips, B::LeftUpperArm);
  link(B::Hips, B::RightUpperArm);
  link(B::Chest, B::LeftUpperLeg);
  link(B::Chest, B::RightUpperLeg);
  link(B::LeftUpperArm, B::Head);
  link(B::RightUpperArm, B::Head);

  _aims.push_back(Aim{B::Hips, B::Chest, B::LeftUpperLeg, B::RightUpperLeg});
  _aims.push_back(Aim{B::Chest, B::Head, B::LeftUpperArm, B::RightUpperArm});
  _aims.push_back(Aim{B::LeftUpperLeg, B::LeftLowerLeg});
  _aims.push_back(Aim{B::RightUpperLeg, B::RightLowerLeg});
  _aims.push_back(Aim{B::LeftUpperArm, B::LeftLowerArm});
  _aims.push_back(Aim{B::RightUpperArm, B::RightLowerArm});

  const float deg = math::Deg2Rad;
  const glm::vec3 hipAxis(0.0F, -std::cos(50.0F * deg), std::sin(50.0F * deg));
  const float hipLimit = std::cos(75.0F * deg);
  const float shoulderLimit = std::cos(105.0F * deg);
  const float outward = std::sin(60.0F * deg);
  const float down = -std::cos(60.0F * deg);
  _cones.push_back(Cone{B::LeftUpperLeg, B::LeftLowerLeg, 0, hipAxis, hipLimit});
  _cones.push_back(Cone{B::RightUpperLeg, B::RightLowerLeg, 0, hipAxis, hipLimit});
  _cones.push_back(Cone{B::LeftUpperArm, B::LeftLowerArm, 1, {-outward, down, 0.0F}, shoulderLimit});
  _cones.push_back(Cone{B::RightUpperArm, B::RightLowerArm, 1, {outward, down, 0.0F}, shoulderLimit});
}

bool RagdollConstraintSolver::AnyDynamic() const {
  const RiderRig* rig = _rig.Get();
  if (rig == nullptr) return false;
  for (std::size_t i = 0; i < kHumanBoneSlots; ++i) {
    const Rigidbody* body = rig->BoneBody(static_cast<B>(i));
    if (body != nullptr && !body->IsKinematic() && body->IsActiveAndEnabled()) return true;
  }
  return false;
}

bool RagdollConstraintSolver::Gather() {
  RiderRig* rig = _rig.Get();
  bool anyDynamic = false;
  for (std::size_t i = 0; i < _particles.size(); ++i) {
    Particle& p = _particles[i];
    p.body = rig != nullptr ? rig->BoneBody(static_cast<B>(i)) : nullptr;
    if (p.body == nullptr) continue;
    p.position = p.body->Position();
    p.gatheredPosition = p.position;
    p.rotation = p.body->Rotation();
    const bool dynamic = !p.body->IsKinematic() && p.body->IsActiveAndEnabled();
    p.velocity = dynamic ? p.body->Velocity() : glm::vec3(0.0F);
    p.gatheredVelocity = p.velocity;
    p.inverseMass = dynamic ? 1.0F / p.body->Mass() : 0.0F;
    anyDynamic = anyDynamic || dynamic;
  }
  return anyDynamic;
}

void RagdollConstraintSolver::OnEnable() {
  _routine = World::Current().GetRoutines().Start(AfterPhysicsSteps(), this);
}

void RagdollConstraintSolver::OnDisable() { World::Current().GetRoutines().Stop(_routine); }

Routine RagdollConstraintSolver::AfterPhysicsSteps() {
  while (true) {
    co_yield WaitForFixedUpdate{};
    SolveStep();
  }
}

void RagdollConstraintSolver::FixedUpdate() {
  // While the rider rides, nothing gathered here is read before the next gather: only a release needs the bodies.
  if (!_released && !AnyDynamic()) return;
  UpdateRelease(Gather());
  for (Particle& p : _particles) {
    p.velocityBeforeStep = p.velocity;
    p.positionBeforeStep = p.position;
    p.rotationBeforeStep = p.rotation;
  }
}

void RagdollConstraintSolver::UpdateRelease(bool released) {
  if (released == _released) return;
  _released = released;
  SetCollidersEnabled(released);
  if (released) Capture();
}

void RagdollConstraintSolver::SolveStep() {
  if (!_released && !AnyDynamic()) return;
  const bool released = Gather();
  // Released after this step's FixedUpdate (by a later component or a trigger): the pose is one step old, which
  // is still the best rest pose there is.
  if (released && !_released) {
    UpdateRelease(true);
    return;
  }
  if (!released || !_released) return;
  FindSupportedBodies();
  SweepFastBodies();
  SolvePositions();
  SolveVelocities();
  Orient(World::Current().GetTime().FixedDeltaTime());
  WriteBack();
}

void RagdollConstraintSolver::FindSupportedBodies() {
  const PhysicsWorld* physics = PhysicsWorld::Find();
  const glm::vec3 gravity = physics != nullptr ? physics->Gravity() : glm::vec3(0.0F);
  const float dt = World::Current().GetTime().FixedDeltaTime();
  const glm::vec3 up = -math::SafeNormalize(gravity);
  const float threshold = 0.5F * glm::length(gravity) * dt;
  for (Particle& p : _particles) {
    p.supported = false;
    if (p.body == nullptr || p.inverseMass <= 0.0F || up == glm::vec3(0.0F)) continue;
    // Something below pushed back more than half of this step's gravity: the
    // body rests, or lands, on the ground.
    const glm::vec3 unexplained = p.velocity - (p.velocityBeforeStep + gravity * dt);
    p.supported = glm::dot(unexplained, up) > threshold;
    if (p.supported) p.inverseMass *= kSupportedMassShare;
  }
  _up = up;
}

void RagdollConstraintSolver::SweepFastBodies() {
  RiderRig* rig = _rig.Get();
  const PhysicsWorld* physics = PhysicsWorld::Find();
  if (rig == nullptr || physics == nullptr) return;
  const float scale = rig->GetTransform().LossyScale().x;
  for (std::size_t i = 0; i < _particles.size(); ++i) {
    Particle& p = _particles[i];
    const BoneShape* shape = rig->Shape(static_cast<B>(i));
    if (p.body == nullptr || p.inverseMass <= 0.0F || shape == nullptr) continue;
    const float radius = shape->radius * scale;
    const glm::vec3 from = p.positionBeforeStep + p.rotationBeforeStep * (shape->center * scale);
    const glm::vec3 to = p.position + p.rotation * (shape->center * scale);
    const glm::vec3 move = to - from;
    const float travel = glm::length(move);
    if (radius <= 0.0F || travel <= 0.2F * radius) continue;
    const int layer = p.body->GetGameObject().Layer();
    LayerMask mask;
    for (int other = 0; other < layer::Count; ++other) {
      if (!physics->GetIgnoreLayerCollision(layer, other)) mask = mask | LayerMask::FromLayer(other);
    }
    const auto hit = physics->SphereCast(from, radius, move / travel, travel, mask);
    if (!hit) continue;
    // Back to where the sweep first touched, with no speed left into the surface.
    p.position += from + move * (hit->distance / travel) - to;
    const float into = glm::dot(p.velocity, hit->normal);
    if (into < 0.0F) p.velocity -= hit->normal * into;
    if (!p.supported) {
      p.supported = true;
      p.inverseMass *= kSupportedMassShare;
    }
  }
}

void RagdollConstraintSolver::Capture() {
  for (Link& l : _links) {
    const Particle& a = At(l.parent);
    const Particle& b = At(l.child);
    l.restLength = (a.body != nullptr && b.body != nullptr) ? glm::length(b.position - a.position) : 0.0F;
  }
  for (Aim& aim : _aims) {
    const Particle& self = At(aim.bone);
    if (self.body == nullptr) continue;
    const glm::quat toLocal = glm::inverse(self.rotation);
    aim.localPrimary = toLocal * (At(aim.primary).position - self.position);
    if (aim.secondaryFrom != B::LastBone) {
      aim.localSecondary = toLocal * (At(aim.secondaryTo).position - At(aim.secondaryFrom).position);
    }
  }
}

void RagdollConstraintSolver::SetCollidersEnabled(bool enabled) {
  RiderRig* rig = _rig.Get();
  if (rig == nullptr) return;
  for (std::size_t i = 0; i < kHumanBoneSlots; ++i) {
    if (Collider* c = rig->BoneCollider(static_cast<B>(i))) c->SetEnabled(enabled);
  }
}

void RagdollConstraintSolver::SolvePositions() {
  for (int pass = 0; pass < _iterations; ++pass) {
    for (const Link& l : _links) {
      Particle& a = At(l.parent);
      Particle& b = At(l.child);
      const float w = a.inverseMass + b.inverseMass;
      if (a.body == nullptr || b.body == nullptr || w <= 0.0F || l.restLength <= 0.0F) continue;
      const glm::vec3 d = b.position - a.position;
      const float length = glm::length(d);
      if (length < 1e-6F) continue;
      const glm::vec3 correction = d * ((length - l.restLength) / (length * w));
      a.position += correction * a.inverseMass;
      b.position -= correction * b.inverseMass;
    }
    ApplyCones();
  }
}

glm::quat RagdollConstraintSolver::AimRotation(const Aim& aim) {
  const Particle& self = At(aim.bone);
  const glm::vec3 primary = At(aim.primary).position - self.position;
  const glm::vec3 secondary = At(aim.secondaryTo).position - At(aim.secondaryFrom).position;
  return glm::normalize(
      glm::quat_cast(Frame(primary, secondary) * glm::transpose(Frame(aim.localPrimary, aim.localSecondary))));
}

void RagdollConstraintSolver::ApplyCones() {
  for (const Cone& cone : _cones) {
    const Aim& frameAim = _aims[static_cast<std::size_t>(cone.frameAim)];
    Particle& joint = At(cone.joint);
    Particle& end = At(cone.end);
    if (At(frameAim.bone).body == nullptr || joint.body == nullptr || end.body == nullptr ||
        end.inverseMass <= 0.0F) {
      continue;
    }
    const glm::vec3 offset = end.position - joint.position;
    const float length = glm::length(offset);
    if (length < 1e-6F) continue;
    const glm::vec3 axis = AimRotation(frameAim) * cone.localAxis;
    const glm::vec3 direction = offset / length;
    if (glm::dot(direction, axis) >= cone.cosMaxAngle) continue;
    // Back onto the cone's rim, in the plane of the axis and the limb.
    const glm::vec3 side = math::SafeNormalize(direction - axis * glm::dot(direction, axis));
    if (side == glm::vec3(0.0F)) continue;
    const float sinMax = std::sqrt(std::max(0.0F, 1.0F - cone.cosMaxAngle * cone.cosMaxAngle));
    end.position = joint.position + (axis * cone.cosMaxAngle + side * sinMax) * length;
  }
}

void RagdollConstraintSolver::SolveVelocities() {
  for (int pass = 0; pass < _iterations; ++pass) {
    for (const Link& l : _links) {
      Particle& a = At(l.parent);
      Particle& b = At(l.child);
      const float w = a.inverseMass + b.inverseMass;
      if (a.body == nullptr || b.body == nullptr || w <= 0.0F || l.restLength <= 0.0F) continue;
      const glm::vec3 n = math::SafeNormalize(b.position - a.position);
      const float impulse = glm::dot(b.velocity - a.velocity, n) / w;
      a.velocity += n * (impulse * a.inverseMass);
      b.velocity -= n * (impulse * b.inverseMass);
    }
  }
  // A body the ground holds neither sinks nor takes off: what is left of its
  // vertical speed is mostly the floor pushing it out, which would otherwise
  // spread through the rods and bounce the whole rider.
  for (Particle& p : _particles) {
    if (!p.supported) continue;
    p.velocity -= _up * glm::dot(p.velocity, _up);
  }
}

void RagdollConstraintSolver::Orient(float stepSeconds) {
  for (const Aim& aim : _aims) {
    Particle& self = At(aim.bone);
    const Particle& target = At(aim.primary);
    self.spin.reset();
    if (self.body == nullptr || target.body == nullptr || self.inverseMass <= 0.0F) continue;
    glm::quat wanted = self.rotation;
    if (aim.secondaryFrom == B::LastBone) {
      // Thighs and upper arms: the smallest turn that lays the captured direction onto the rod.
      const glm::vec3 current = self.rotation * aim.localPrimary;
      wanted = glm::normalize(math::FromToRotation(current, target.position - self.position) * self.rotation);
    } else {
      wanted = AimRotation(aim);
    }
    // Shapes sit off the body's origin (its joint), so setting the rotation
    // would swing them into the floor. A spin lets the physics step turn the
    // body with its contacts; part of the way per step, so it does not fight
    // a body that lies still.
    glm::quat delta = glm::normalize(wanted * glm::inverse(self.rotation));
    if (delta.w < 0.0F) delta = -delta;
    const float angle = 2.0F * std::acos(std::min(1.0F, delta.w));
    if (angle < kSmallestTurn) continue;
    const glm::vec3 axis = math::SafeNormalize(glm::vec3(delta.x, delta.y, delta.z));
    self.spin = axis * (kTurnShare * angle / stepSeconds);
  }
}

void RagdollConstraintSolver::WriteBack() {
  RiderRig* rig = _rig.Get();
  if (rig == nullptr) return;
  // Parents first (skeleton order). Corrections too small to see are not
  // written, so bodies at rest are left alone and the physics world can put
  // them to sleep; but a bone must be put back whenever a parent above it
  // moved, since moving a Transform carries its children along.
  std::array<bool, kHumanBoneSlots> moved{};
  for (const RiderBoneDefinition& d : rig->Skeleton().Bones()) {
    const bool parentMoved = d.parent != B::LastBone && moved[BoneIndex(d.parent)];
    Particle& p = At(d.bone);
    bool write = parentMoved;
    if (p.body != nullptr && p.inverseMass > 0.0F) {
      write = write || glm::length(p.position - p.gatheredPosition) > kSmallestMove;
      if (glm::length(p.velocity - p.gatheredVelocity) > kSmallestSpeedChange) p.body->SetVelocity(p.velocity);
      if (p.spin) p.body->SetAngularVelocity(*p.spin);
    }
    if (write && p.body != nullptr) p.body->GetTransform().SetPosition(p.position);
    moved[BoneIndex(d.bone)] = write;
  }
}

}  // namespace engine
