#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include <glm/gtc/epsilon.hpp>

#include "TestWorld.h"
#include "engine/math/MathUtil.h"

namespace {

using quendra::test::TestWorld;

// Compares each component with an absolute tolerance, because composed rotations leave small
// rounding errors.
void ExpectNear(const glm::vec3& a, const glm::vec3& b, float eps = 1e-4F) {
  EXPECT_NEAR(a.x, b.x, eps);
  EXPECT_NEAR(a.y, b.y, eps);
  EXPECT_NEAR(a.z, b.z, eps);
}

TEST(Transform, WorldPoseComposesThroughParents) {
  TestWorld w;
  auto& parent = w.Scene().CreateGameObject("P");
  parent.GetTransform().SetPosition({10, 0, 0});
  parent.GetTransform().SetEulerAngles({0, 90, 0});
  parent.GetTransform().SetLocalScale({2, 2, 2});
  auto& child = w.Scene().CreateGameObject("C", &parent.GetTransform());
  child.GetTransform().SetLocalPosition({0, 0, 1});
  // +z of the parent is world +x after a 90° yaw; scale 2 doubles the offset.
  ExpectNear(child.GetTransform().Position(), {12, 0, 0});
  ExpectNear(child.GetTransform().Forward(), {1, 0, 0});
  // Setting a world position solves for the local one: the offset from the parent is (0, 5, 0),
  // the yaw leaves y alone, and dividing by scale 2 gives 2.5.
  child.GetTransform().SetPosition({10, 5, 0});
  ExpectNear(child.GetTransform().LocalPosition(), {0, 2.5F, 0});
}

TEST(Transform, SetParentKeepsWorldPoseOrLocalPose) {
  TestWorld w;
  auto& parent = w.Scene().CreateGameObject("P");
  parent.GetTransform().SetPosition({0, 10, 0});
  auto& obj = w.Scene().CreateGameObject("O");
  obj.GetTransform().SetPosition({1, 2, 3});
  // With true the world pose stays and the local one is recomputed: y becomes 2 - 10 = -8.
  obj.GetTransform().SetParent(&parent.GetTransform(), true);
  ExpectNear(obj.GetTransform().Position(), {1, 2, 3});
  ExpectNear(obj.GetTransform().LocalPosition(), {1, -8, 3});
  // With false the local values stay and are now read without a parent, so the object jumps to (1,
  // -8, 3).
  obj.GetTransform().SetParent(nullptr, false);
  ExpectNear(obj.GetTransform().Position(), {1, -8, 3});
  EXPECT_FALSE(parent.GetTransform().IsChildOf(obj.GetTransform()));
}

TEST(Transform, ParentingUnderInactiveObjectDeactivates) {
  TestWorld w;
  auto& off = w.Scene().CreateGameObject("Off");
  off.SetActive(false);
  auto& obj = w.Scene().CreateGameObject("O");
  obj.GetTransform().SetParent(&off.GetTransform());
  EXPECT_FALSE(obj.ActiveInHierarchy());
  // The object's own flag is untouched; only the state derived from its ancestors changes.
  EXPECT_TRUE(obj.ActiveSelf());
}

TEST(Transform, SiblingOrder) {
  TestWorld w;
  auto& p = w.Scene().CreateGameObject("P");
  auto& a = w.Scene().CreateGameObject("A", &p.GetTransform());
  auto& b = w.Scene().CreateGameObject("B", &p.GetTransform());
  b.GetTransform().SetAsFirstSibling();
  EXPECT_EQ(p.GetTransform().GetChild(0), &b.GetTransform());
  EXPECT_EQ(a.GetTransform().GetSiblingIndex(), 1);
  EXPECT_EQ(p.GetTransform().GetChild(5), nullptr);
}

// A parent moved again and again skips the descendants nobody looked at since its last move; whatever
// is asked of one of them later (its pose, its inverse, its version, its place in the change queue) is
// as fresh as if every move had visited it.
TEST(Transform, DescendantsSkippedByRepeatedMovesStayExact) {
  TestWorld w;
  auto& root = w.Scene().CreateGameObject("Root");
  auto& mid = w.Scene().CreateGameObject("Mid", &root.GetTransform());
  auto& leaf = w.Scene().CreateGameObject("Leaf", &mid.GetTransform());
  mid.GetTransform().SetLocalPosition({0, 1, 0});
  leaf.GetTransform().SetLocalPosition({0, 0, 1});
  engine::Transform& r = root.GetTransform();
  engine::Transform& l = leaf.GetTransform();
  std::vector<engine::Transform*> queue;
  w.Scene().TakeChangedTransforms(queue);

  // Pose and inverse, after moves that met a clean leaf and then a dirty one.
  ExpectNear(l.Position(), {0, 1, 1});
  (void)l.LocalToWorldMatrix();
  r.SetPosition({5, 0, 0});
  r.SetPosition({7, 0, 0});
  ExpectNear(l.Position(), {7, 1, 1});
  ExpectNear(l.InverseTransformPoint({7, 1, 2}), {0, 0, 1});
  r.SetPosition({9, 0, 0});
  r.SetPosition({11, 0, 0});
  ExpectNear(l.InverseTransformPoint({11, 1, 2}), {0, 0, 1});
  ExpectNear(l.TransformPoint({0, 0, 0}), {11, 1, 1});

  // A version read is never handed out again for another pose.
  const std::uint64_t seen = l.Version();
  r.SetPosition({1, 0, 0});
  r.SetPosition({2, 0, 0});
  const std::uint64_t next = l.Version();
  EXPECT_GT(next, seen);
  r.SetPosition({3, 0, 0});
  EXPECT_GT(l.Version(), next);

  // A leaf watched once its ancestors have been moved is queued by the next move, and by every move after
  // each time the queue is taken; one move or many, it is queued once.
  r.SetPosition({4, 0, 0});
  l.AddWatcher();
  queue.clear();
  w.Scene().TakeChangedTransforms(queue);
  EXPECT_TRUE(queue.empty());
  for (int round = 0; round < 3; ++round) {
    SCOPED_TRACE(round);
    r.SetPosition({5.0F + static_cast<float>(round), 0, 0});
    r.SetPosition({6.0F + static_cast<float>(round), 0, 0});
    queue.clear();
    w.Scene().TakeChangedTransforms(queue);
    EXPECT_EQ(queue, std::vector<engine::Transform*>{&l});
  }
  l.RemoveWatcher();

  // A subtree moved under another parent, and moved there, still answers exactly.
  auto& other = w.Scene().CreateGameObject("Other");
  other.GetTransform().SetPosition({0, 0, 10});
  r.SetPosition({0, 0, 0});
  mid.GetTransform().SetParent(&other.GetTransform(), false);
  other.GetTransform().SetPosition({0, 0, 20});
  other.GetTransform().SetPosition({0, 0, 30});
  ExpectNear(l.Position(), {0, 1, 31});
}

// Under a parent whose world matrix is the identity, local values are world values: setting them
// directly gives the values the world setter does (it divides by the parent and normalizes once more).
TEST(Transform, UnderAnIdentityParentLocalValuesAreWorldValues) {
  TestWorld w;
  auto& parent = w.Scene().CreateGameObject("Parent");
  auto& viaWorld = w.Scene().CreateGameObject("ViaWorld", &parent.GetTransform());
  auto& viaLocal = w.Scene().CreateGameObject("ViaLocal", &parent.GetTransform());
  const engine::Transform& p = parent.GetTransform();
  EXPECT_TRUE(p.IsWorldIdentity());
  const struct {
    glm::vec3 position;
    glm::quat rotation;
  } poses[] = {
      {{0.0F, 3.378F, 112.85F}, {0.99946F, 0.03285F, 0.0F, 0.0F}},
      {{-0.0F, 0.0F, -7.5F}, {0.3F, -0.1F, 0.9F, 0.2F}},
      {{12.25F, -4.0F, 1e-7F}, {-0.7F, 0.0F, 0.7F, 0.1F}},
  };
  for (const auto& pose : poses) {
    SCOPED_TRACE(pose.position.z);
    viaWorld.GetTransform().SetPositionAndRotation(pose.position, pose.rotation);
    viaLocal.GetTransform().SetLocalPositionAndRotation(pose.position, glm::normalize(pose.rotation));
    EXPECT_EQ(viaLocal.GetTransform().LocalPosition(), viaWorld.GetTransform().LocalPosition());
    EXPECT_EQ(viaLocal.GetTransform().LocalRotation(), viaWorld.GetTransform().LocalRotation());
    EXPECT_EQ(viaLocal.GetTransform().Position(), viaWorld.GetTransform().Position());
    EXPECT_EQ(viaLocal.GetTransform().Rotation(), viaWorld.GetTransform().Rotation());
  }

  // Known once per change: moved, turned or scaled, the parent is no longer the identity.
  parent.GetTransform().SetPosition({0.0F, 0.0F, 1.0F});
  EXPECT_FALSE(p.IsWorldIdentity());
  parent.GetTransform().SetPosition({0.0F, 0.0F, 0.0F});
  EXPECT_TRUE(p.IsWorldIdentity());
  parent.GetTransform().SetLocalScale({1.0F, 2.0F, 1.0F});
  EXPECT_FALSE(p.IsWorldIdentity());
  parent.GetTransform().SetLocalScale({1.0F, 1.0F, 1.0F});
  parent.GetTransform().SetEulerAngles({0.0F, 90.0F, 0.0F});
  EXPECT_FALSE(p.IsWorldIdentity());
}

struct EulerCase {
  glm::vec3 degrees;
};

TEST(MathUtil, EulerRoundTripsAndMatchesAxisOrder) {
  const EulerCase cases[] = {{{0, 0, 0}}, {{30, 0, 0}}, {{0, 45, 0}}, {{0, 0, 60}}, {{10, 20, 30}},
                             {{350, 200, 10}}, {{80, 10, 5}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.degrees.x << "," << c.degrees.y << "," << c.degrees.z);
    const glm::quat q = engine::math::Euler(c.degrees);
    const glm::quat back = engine::math::Euler(engine::math::EulerAngles(q));
    // Compares rotations, not angle triples, since different triples can describe the same
    // rotation, such as 350 and -10 degrees.
    EXPECT_LT(engine::math::Angle(q, back), 0.01F);
  }
  // A yaw of 90° turns +z into +x; a pitch of 90° turns +z into -y.
  ExpectNear(engine::math::Euler(0, 90, 0) * glm::vec3(0, 0, 1), {1, 0, 0});
  ExpectNear(engine::math::Euler(90, 0, 0) * glm::vec3(0, 0, 1), {0, -1, 0});
}

TEST(MathUtil, SignedAngleAndLookRotation) {
  EXPECT_NEAR(engine::math::SignedAngle({0, 0, 1}, {1, 0, 0}, {0, 1, 0}), 90.0F, 1e-3F);
  EXPECT_NEAR(engine::math::SignedAngle({0, 0, 1}, {-1, 0, 0}, {0, 1, 0}), -90.0F, 1e-3F);
  const glm::quat look = engine::math::LookRotation({0, 1, 0});  // parallel to up: still a valid rotation
  ExpectNear(look * glm::vec3(0, 0, 1), {0, 1, 0});
  EXPECT_FLOAT_EQ(engine::math::MoveTowards(0.0F, 10.0F, 3.0F), 3.0F);
  // A step of 3 from 9 would reach 12, so the result stops at the target.
  EXPECT_FLOAT_EQ(engine::math::MoveTowards(9.0F, 10.0F, 3.0F), 10.0F);
}

}  // namespace
