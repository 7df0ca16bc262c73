#pragma once
// Holds a released rider ragdoll together.
//
// The physics world offers bodies and colliders but no joints, so the bones'
// bodies fall independently and this component joins them, position-based,
// right after every physics step (a routine waiting for each fixed step), on
// the poses and velocities the step wrote back:
//   1. Rods: every bone body is tied to its parent body by a rigid rod of the
//      length the two had when the ragdoll was released; braces across the
//      pelvis, the shoulders and from shoulders to hips and head keep the torso
//      and head in one piece. Each pass moves the two ends of every stretched
//      or squeezed rod back to its length, in proportion to their inverse
//      masses (a kinematic body counts as infinitely heavy: it pins the rod).
//      Swing limits then keep each knee and elbow inside a cone about its hip or
//      shoulder, measured in the pelvis' or chest's frame (hips: 75 degrees
//      about a direction 50 degrees forward of straight down; shoulders: 105
//      degrees about a direction 60 degrees out from straight down), so limbs
//      do not swing through the torso: the bones do not collide with each other.
//   2. Rod velocities: the part of the two ends' relative velocity along each
//      rod is removed the same way, so the rods neither stretch nor bounce.
//   3. Ground: a body whose step gained more upward speed than gravity can
//      explain is held by the ground. It counts ten times heavier in 1 and 2,
//      so the rods do not press it into the floor, and its vertical speed is
//      cleared, so the floor's push-out does not travel up the rods and make
//      the rider bounce.
//   4. Sweeps: a body that the step and the rods moved further than a fifth
//      of the radius of its shape is swept, shape centre from where the step
//      began to where the rods left it, as a sphere of that radius against the
//      layers its bone meets (after 1, so the rods cannot pull it in either). A
//      sweep that hits something stops the body at the surface and takes away
//      its speed into it, and the body counts as held by the ground. A bone's
//      shape sits off its body's origin, so the physics world cannot sweep it
//      itself: without this a rider falling from a height (tens of units a
//      second, against bones a few tenths thick) drops through a track's
//      surface and comes to rest inside it.
//   5. Orientation: hips and chest turn towards the frame of the rods to their
//      children (primary) and across their left/right joints (secondary);
//      thighs and upper arms aim along their rod to the knee or elbow, keeping
//      their own twist. The turn is given as angular velocity, a tenth of the
//      missing angle per step: a body's shape sits off its origin (the joint),
//      so setting the rotation would swing the shape into the floor, while a
//      spin lets the physics step turn it with its contacts. Shins, forearms
//      and the head keep the rotation physics gives them.
//   6. Positions and velocities are written parents first, so writing a parent
//      does not move a child that was already placed.
// Knees, elbows and the neck have no limits of their own: shins, forearms and
// the head hang from free ball joints.
//
// The ragdoll counts as released while at least one bone body is dynamic.
// FixedUpdate notices a release before the physics step that first moves the
// bodies and takes the rest lengths from the pose at that moment; the bone
// colliders are enabled while released and disabled again when every body is
// kinematic. While every body is kinematic and the ragdoll is not released,
// neither FixedUpdate nor the step after it gathers the bodies: they only look
// for a dynamic one. Added by RiderRig when it builds bodies. Main thread only.

#include <optional>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/anim/HumanBodyBones.h"
#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/Routine.h"

namespace engine {

class RiderRig;
class Rigidbody;

class RagdollConstraintSolver : public Component {
 public:
  /// A rod between the bodies of two bones.
  struct Link {
    /// The bone nearer the hips.
    HumanBodyBones parent = HumanBodyBones::Hips;
    /// The other bone.
    HumanBodyBones child = HumanBodyBones::Hips;
    /// Length captured at release, in world units (0 until then).
    float restLength = 0.0F;
  };

  /// A solver for the bodies of rig.
  explicit RagdollConstraintSolver(RiderRig& rig);

  /// Passes over every rod per fixed step (default 20).
  int Iterations() const { return _iterations; }
  /// Sets the passes per step; values below 1 become 1.
  void SetIterations(int iterations) { _iterations = iterations < 1 ? 1 : iterations; }
  /// True while the ragdoll is released (some bone body is dynamic).
  bool IsReleased() const { return _released; }
  /// The rods, with the lengths captured at the last release.
  const std::vector<Link>& Links() const { return _links; }

 protected:
  void OnEnable() override;
  void OnDisable() override;
  void FixedUpdate() override;

 private:
  struct Aim {
    HumanBodyBones bone;
    HumanBodyBones primary;
    HumanBodyBones secondaryFrom = HumanBodyBones::LastBone;
    HumanBodyBones secondaryTo = HumanBodyBones::LastBone;
    glm::vec3 localPrimary{0.0F};
    glm::vec3 localSecondary{0.0F};
  };
  struct Cone {
    HumanBodyBones joint;
    HumanBodyBones end;
    int frameAim;  // index into _aims of the body whose frame holds the axis
    glm::vec3 localAxis{0.0F};
    float cosMaxAngle = -1.0F;
  };
  struct Particle {
    Rigidbody* body = nullptr;
    glm::vec3 position{0.0F};
    glm::vec3 velocity{0.0F};
    glm::quat rotation{1.0F, 0.0F, 0.0F, 0.0F};
    float inverseMass = 0.0F;
    glm::vec3 gatheredPosition{0.0F};
    glm::vec3 gatheredVelocity{0.0F};
    glm::vec3 velocityBeforeStep{0.0F};
    glm::vec3 positionBeforeStep{0.0F};
    glm::quat rotationBeforeStep{1.0F, 0.0F, 0.0F, 0.0F};
    bool supported = false;
    std::optional<glm::vec3> spin;
  };

  Routine AfterPhysicsSteps();
  void SolveStep();
  bool AnyDynamic() const;
  bool Gather();
  void UpdateRelease(bool released);
  void Capture();
  void SetCollidersEnabled(bool enabled);
  void FindSupportedBodies();
  void SweepFastBodies();
  void SolvePositions();
  void ApplyCones();
  glm::quat AimRotation(const Aim& aim);
  void SolveVelocities();
  void Orient(float stepSeconds);
  void WriteBack();
  Particle& At(HumanBodyBones bone) { return _particles[BoneIndex(bone)]; }

  Weak<RiderRig> _rig;
  std::vector<Link> _links;
  std::vector<Aim> _aims;
  std::vector<Cone> _cones;
  std::vector<Particle> _particles;
  RoutineHandle _routine;
  glm::vec3 _up{0.0F, 1.0F, 0.0F};
  int _iterations = 20;
  bool _released = false;
};

}  // namespace engine
