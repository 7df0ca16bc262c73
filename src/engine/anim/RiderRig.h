#pragma once
// The procedural rider: a humanoid skeleton of GameObjects built under the
// object this component sits on.
//
//   owner (RiderRig, Animator, RagdollConstraintSolver)
//   └─ Hips ─┬─ Spine ─ Chest ─┬─ Neck ─ Head
//            │                 ├─ LeftUpperArm ─ LeftLowerArm ─ LeftHand
//            │                 └─ RightUpperArm ─ RightLowerArm ─ RightHand
//            ├─ LeftUpperLeg ─ LeftLowerLeg ─ LeftFoot
//            └─ RightUpperLeg ─ RightLowerLeg ─ RightFoot
//
// Bones are named after HumanBodyBones and placed as RiderSkeleton describes
// (feet on the owner's origin, facing the owner's +z, 1.8 units tall unless
// asked otherwise; scale the owner to resize it). The rig draws nothing: a
// visual factory, given by the game, attaches renderers from each bone's
// BoneShape.
//
// Ragdoll: with physics bodies on (the default), eleven major bones (hips,
// chest, head, upper and lower arms and legs) carry a kinematic Rigidbody and
// every bone a collider of its shape; the smaller bones ride on their
// parent's body. Switching those bodies to dynamic releases the ragdoll; the
// RagdollConstraintSolver on the owner then holds the bones together (see
// there). Bone colliders are only enabled while the ragdoll is released, so
// an animated rider never pushes logs or touches triggers with its limbs.
// Main thread only.

#include <array>
#include <functional>
#include <string_view>
#include <vector>

#include "engine/anim/BoneShape.h"
#include "engine/anim/HumanBodyBones.h"
#include "engine/anim/RiderSkeleton.h"
#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace engine {

class Collider;
class Rigidbody;
class Transform;

/// Called once per bone with the bone's object and shape, to attach what draws it.
using RigVisualFactory = std::function<void(GameObject& bone, const BoneShape& shape)>;

/// How a RiderRig is built; read once, when the rig is built.
struct RiderRigOptions {
  /// Height of the rider in world units before the owner's scale.
  float height = RiderSkeleton::kReferenceHeight;
  /// Adds the ragdoll's kinematic bodies, the bone colliders and the constraint solver.
  bool createBodies = true;
  /// Total mass of the ragdoll's bodies, in kilograms.
  float ragdollMass = 20.0F;
  /// Layer of the bone objects (0…31), or -1 for the owner's layer. Give the bones a layer that does not
  /// collide with itself: neighbouring bone shapes overlap at the joints.
  int boneLayer = -1;
  /// Attaches renderers to each bone as it is built; may be left empty and set later with SetVisualFactory.
  RigVisualFactory visualFactory;
};

class RiderRig : public Component {
 public:
  /// A rig that builds itself when its object is first active (or when Build is called).
  explicit RiderRig(RiderRigOptions options = {});

  /// Adds a RiderRig to owner and builds its bones at once (also when owner is inactive).
  static RiderRig& Create(GameObject& owner, RiderRigOptions options = {});

  /// Builds the bones under the owner; does nothing once built.
  void Build();
  /// True once the bones exist.
  bool IsBuilt() const { return _built; }

  /// The bind pose the rig was built from.
  const RiderSkeleton& Skeleton() const { return _skeleton; }
  /// The bone's transform, or nullptr for a bone the rider lacks (the shoulders) or one that was destroyed.
  Transform* Bone(HumanBodyBones bone) const;
  /// The bone with that name ("LeftUpperArm"), or nullptr.
  Transform* FindBone(std::string_view name) const;
  /// The hips: the root of the bones and of the ragdoll.
  Transform* Root() const { return Bone(HumanBodyBones::Hips); }
  /// Number of bones built (17).
  int BoneCount() const;
  /// The bone's shape, or nullptr for a bone the rider lacks.
  const BoneShape* Shape(HumanBodyBones bone) const;

  /// Calls factory now for every bone built, and for the bones of a later Build.
  void SetVisualFactory(RigVisualFactory factory);

  /// The physics body that moves the bone's own object, or nullptr when the bone rides on its parent's body.
  Rigidbody* BoneBody(HumanBodyBones bone) const;
  /// The collider built from the bone's shape, or nullptr (no bodies, or a bone the rider lacks).
  Collider* BoneCollider(HumanBodyBones bone) const;
  /// Every bone body, parents first: the bodies the game switches between kinematic (animated) and dynamic (ragdoll).
  std::vector<Rigidbody*> BoneBodies() const;
  /// Makes every bone body dynamic (true) or kinematic (false). Disabling the animator is the caller's part.
  void SetRagdollEnabled(bool enabled);
  /// True when some bone body is dynamic.
  bool IsRagdollEnabled() const;

  /// Puts every bone back at its bind position and rotation.
  void ResetToBindPose();

 protected:
  void Awake() override;

 private:
  void AddBodies(GameObject& bone, const RiderBoneDefinition& definition);

  RiderRigOptions _options;
  RiderSkeleton _skeleton;
  std::array<Weak<GameObject>, kHumanBoneSlots> _bones{};
  std::array<Weak<Rigidbody>, kHumanBoneSlots> _bodies{};
  std::array<Weak<Collider>, kHumanBoneSlots> _colliders{};
  bool _built = false;
};

}  // namespace engine
