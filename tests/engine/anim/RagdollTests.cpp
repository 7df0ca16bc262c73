/*
 * Runs a rider with physics bodies above a floor, hands its bones from the animator to the physics
 * and checks that the skeleton holds together. While animated, the bodies are kinematic; a release
 * switches the animator off, then makes the bodies dynamic, and the solver's state is read after
 * the next step. The solver's links pair two bones with a rest length, against which stretch is
 * measured. The way back is to make the bodies kinematic, enable the animator and step once.
 */
#include <algorithm>
#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include "AnimTestSupport.h"
#include "engine/anim/RagdollConstraintSolver.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"

namespace {

using engine::HumanBodyBones;
using quendra::test::TestWorld;

constexpr int kBoneLayer = 9;
// Seconds per step in these tests: 50 steps make one second.
constexpr float kStep = 0.02F;

// A running rider standing 1.5 units above a floor, its bones on a layer that ignores itself.
struct RagdollFixture : testing::Test {
  RagdollFixture() {
    auto& physics = w.World().AddSystem<engine::PhysicsWorld>();
    // Without this the rider's own bone colliders could push against each other once they are
    // switched on.
    physics.IgnoreLayerCollision(kBoneLayer, kBoneLayer);
    auto& floor = w.Scene().CreateGameObject("Floor");
    // The box is 1 thick and centred at -0.5, so its top lies at y = 0 and a body's y is its
    // height above the floor.
    floor.GetTransform().SetPosition({0.0F, -0.5F, 0.0F});
    floor.AddComponent<engine::BoxCollider>(glm::vec3(40.0F, 1.0F, 40.0F));

    rider = &w.Scene().CreateGameObject("Rider");
    rider->GetTransform().SetPosition({0.0F, 1.5F, 0.0F});
    rig = &engine::RiderRig::Create(*rider, quendra::test::RigOptions(true, 1.8F, kBoneLayer));
    animator = &rider->AddComponent<engine::Animator>();
    // Not added in this fixture: it is expected on the rider once the rig has been created with
    // bodies.
    solver = rider->GetComponent<engine::RagdollConstraintSolver>();
    animator->Play("Base Layer.Run");
    w.Frames(10, kStep);
  }

  // Releases the ragdoll the way the game does: animator off, bone bodies dynamic.
  void Release() {
    // Left enabled, the animator would go on writing the bones that the bodies are now meant to
    // move.
    animator->SetEnabled(false);
    for (engine::Rigidbody* body : rig->BoneBodies()) body->SetIsKinematic(false);
  }

  float LinkLength(const engine::RagdollConstraintSolver::Link& link) const {
    return glm::length(rig->Bone(link.child)->Position() - rig->Bone(link.parent)->Position());
  }

