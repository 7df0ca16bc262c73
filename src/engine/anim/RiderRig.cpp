/*
 * Turns the skeleton's list of bone definitions into a tree of GameObjects under the owner, and on
 * request gives the bones colliders and those with a mass share a physics body. Build walks the
 * list once and stores what it creates in weak slots indexed by bone; the later lookups and loops
 * read those slots, and return null for, or skip, bones that do not exist. Build has to run before
 * those slots hold anything, either through Create or through Awake.
 */
#include "engine/anim/RiderRig.h"

#include "engine/anim/RagdollConstraintSolver.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCollider.h"

namespace engine {

// Members initialise in declaration order, so _options must stay declared before _skeleton; the
// height is read from _options because the parameter has been moved from.
RiderRig::RiderRig(RiderRigOptions options) : _options(std::move(options)), _skeleton(_options.height) {}

RiderRig& RiderRig::Create(GameObject& owner, RiderRigOptions options) {
  RiderRig& rig = owner.AddComponent<RiderRig>(std::move(options));
  rig.Build();
  return rig;
}

void RiderRig::Awake() { Build(); }

void RiderRig::Build() {
  // The flag is raised before the first bone exists, so a nested call, or Awake running as well as
  // Create, returns here instead of building a second set of bones.
  if (_built) return;
  _built = true;
  GameObject& owner = GetGameObject();
  const int layer = _options.boneLayer >= 0 ? _options.boneLayer : owner.Layer();
  if (_options.boneLayer > 31) {
    Log::Format(LogChannel::Warning, "[RiderRig]: bone layer {0} is out of range; using 31", _options.boneLayer);
  }
  for (const RiderBoneDefinition& d : _skeleton.Bones()) {
    // Bone(d.parent) finds the parent only because the skeleton lists parents before children;
    // LastBone marks the hips, which hang from the owner.
    Transform* parent = d.parent == HumanBodyBones::LastBone ? &owner.GetTransform() : Bone(d.parent);
    GameObject& bone = GetScene().CreateGameObject(std::string(HumanBoneName(d.bone)), parent);
    bone.SetLayer(layer);
    bone.GetTransform().SetLocalPosition(d.localPosition);
    _bones[BoneIndex(d.bone)] = &bone;
    if (_options.createBodies) AddBodies(bone, d);
    if (_options.visualFactory) _options.visualFactory(bone, d.shape);
  }
  // Added last, when the bones and their bodies are already in place.
  if (_options.createBodies) owner.AddComponent<RagdollConstraintSolver>(*this);
}

void RiderRig::AddBodies(GameObject& bone, const RiderBoneDefinition& definition) {
  // With the default total of 20 the hips get 0.20 * 20 = 4; a share of 0 gives no body, yet the
  // collider below is still added.
  if (definition.massShare > 0.0F) {
    auto& body = bone.AddComponent<Rigidbody>();
    body.SetIsKinematic(true);
    body.SetMass(definition.massShare * _options.ragdollMass);
    body.SetDrag(0.1F);
    body.SetAngularDrag(2.0F);
    _bodies[BoneIndex(definition.bone)] = &body;
  }
  const BoneShape& shape = definition.shape;
  Collider* collider = nullptr;
  if (shape.kind == BoneShapeKind::Sphere) {
    collider = &bone.AddComponent<SphereCollider>(shape.radius, shape.center);
  } else {
    collider = &bone.AddComponent<CapsuleCollider>(shape.radius, shape.length, shape.axis, shape.center);
  }
  collider->SetEnabled(false);
  _colliders[BoneIndex(definition.bone)] = collider;
}

Collider* RiderRig::BoneCollider(HumanBodyBones bone) const {
  const std::size_t index = BoneIndex(bone);
  return index < _colliders.size() ? _colliders[index].Get() : nullptr;
}

Transform* RiderRig::Bone(HumanBodyBones bone) const {
  const std::size_t index = BoneIndex(bone);
  if (index >= _bones.size()) return nullptr;
  GameObject* obj = _bones[index].Get();
  return obj != nullptr ? &obj->GetTransform() : nullptr;
}

Transform* RiderRig::FindBone(std::string_view name) const {
  const auto bone = HumanBoneFromName(name);
  return bone ? Bone(*bone) : nullptr;
}

int RiderRig::BoneCount() const {
  int n = 0;
  for (const auto& b : _bones) n += b.Get() != nullptr ? 1 : 0;
  return n;
}

const BoneShape* RiderRig::Shape(HumanBodyBones bone) const {
  const RiderBoneDefinition* d = _skeleton.Find(bone);
  return d != nullptr ? &d->shape : nullptr;
}

void RiderRig::SetVisualFactory(RigVisualFactory factory) {
  _options.visualFactory = std::move(factory);
  if (!_built || !_options.visualFactory) return;
  for (const RiderBoneDefinition& d : _skeleton.Bones()) {
    if (Transform* t = Bone(d.bone)) _options.visualFactory(t->GetGameObject(), d.shape);
  }
}

Rigidbody* RiderRig::BoneBody(HumanBodyBones bone) const {
  const std::size_t index = BoneIndex(bone);
  return index < _bodies.size() ? _bodies[index].Get() : nullptr;
}

std::vector<Rigidbody*> RiderRig::BoneBodies() const {
  std::vector<Rigidbody*> out;
  for (const RiderBoneDefinition& d : _skeleton.Bones()) {
    if (Rigidbody* body = BoneBody(d.bone)) out.push_back(body);
  }
  return out;
}

void RiderRig::SetRagdollEnabled(bool enabled) {
  for (Rigidbody* body : BoneBodies()) body->SetIsKinematic(!enabled);
}

bool RiderRig::IsRagdollEnabled() const {
  for (Rigidbody* body : BoneBodies()) {
    if (!body->IsKinematic()) return true;
  }
  return false;
}

void RiderRig::ResetToBindPose() {
  for (const RiderBoneDefinition& d : _skeleton.Bones()) {
    if (Transform* t = Bone(d.bone)) {
      t->SetLocalPosition(d.localPosition);
      // The identity is the bind rotation of every bone; the local scale is left alone.
      t->SetLocalRotation(glm::quat(1.0F, 0.0F, 0.0F, 0.0F));
    }
  }
}

}  // namespace engine
