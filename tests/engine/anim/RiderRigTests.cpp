/*
 * Checks the skeleton that RiderRig::Create builds under a game object: parent links, joint
 * heights, scaling, the visual factory and the physics parts. Each test makes its own TestWorld
 * with an owner named "Rider" and steps no frame, so what it asserts must already hold when Create
 * or SetVisualFactory returns. The kBones table holds the expected layout at the default height
 * and is walked by the hierarchy test, while the other tests probe chosen bones and totals.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "AnimTestSupport.h"
#include "engine/anim/RiderRig.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"

namespace {

using engine::HumanBodyBones;
using quendra::test::RigOptions;
using quendra::test::TestWorld;

// The parent is matched by object name, so the Hips row expects the name that the test gives the
// owner.
struct BoneCase {
  HumanBodyBones bone;
  const char* parent;
  float height;  // world height of the bone's origin for the 1.8-unit rider
};

// The whole skeleton: every bone, its parent and where its joint sits.
const BoneCase kBones[] = {
    {HumanBodyBones::Hips, "Rider", 0.98F},
    {HumanBodyBones::Spine, "Hips", 1.08F},
    {HumanBodyBones::Chest, "Spine", 1.25F},
    {HumanBodyBones::Neck, "Chest", 1.50F},
    {HumanBodyBones::Head, "Neck", 1.59F},
    {HumanBodyBones::LeftUpperArm, "Chest", 1.46F},
    {HumanBodyBones::LeftLowerArm, "LeftUpperArm", 1.18F},
    {HumanBodyBones::LeftHand, "LeftLowerArm", 0.93F},
    {HumanBodyBones::RightUpperArm, "Chest", 1.46F},
    {HumanBodyBones::RightLowerArm, "RightUpperArm", 1.18F},
    {HumanBodyBones::RightHand, "RightLowerArm", 0.93F},
    {HumanBodyBones::LeftUpperLeg, "Hips", 0.92F},
    {HumanBodyBones::LeftLowerLeg, "LeftUpperLeg", 0.49F},
    {HumanBodyBones::LeftFoot, "LeftLowerLeg", 0.08F},
    {HumanBodyBones::RightUpperLeg, "Hips", 0.92F},
    {HumanBodyBones::RightLowerLeg, "RightUpperLeg", 0.49F},
    {HumanBodyBones::RightFoot, "RightLowerLeg", 0.08F},
};

TEST(RiderRigTest, BuildsTheHumanoidHierarchyAtRiderHeights) {
  TestWorld w;
  auto& owner = w.Scene().CreateGameObject("Rider");
  const auto& rig = engine::RiderRig::Create(owner, RigOptions(false));

  EXPECT_EQ(rig.BoneCount(), 17);
  EXPECT_EQ(rig.Root(), owner.GetTransform().GetChild(0));
  // A valid bone id for which this rig builds nothing gives null, so callers must test the result
  // of Bone.
  EXPECT_EQ(rig.Bone(HumanBodyBones::LeftShoulder), nullptr);
  for (const BoneCase& c : kBones) {
    const std::string name(engine::HumanBoneName(c.bone));
    SCOPED_TRACE(name);
    const engine::Transform* bone = rig.Bone(c.bone);
    // Fatal on purpose: the lines below dereference the bone.
    ASSERT_NE(bone, nullptr);
    EXPECT_EQ(bone->GetGameObject().Name(), name);
    EXPECT_EQ(rig.FindBone(name), bone);
    EXPECT_EQ(bone->Parent()->GetGameObject().Name(), c.parent);
    EXPECT_NEAR(bone->Position().y, c.height, 1e-4F);
  }
  // Left is −x, the rider faces +z, the crown is at the rider's height.
  EXPECT_LT(rig.Bone(HumanBodyBones::LeftHand)->Position().x, -0.15F);
  EXPECT_GT(rig.Bone(HumanBodyBones::RightHand)->Position().x, 0.15F);
  const engine::BoneShape& head = *rig.Shape(HumanBodyBones::Head);
  // The shape's center is an offset from the bone's origin. With the head joint at 1.59, center.y
  // plus radius has to supply the remaining 0.21 to reach 1.8.
  EXPECT_NEAR(rig.Bone(HumanBodyBones::Head)->Position().y + head.center.y + head.radius, 1.8F, 1e-4F);
  EXPECT_EQ(rig.FindBone("Tail"), nullptr);
}

TEST(RiderRigTest, HeightOptionScalesBonesAndShapes) {
  TestWorld w;
  auto& owner = w.Scene().CreateGameObject("Rider");
  const auto& rig = engine::RiderRig::Create(owner, RigOptions(false, 0.9F));
  const auto* head = rig.Bone(HumanBodyBones::Head);
  const engine::BoneShape& shape = *rig.Shape(HumanBodyBones::Head);
  EXPECT_NEAR(head->Position().y + shape.center.y + shape.radius, 0.9F, 1e-4F);
  EXPECT_NEAR(rig.Bone(HumanBodyBones::LeftLowerLeg)->Position().y, 0.245F, 1e-4F);
}

TEST(RiderRigTest, VisualFactorySeesEveryBoneOnceWithItsShape) {
  TestWorld w;
  auto& owner = w.Scene().CreateGameObject("Rider");
  std::vector<std::string> seen;
  int shoes = 0;
  auto& rig = engine::RiderRig::Create(owner, RigOptions(false));
  // The bones already exist here, so SetVisualFactory has to call the factory for them at once.
  // Later code that sets a factory after Create relies on this.
  rig.SetVisualFactory([&](engine::GameObject& bone, const engine::BoneShape& shape) {
    seen.push_back(bone.Name());
    shoes += shape.color == engine::RigColorSlot::Shoes ? 1 : 0;
  });
  ASSERT_EQ(seen.size(), 17U);
  EXPECT_EQ(seen.front(), "Hips");
  EXPECT_EQ(shoes, 2);
}

TEST(RiderRigTest, MajorBonesCarryKinematicBodiesAndDisabledColliders) {
  TestWorld w;
  auto& owner = w.Scene().CreateGameObject("Rider");
  auto& rig = engine::RiderRig::Create(owner);

  const std::vector<engine::Rigidbody*> bodies = rig.BoneBodies();
  // The six bones without a body are two hands, two feet, the spine and the neck: 17 - 6 = 11.
  ASSERT_EQ(bodies.size(), 11U);
  EXPECT_EQ(bodies.front(), rig.BoneBody(HumanBodyBones::Hips));
  float mass = 0.0F;
  for (const engine::Rigidbody* body : bodies) {
    EXPECT_TRUE(body->IsKinematic());
    mass += body->Mass();
  }
  // The bodies' masses are summed, so changing one bone's share means adjusting others to keep the
  // total at 20.
  EXPECT_NEAR(mass, 20.0F, 1e-3F);
  // Hands, feet, spine and neck ride on their parents' bodies.
  EXPECT_EQ(rig.BoneBody(HumanBodyBones::LeftHand), nullptr);
  EXPECT_EQ(rig.BoneBody(HumanBodyBones::Spine), nullptr);
  ASSERT_NE(rig.BoneCollider(HumanBodyBones::LeftHand), nullptr);
  EXPECT_FALSE(rig.BoneCollider(HumanBodyBones::LeftHand)->Enabled());
  EXPECT_FALSE(rig.IsRagdollEnabled());
  // Searching the owner's hierarchy gives the same count as BoneBodies, so a body missing from the
  // rig's own list would show up here.
  EXPECT_EQ(owner.GetComponentsInChildren<engine::Rigidbody>().size(), 11U);
}

}  // namespace