  TestWorld w;
  engine::GameObject* rider = nullptr;
  engine::RiderRig* rig = nullptr;
  engine::Animator* animator = nullptr;
  engine::RagdollConstraintSolver* solver = nullptr;
};

TEST_F(RagdollFixture, AnimatedRiderKeepsItsBodiesKinematicAndCollidersOff) {
  ASSERT_NE(solver, nullptr);
  EXPECT_FALSE(solver->IsReleased());
  EXPECT_FALSE(rig->BoneCollider(HumanBodyBones::Chest)->Enabled());
  const float hips = rig->Root()->Position().y;
  w.Frames(50, kStep);
  EXPECT_NEAR(rig->Root()->Position().y, hips, 0.05F);  // only the run's bob
}

TEST_F(RagdollFixture, ReleasedRagdollFallsToTheFloorWithItsBonesKeepingTheirLengths) {
  const float startHips = rig->Root()->Position().y;
  Release();
  w.Step(kStep);
  ASSERT_TRUE(solver->IsReleased());
  EXPECT_TRUE(rig->BoneCollider(HumanBodyBones::Chest)->Enabled());
  // The stretch below is divided by these lengths, so a link without a proper one stops the test
  // here.
  for (const auto& link : solver->Links()) ASSERT_GT(link.restLength, 0.05F);

  // A fall of about a metre and a half, the landing and three seconds on the floor.
  float worst = 0.0F;
  std::vector<glm::vec3> settled;
  for (int step = 0; step < 200; ++step) {
    w.Step(kStep);
    for (const auto& link : solver->Links()) {
      // Relative stretch: a link of 0.40 measured at 0.42 gives 0.05. The largest value over the
      // steps is kept, so a short jerk at the landing counts too.
      worst = std::max(worst, std::fabs(LinkLength(link) - link.restLength) / link.restLength);
    }
    // 24 steps follow this one, about half a second, in which no body may end up 0.02 or more from
    // where it is now.
    if (step == 175) {
      for (const engine::Rigidbody* body : rig->BoneBodies()) settled.push_back(body->Position());
    }
  }
  // The landing is the hardest moment for the rods; lying on the floor they hold closely.
  EXPECT_LT(worst, 0.08F);
  for (const auto& link : solver->Links()) {
    EXPECT_NEAR(LinkLength(link), link.restLength, 0.03F * link.restLength)
        << engine::HumanBoneName(link.parent) << "-" << engine::HumanBoneName(link.child);
  }
  const float endHips = rig->Root()->Position().y;
  EXPECT_LT(endHips, startHips - 1.0F);
  EXPECT_GT(endHips, 0.05F);
  EXPECT_LT(endHips, 0.5F);
  // Compared with settled by index, which relies on BoneBodies listing the bodies in the same
  // order on each call.
  const std::vector<engine::Rigidbody*> bodies = rig->BoneBodies();
  for (std::size_t i = 0; i < bodies.size(); ++i) {
    SCOPED_TRACE(bodies[i]->GetGameObject().Name());
    EXPECT_GT(bodies[i]->Position().y, -0.05F);
    EXPECT_LT(glm::length(bodies[i]->Position() - settled[i]), 0.02F) << "still moving after the landing";
  }
}

TEST_F(RagdollFixture, RestoringAnimationPutsTheRigBackTogether) {
  Release();
  w.Frames(60, kStep);
  for (engine::Rigidbody* body : rig->BoneBodies()) body->SetIsKinematic(true);
  animator->SetEnabled(true);
  w.Step(kStep);
  EXPECT_FALSE(solver->IsReleased());
  EXPECT_FALSE(rig->BoneCollider(HumanBodyBones::Chest)->Enabled());
  for (const engine::RiderBoneDefinition& d : rig->Skeleton().Bones()) {
    // The animation moves the hips, so their local position is not fixed. The other bones may have
    // been shifted by the physics and must be back at the skeleton's offsets.
    if (d.bone == HumanBodyBones::Hips) continue;
    EXPECT_LT(glm::length(rig->Bone(d.bone)->LocalPosition() - d.localPosition), 1e-5F)
        << engine::HumanBoneName(d.bone);
  }
}

}  // namespace

// Whatever the rider was doing when it was released, it lands in one piece and comes to lie on the floor.
TEST(RagdollReleaseTest, EveryStateFallsIntoOnePiece) {
  for (const char* state : {"Idle", "Run", "Jump", "Dance", "Waving"}) {
    SCOPED_TRACE(state);
    // A new world for each state, so nothing from the previous fall lies on the floor.
    TestWorld w;
    w.World().AddSystem<engine::PhysicsWorld>().IgnoreLayerCollision(kBoneLayer, kBoneLayer);
    auto& floor = w.Scene().CreateGameObject("Floor");
    floor.GetTransform().SetPosition({0.0F, -0.5F, 0.0F});
    floor.AddComponent<engine::BoxCollider>(glm::vec3(40.0F, 1.0F, 40.0F));
    auto& rider = w.Scene().CreateGameObject("Rider");
    rider.GetTransform().SetPosition({0.0F, 0.5F, 0.0F});
    auto& rig = engine::RiderRig::Create(rider, quendra::test::RigOptions(true, 1.8F, kBoneLayer));
    auto& animator = rider.AddComponent<engine::Animator>();
    const auto& solver = *rider.GetComponent<engine::RagdollConstraintSolver>();
    animator.Play(state);
    // 15 steps are 0.3 s, which puts the rider inside the state's motion before the release.
    w.Frames(15, kStep);
    animator.SetEnabled(false);
    // This one call takes the place of the fixture's loop over the bodies; the animator is again
    // switched off first.
    rig.SetRagdollEnabled(true);

    float worst = 0.0F;
    for (int step = 0; step < 200; ++step) {
      w.Step(kStep);
      for (const auto& link : solver.Links()) {
        const float length = glm::length(rig.Bone(link.child)->Position() - rig.Bone(link.parent)->Position());
        worst = std::max(worst, std::fabs(length - link.restLength) / link.restLength);
      }
    }
    EXPECT_LT(worst, 0.1F);
    // Together with the limit of 0.6 for each body, this fails a rider that stays standing or
    // sitting up instead of lying down.
    EXPECT_LT(rig.Root()->Position().y, 0.4F);
    for (const engine::Rigidbody* body : rig.BoneBodies()) {
      EXPECT_GT(body->Position().y, -0.05F) << body->GetGameObject().Name();
      EXPECT_LT(body->Position().y, 0.6F) << body->GetGameObject().Name();
    }
  }
}
