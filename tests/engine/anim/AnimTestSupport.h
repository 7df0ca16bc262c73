#pragma once
// Shared helpers of the animation tests: a rider in a test world and pose
// comparisons.

#include <algorithm>
#include <cmath>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "TestWorld.h"
#include "engine/anim/Animator.h"
#include "engine/anim/RiderRig.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"

namespace quendra::test {

/// Angle between two rotations in degrees, exact for small angles too.
inline float AngleBetween(const glm::quat& a, const glm::quat& b) {
  const glm::quat d = glm::normalize(glm::inverse(a) * b);
  const float s = glm::length(glm::vec3(d.x, d.y, d.z));
  return 2.0F * std::atan2(s, std::fabs(d.w)) * 57.2957795F;
}

/// Largest angle between the local rotations of the same bones of two rigs, in degrees.
inline float MaxBoneAngle(const engine::RiderRig& a, const engine::RiderRig& b) {
  float most = 0.0F;
  for (const engine::RiderBoneDefinition& d : a.Skeleton().Bones()) {
    most = std::max(most, AngleBetween(a.Bone(d.bone)->LocalRotation(), b.Bone(d.bone)->LocalRotation()));
  }
  return most;
}

/// Rig options with the given height, bodies switch and bone layer.
inline engine::RiderRigOptions RigOptions(bool createBodies, float height = 1.8F, int boneLayer = -1) {
  engine::RiderRigOptions options;
  options.createBodies = createBodies;
  options.height = height;
  options.boneLayer = boneLayer;
  return options;
}

/// A rider (rig without physics bodies, and animator) on its own root object.
struct Rider {
  engine::GameObject* object = nullptr;
  engine::RiderRig* rig = nullptr;
  engine::Animator* animator = nullptr;

  static Rider Create(engine::Scene& scene, const char* name = "Rider") {
    Rider r;
    r.object = &scene.CreateGameObject(name);
    r.rig = &engine::RiderRig::Create(*r.object, RigOptions(false));
    r.animator = &r.object->AddComponent<engine::Animator>();
    return r;
  }
  engine::Transform& Bone(engine::HumanBodyBones bone) const { return *rig->Bone(bone); }
};

}  // namespace quendra::test
