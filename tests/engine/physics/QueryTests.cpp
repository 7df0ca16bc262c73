/*
 * Checks the physics world's queries (rays, sphere and box casts, overlap spheres) by placing
 * simple shapes at round coordinates and comparing the answers with distances worked out by hand.
 * Tests that need a world build a fresh PhysicsTestContext, and build a new one per case where a
 * case alters the scene, so nothing carries over. Objects go in through the context, then queries
 * run straight on Physics(). The order of calls matters: new colliders and layer changes show up
 * in the next query, while a moved transform needs a step or a SyncTransforms first, unless auto
 * sync is on.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "PhysicsTestContext.h"
#include "engine/math/MathUtil.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/LayerMask.h"
#include "engine/physics/MeshCollider.h"

namespace {

using quendra::test::PhysicsTestContext;
using quendra::test::TriggerRecorder;
using Log = std::vector<std::string>;
// Unit length, so a hit's distance is also the drop in y: from y 10, a distance of 9.5 means a hit
// at y 0.5.
constexpr glm::vec3 kDown(0.0F, -1.0F, 0.0F);

// The tolerance applies to each component separately, not to the length of the difference. EXPECT
// rather than ASSERT lets a failing case report the other components too.
void ExpectVecNear(const glm::vec3& actual, const glm::vec3& expected, float tolerance) {
  EXPECT_NEAR(actual.x, expected.x, tolerance);
  EXPECT_NEAR(actual.y, expected.y, tolerance);
  EXPECT_NEAR(actual.z, expected.z, tolerance);
}

// A layer is a bit index and a mask is the OR of those bits, so Default (0) and Platform (8) give
// 1 + 256 = 257. An unknown name yields -1, which must not be used as a shift count.
TEST(PhysicsQueries, LayerNamesAndMasks) {
  EXPECT_EQ(engine::LayerMask::NameToLayer("Default"), 0);
  EXPECT_EQ(engine::LayerMask::NameToLayer("Ignore Raycast"), 2);
  EXPECT_EQ(engine::LayerMask::NameToLayer("Platform"), engine::layer::Platform);
  EXPECT_EQ(engine::LayerMask::NameToLayer("NoSuchLayer"), -1);
  EXPECT_EQ(engine::LayerMask::LayerToName(8), "Platform");
  EXPECT_EQ(engine::LayerMask::GetMask("Default", "Platform").Value(), (1U << 0U) | (1U << 8U));
  EXPECT_FALSE(engine::LayerMask(engine::LayerMask::DefaultRaycastLayers).Contains(engine::layer::IgnoreRaycast));
}

// The crate hangs above the platform on the same vertical line, so the mask alone decides which
// one answers. With Platform only, the ray passes through the crate and travels 10 - 0.5 = 9.5;
// with Default included it stops on the crate after 10 - 3.5 = 6.5.
TEST(PhysicsQueries, RaycastHitsOnlyLayersInTheMask) {
  PhysicsTestContext ctx;
  auto& platform = ctx.CreateBox("platform", {0, 0, 0}, {4, 1, 4}, engine::layer::Platform);  // top at y 0.5
  auto& crate = ctx.CreateBox("crate", {0, 3, 0}, {1, 1, 1});                                 // top at y 3.5
  struct Case {
    const char* name;
    engine::LayerMask mask;
    const engine::GameObject* expected;
    float distance;
  };
  const Case cases[] = {
      {"Platform only", engine::LayerMask::GetMask("Platform"), &platform, 9.5F},
      {"every layer", engine::LayerMask::Everything, &crate, 6.5F},
      {"Default only", engine::LayerMask::GetMask("Default"), &crate, 6.5F},
      {"Water only", engine::LayerMask::GetMask("Water"), nullptr, 0.0F},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto hit = ctx.Physics().Raycast({0, 10, 0}, kDown, 100.0F, c.mask);
    // Must be an ASSERT: a hit where none is expected would go on to dereference the null expected
    // object below.
    ASSERT_EQ(hit.has_value(), c.expected != nullptr);
    if (!hit) continue;
    EXPECT_EQ(hit->gameObject, c.expected);
    EXPECT_EQ(hit->collider, c.expected->GetComponent<engine::Collider>());
    // CreateBox adds no Rigidbody, so a hit on such a static collider carries a null body.
    EXPECT_EQ(hit->rigidbody, nullptr);
    EXPECT_NEAR(hit->distance, c.distance, 1e-3F);
    ExpectVecNear(hit->point, {0, 10 - c.distance, 0}, 1e-3F);
    ExpectVecNear(hit->normal, {0, 1, 0}, 1e-4F);
  }
  // A ray of length 9 from y 10 ends at y 1, half a unit above the platform's top.
  EXPECT_FALSE(ctx.Physics().Raycast({0, 10, 0}, kDown, 9.0F, engine::LayerMask::GetMask("Platform")))
      << "the platform lies beyond the ray's length";
}

// Extents are half sizes. The box's 1, 0.5, 2 swap x and z under the quarter turn; the sphere
// takes its largest scale on every axis, 0.5 × 2 = 1; the capsule's height of 3 includes its round
// ends, so it reaches 1.5 along its axis.
TEST(PhysicsQueries, ShapesAreWhereTheirBoundsSay) {
  struct Case {
    const char* name;
    glm::vec3 scale;
    glm::quat rotation;
    glm::vec3 expectedExtents;
  };
  // In glm the quaternion {1, 0, 0, 0} lists w first, so it means no rotation.
  const Case cases[] = {
      {"box 2 × 1 × 4 turned 90° about y", {1, 1, 1}, engine::math::Euler(0, 90, 0), {2, 0.5F, 1}},
      {"sphere r 0.5 on an object scaled 2 × 1 × 1", {2, 1, 1}, {1, 0, 0, 0}, {1, 1, 1}},
      {"capsule r 0.5 h 3 along x", {1, 1, 1}, {1, 0, 0, 0}, {1.5F, 0.5F, 0.5F}},
  };
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    const Case& c = cases[i];
    SCOPED_TRACE(c.name);
    PhysicsTestContext ctx;
    auto& obj = ctx.Scene().CreateGameObject("shape");
    obj.GetTransform().SetPosition({1, 2, 3});
    obj.GetTransform().SetRotation(c.rotation);
    obj.GetTransform().SetLocalScale(c.scale);
    engine::Collider* collider = nullptr;
    // The row's index picks the shape, so the order of these three lines and of the table must
    // change together. The last capsule argument, 0, is the axis index for x.
    if (i == 0) collider = &obj.AddComponent<engine::BoxCollider>(glm::vec3(2, 1, 4));
    if (i == 1) collider = &obj.AddComponent<engine::SphereCollider>(0.5F);
    if (i == 2) collider = &obj.AddComponent<engine::CapsuleCollider>(0.5F, 3.0F, 0);
    const engine::Bounds bounds = collider->GetBounds();
    ExpectVecNear(bounds.center, {1, 2, 3}, 1e-5F);
    ExpectVecNear(bounds.extents, c.expectedExtents, 1e-5F);
    // Rays along each axis meet the shape on its bounds (every shape here touches its box at the face centres).
    for (int axis = 0; axis < 3; ++axis) {
      glm::vec3 direction(0.0F);
      direction[axis] = -1.0F;
      // Subtracting the negative direction starts the ray 10 units out on the positive side, so it
      // meets the maximum face. For the turned box on x it starts at 1 + 10 = 11 and should hit at
      // 1 + 2 = 3.
      const auto hit = ctx.Physics().Raycast(bounds.center - direction * 10.0F, direction);
      ASSERT_TRUE(hit) << "axis " << axis;
      EXPECT_NEAR(hit->point[axis], bounds.Max()[axis], 2e-3F) << "axis " << axis;
    }
  }
}

// The zone spans y 2 to 4 above a floor at y 0, so a ray from y 10 meets it first if triggers
// count and otherwise goes through to the floor.
TEST(PhysicsQueries, QueriesIgnoreTriggersUnlessAsked) {
  PhysicsTestContext ctx;
  ctx.CreateFloor();
  auto& zone = ctx.CreateTriggerBox("zone", {0, 3, 0}, {2, 2, 2});
  EXPECT_EQ(ctx.Physics().Raycast({0, 10, 0}, kDown)->gameObject->Name(), "Floor");
  EXPECT_EQ(
      ctx.Physics()
          .Raycast({0, 10, 0}, kDown, 100.0F, engine::LayerMask::Everything, engine::QueryTriggerInteraction::Collide)
          ->gameObject,
      &zone);
  // The sphere lies wholly inside the zone and well clear of the floor, so an empty result can
  // come only from the trigger filter.
  EXPECT_TRUE(ctx.Physics().OverlapSphere({0, 3, 0}, 0.5F).empty());
  EXPECT_EQ(ctx.Physics()
                .OverlapSphere({0, 3, 0}, 0.5F, engine::LayerMask::Everything, engine::QueryTriggerInteraction::Collide)
                .size(),
            1U);
}

// A moving trigger far from everything is not posed exactly every step; queries that see triggers still
// meet it where its last step left it, turned as it was, and a step into a zone reports the overlap.
TEST(PhysicsQueries, AMovingTriggerIsWhereItsLastStepLeftItForQueriesThatSeeTriggers) {
  // Declared before the context so that it is destroyed after it: the recorder keeps a pointer to
  // this log.
  Log log;
  PhysicsTestContext ctx;
  ctx.Physics().SetGravity(glm::vec3(0.0F));
  ctx.CreateTriggerBox("zone", {40, 0, 0}, {2, 2, 2}).AddComponent<TriggerRecorder>(log, "zone");
  auto& bar = ctx.CreateBox("bar", {0, 0, 0}, {6, 0.5F, 0.5F});
  // CreateBox makes a solid collider; the bar becomes a moving trigger by setting this flag and
  // adding a kinematic Rigidbody, so that its transform drives it.
  bar.GetComponent<engine::BoxCollider>()->SetIsTrigger(true);
  bar.AddComponent<engine::Rigidbody>().SetIsKinematic(true);
  const auto collide = engine::QueryTriggerInteraction::Collide;
  for (int step = 1; step <= 12; ++step) {
    // Creeping along x and turning about y by 15° a step: a quarter turn by step 6.
    bar.GetTransform().SetPositionAndRotation({0.1F * static_cast<float>(step), 0, 0},
                                              engine::math::Euler(0, 15.0F * static_cast<float>(step), 0));
    // Stepping inside the loop gives the simulation twelve separate poses. A pose left over from
    // an earlier step would differ visibly from the last one, which the checks below rely on.
    ctx.SimulateSingleStep();
  }
  // Turned 180°: lying along x again, 1.2 along. Its ends reach 4.2 and -1.8.
  EXPECT_TRUE(ctx.Physics().Raycast({4.0F, 5, 0}, kDown, 10.0F, engine::LayerMask::Everything, collide));
  // The end is at 1.2 + 3 = 4.2, so the hit at 4.0 and this miss at 4.4 bracket it. A bar still at
  // its starting pose would end at x 3 and fail the first of the pair.
  EXPECT_FALSE(ctx.Physics().Raycast({4.4F, 5, 0}, kDown, 10.0F, engine::LayerMask::Everything, collide));
  // Lying along x, the bar is 0.25 deep on either side; turned as at step 6 it would reach z 3 and
  // be hit here.
  EXPECT_FALSE(ctx.Physics().Raycast({1.2F, 5, 2.0F}, kDown, 10.0F, engine::LayerMask::Everything, collide))
      << "not turned across the track";
  // The sphere covers x -1.7 to -1.5, just inside the other end at -1.8.
  EXPECT_EQ(ctx.Physics().OverlapSphere({-1.6F, 0, 0}, 0.1F, engine::LayerMask::Everything, collide).size(), 1U);
  EXPECT_TRUE(ctx.Physics().OverlapSphere({-1.6F, 0, 0}, 0.1F).empty()) << "triggers unseen unless asked";
  EXPECT_TRUE(log.empty());

  // The bar now spans x 35 to 41 and overlaps the zone at 39 to 41. Only the zone has a recorder,
  // so one enter is logged although two triggers meet.
  bar.GetTransform().SetPosition({38.0F, 0, 0});
  ctx.SimulateSingleStep();
  EXPECT_EQ(log, (Log{"zone.enter(bar)"}));
}

// The expected distances are 4.5 to the top of the high box (y 5.5), 7.5 to the low one (y 2.5)
// and 10 to the floor. The ray also leaves through the undersides of both boxes, and those exits
// must not add hits.
TEST(PhysicsQueries, RaycastAllReportsEachColliderOnceNearestFirst) {
  PhysicsTestContext ctx;
  ctx.CreateFloor();
  ctx.CreateBox("low", {0, 2, 0}, {1, 1, 1});
  ctx.CreateBox("high", {0, 5, 0}, {1, 1, 1});
  const auto hits = ctx.Physics().RaycastAll({0, 10, 0}, kDown);
  ASSERT_EQ(hits.size(), 3U);
  EXPECT_EQ(hits[0].gameObject->Name(), "high");
  EXPECT_EQ(hits[1].gameObject->Name(), "low");
  EXPECT_EQ(hits[2].gameObject->Name(), "Floor");
  EXPECT_NEAR(hits[0].distance, 4.5F, 1e-3F);
  EXPECT_NEAR(hits[2].distance, 10.0F, 1e-3F);
}

// A cast's distance is how far the shape's centre travels before contact, not the gap measured
// from its surface at the start. The sphere's centre stops at y 0.5, so it covers 5 - 0.5 = 4.5.
TEST(PhysicsQueries, SphereAndBoxCastDistancesAgainstAFloor) {
  PhysicsTestContext ctx;
  ctx.CreateFloor(0.0F, engine::layer::Platform);
  const engine::LayerMask platform = engine::LayerMask::GetMask("Platform");
  struct Case {
    const char* name;
    std::optional<engine::RaycastHit> hit;
    float distance;
  };
  // The casts run while this table is being built, so the floor must exist by now. BoxCast takes
  // half extents, unlike CreateBox, which takes full sizes. Turned 45° about z, the unit box hangs
  // down by √(0.5² + 0.5²) ≈ 0.707 and travels about 4.293; a turn about y leaves the vertical
  // half extent at 1, so 20 - 1 = 19.
  const Case cases[] = {
      {"sphere r 0.5 from y 5", ctx.Physics().SphereCast({0, 5, 0}, 0.5F, kDown, 100.0F, platform), 4.5F},
      {"sphere r 0 is a ray", ctx.Physics().SphereCast({0, 5, 0}, 0.0F, kDown, 100.0F, platform), 5.0F},
      {"box 2 × 1 × 2 from y 5", ctx.Physics().BoxCast({0, 5, 0}, {1, 0.5F, 1}, kDown, {}, 100.0F, platform), 4.5F},
      {"unit box turned 45° about z",
       ctx.Physics().BoxCast({0, 5, 0}, {0.5F, 0.5F, 0.5F}, kDown, engine::math::Euler(0, 0, 45), 100.0F, platform),
       5.0F - std::sqrt(0.5F)},
      {"long box turned about y from y 20",
       ctx.Physics().BoxCast({3, 20, 3}, {4, 1, 0.5F}, kDown, engine::math::Euler(0, 30, 0), 500.0F, platform), 19.0F},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(c.hit.has_value());
    EXPECT_NEAR(c.hit->distance, c.distance, 5e-3F);
    EXPECT_NEAR(c.hit->point.y, 0.0F, 5e-3F);
    ExpectVecNear(c.hit->normal, {0, 1, 0}, 1e-3F);
    EXPECT_EQ(c.hit->gameObject->Name(), "Floor");
  }
  // Contact needs a travel of 4.5, and this cast stops at 4.
  EXPECT_FALSE(ctx.Physics().SphereCast({0, 5, 0}, 0.5F, kDown, 4.0F, platform)) << "too short";
  EXPECT_FALSE(ctx.Physics().SphereCast({0, 5, 0}, 0.5F, kDown, 100.0F, engine::LayerMask::GetMask("Water")));
}

// The box spans y 3 to 7 and both casts start at its centre, so they begin fully inside it. It is
// left out of the result altogether, not reported at distance 0, and the floor below is found
// instead.
TEST(PhysicsQueries, CastsDoNotSeeCollidersTheyStartIn) {
  PhysicsTestContext ctx;
  ctx.CreateFloor();
  ctx.CreateBox("around", {0, 5, 0}, {4, 4, 4});
  const auto sphere = ctx.Physics().SphereCast({0, 5, 0}, 0.5F, kDown);
  ASSERT_TRUE(sphere);
  EXPECT_EQ(sphere->gameObject->Name(), "Floor");
  EXPECT_NEAR(sphere->distance, 4.5F, 5e-3F);
  const auto box = ctx.Physics().BoxCast({0, 5, 0}, {0.5F, 0.5F, 0.5F}, kDown);
  ASSERT_TRUE(box);
  EXPECT_EQ(box->gameObject->Name(), "Floor");
}

// One Rigidbody owns both its own box and the collider on a child. A hit names the child as
// collider and gameObject but the parent's Rigidbody as rigidbody, so code that looks for the body
// must not search the hit object alone.
TEST(PhysicsQueries, HitsOnABodyNameTheColliderAndTheBody) {
  PhysicsTestContext ctx;
  auto& body = ctx.Scene().CreateGameObject("body");
  body.GetTransform().SetPosition({0, 5, 0});
  auto& rb = body.AddComponent<engine::Rigidbody>();
  rb.SetUseGravity(false);
  body.AddComponent<engine::BoxCollider>(glm::vec3(1.0F));
  // The arm has no Rigidbody of its own. Its local offset of 3 puts the sphere at world (3, 5, 0),
  // clear of the body's box, which ends at x 0.5.
  auto& arm = ctx.Scene().CreateGameObject("arm", &body.GetTransform());
  arm.GetTransform().SetLocalPosition({3, 0, 0});
  auto& armCollider = arm.AddComponent<engine::SphereCollider>(0.5F);

  const auto hit = ctx.Physics().Raycast({3, 10, 0}, kDown);
  ASSERT_TRUE(hit);
  EXPECT_EQ(hit->collider, &armCollider);
  EXPECT_EQ(hit->gameObject, &arm);
  EXPECT_EQ(hit->rigidbody, &rb);
  EXPECT_NEAR(hit->distance, 4.5F, 1e-3F);
  const auto center = ctx.Physics().Raycast({0, 10, 0}, kDown);
  ASSERT_TRUE(center);
  EXPECT_EQ(center->gameObject, &body);
}

// The sphere reaches 1.2 along x: the near box starts at 1, the one on layer 9 at -1, and the far
// one at 4.5. The default mask includes layer 9, while the Default mask drops it. The indexes
// expect the results in the order the boxes were created.
TEST(PhysicsQueries, OverlapSphereFindsCollidersInReach) {
  PhysicsTestContext ctx;
  auto& near = ctx.CreateBox("near", {1.5F, 0, 0}, {1, 1, 1});
  ctx.CreateBox("far", {5, 0, 0}, {1, 1, 1});
  auto& other = ctx.CreateBox("otherLayer", {-1.5F, 0, 0}, {1, 1, 1}, 9);
  const auto all = ctx.Physics().OverlapSphere({0, 0, 0}, 1.2F);
  ASSERT_EQ(all.size(), 2U);
  EXPECT_EQ(all[0], near.GetComponent<engine::Collider>());
  EXPECT_EQ(all[1], other.GetComponent<engine::Collider>());
  const auto masked = ctx.Physics().OverlapSphere({0, 0, 0}, 1.2F, engine::LayerMask::GetMask("Default"));
  ASSERT_EQ(masked.size(), 1U);
  EXPECT_EQ(masked[0], near.GetComponent<engine::Collider>());
}

// A strip of quads along +z, 4 wide, rising 0.1 per unit of z: the shape a generated track has.
void FillQuadStrip(std::vector<glm::vec3>& positions, std::vector<std::uint32_t>& indices, int segments) {
  // Writes segments + 1 rows of two vertices, left at index 2i and right at 2i + 1, so
  // neighbouring quads share a row.
  for (int i = 0; i <= segments; ++i) {
    const float z = 2.0F * static_cast<float>(i);
    positions.emplace_back(-2.0F, 0.1F * z, z);
    positions.emplace_back(2.0F, 0.1F * z, z);
  }
  // Indices count from 0, so positions must be empty on entry. The first quad gives triangles 0,
  // 2, 1 and 1, 2, 3, wound so that their normals point up: (0, 8, -0.8) for the first, which is
  // the direction of (0, 1, -0.1).
  for (int i = 0; i < segments; ++i) {
    const auto l0 = static_cast<std::uint32_t>(2 * i);
    indices.insert(indices.end(), {l0, l0 + 2, l0 + 1, l0 + 1, l0 + 2, l0 + 3});
  }
}

// The strip's height is a tenth of z, so at z 7 it is 0.7, or 2.7 once moved up by 2. The second
// ray, at x 3, misses the original half width of 2 and lands only because the scale doubles it to
// 4. Widening in x leaves the slope along z, and so the normal, unchanged.
TEST(PhysicsQueries, RayHitsAMeshColliderOnAGeneratedQuadStrip) {
  struct Case {
    const char* name;
    glm::vec3 position;
    glm::vec3 scale;
    glm::vec3 rayOrigin;
    float expectedY;
  };
  const Case cases[] = {
      {"as generated", {0, 0, 0}, {1, 1, 1}, {0.5F, 10, 7}, 0.7F},
      {"moved and widened", {0, 2, 0}, {2, 1, 1}, {3.0F, 10, 7}, 2.7F},
  };
  std::vector<glm::vec3> positions;
  std::vector<std::uint32_t> indices;
  // Ten segments make 22 vertices and 20 triangles, built once and used for both cases; only the
  // transform differs.
  FillQuadStrip(positions, indices, 10);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PhysicsTestContext ctx;
    auto& track = ctx.Scene().CreateGameObject("track");
    track.SetLayer(engine::layer::Platform);
    track.GetTransform().SetPosition(c.position);
    track.GetTransform().SetLocalScale(c.scale);
    auto& mesh = track.AddComponent<engine::MeshCollider>();
    ASSERT_TRUE(mesh.SetMesh(positions, indices).Ok());
    EXPECT_EQ(mesh.TriangleCount(), 20U);

    const auto hit = ctx.Physics().Raycast(c.rayOrigin, kDown, 100.0F, engine::LayerMask::GetMask("Platform"));
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->collider, &mesh);
    EXPECT_NEAR(hit->point.y, c.expectedY, 1e-3F);
    ExpectVecNear(hit->normal, glm::normalize(glm::vec3(0, 1, -0.1F)), 1e-3F);
    EXPECT_FALSE(ctx.Physics().Raycast({c.rayOrigin.x, 10, -1}, kDown)) << "before the strip starts";
    // Nothing is checked afterwards; the step only has to run with the mesh in the world.
    ctx.SimulateSingleStep();
  }
}

// An unrotated box cast straight down meets triangle meshes and boxes by a route of its own; it must agree with
// the general convex cast (taken here by a box turned a hundredth of a degree) over hills, on a moved,
// turned and scaled mesh, onto solid boxes upright and tilted, and where nothing is below.
TEST(PhysicsQueries, DownwardBoxCastOverAMeshAgreesWithTheGeneralCast) {
  PhysicsTestContext ctx;
  std::vector<glm::vec3> positions;
  std::vector<std::uint32_t> indices;
  constexpr int kGrid = 24;
  // Lays out 25 × 25 vertices centred on the origin, from -12 to 12 both ways, with j running
  // fastest, so vertex (i, j) has index 25i + j.
  for (int i = 0; i <= kGrid; ++i) {
    for (int j = 0; j <= kGrid; ++j) {
      const float x = static_cast<float>(i) - kGrid / 2.0F;
      const float z = static_cast<float>(j) - kGrid / 2.0F;
      positions.emplace_back(x, 1.5F * std::sin(x * 0.7F) * std::cos(z * 0.45F), z);
    }
  }
  // Splits each cell into two triangles wound to face up. For i 1, j 2 the corners are a = 27 and
  // b = 52, giving 27, 28, 52 and 52, 28, 53.
  for (int i = 0; i < kGrid; ++i) {
    for (int j = 0; j < kGrid; ++j) {
      const auto a = static_cast<std::uint32_t>(i * (kGrid + 1) + j);
      const auto b = a + static_cast<std::uint32_t>(kGrid + 1);
      indices.insert(indices.end(), {a, a + 1, b, b, a + 1, b + 1});
    }
  }
  auto& hills = ctx.Scene().CreateGameObject("hills");
  hills.SetLayer(engine::layer::Platform);
  hills.GetTransform().SetPositionAndRotation({0, 2, 0}, engine::math::Euler(0, 30, 0));
  hills.GetTransform().SetLocalScale({1.5F, 1.2F, 1.0F});
  ASSERT_TRUE(hills.AddComponent<engine::MeshCollider>().SetMesh(positions, indices).Ok());
  ctx.CreateBox("pillar", {6, 4, -3}, {2, 4, 2}, engine::layer::Platform);
  // A slab tilted like a finish ramp zone and turned about y.
  ctx.CreateBox("slab", {-8, 5, 8}, {6, 1.5F, 5}, engine::layer::Platform)
      .GetTransform()
      .SetRotation(engine::math::Euler(14, 25, 0));
  const auto platform = engine::LayerMask::GetMask("Platform");
  // A hundredth of a degree moves a corner 1.6 from the axis by about 0.0003, far below the
  // tolerances used here, so any larger difference comes from the route taken and not from the
  // turn.
  const glm::quat turned = engine::math::Euler(0, 0.01F, 0);
  int hits = 0;
  // Tries 15 × 13 = 195 starting points. The outermost ones lie beyond the turned mesh, so misses
  // are compared as well as hits.
  for (float x = -20.0F; x <= 20.0F; x += 2.7F) {
    for (float z = -19.7F; z <= 20.0F; z += 3.1F) {
      SCOPED_TRACE(::testing::Message() << "from (" << x << ", 12, " << z << ")");
      // The start height must clear everything: the hills peak below y 4 and the pillar's top is
      // at 6. A box that began inside a collider would not see it.
      const glm::vec3 origin(x, 12.0F, z);
      const glm::vec3 half(1.5F, 0.4F, 0.6F);
      const auto fast = ctx.Physics().BoxCast(origin, half, kDown, {}, 40.0F, platform);
      const auto general = ctx.Physics().BoxCast(origin, half, kDown, turned, 40.0F, platform);
      ASSERT_EQ(fast.has_value(), general.has_value());
      // Both casts missed, which is agreement too; there is nothing further to compare.
      if (!fast) continue;
      ++hits;
      EXPECT_EQ(fast->collider, general->collider);
      // Where a face or an edge rests on the surface, no single contact point exists, so the two
      // routes may report different x and z. Distance and contact height are still comparable, and
      // the normal is checked only for pointing up.
      EXPECT_NEAR(fast->distance, general->distance, 0.02F);
      EXPECT_NEAR(fast->point.y, general->point.y, 0.05F);
      EXPECT_GT(fast->normal.y, 0.0F);
    }
  }
  // Keeps the test from passing on agreed misses alone.
  EXPECT_GT(hits, 100);
}

// A settled collider's scale, parent and its parent's pose can all change later; each change reaches
// the simulation at the next step. (A later layer change is covered with the trigger pairs.)
TEST(PhysicsQueries, LaterChangesToASettledColliderReachTheSimulation) {
  // The changes are plain function pointers, so the lambdas cannot capture and receive the objects
  // as arguments instead.
  struct Case {
    const char* name;
    void (*change)(engine::GameObject& box, engine::GameObject& holder);
    glm::vec3 rayOrigin;
    const char* mask;
  };
  // Each ray aims where a collider will be only after the change. Scaling by 3 widens the box from
  // x 1 to 3, past 2.5. Reparenting carries the box to x 20, and the ray at z 0 misses the held
  // box, which spans z 4 to 6. Moving the holder takes the held box to (-20, 0, 5).
  const Case cases[] = {
      {"scale", [](engine::GameObject& box, engine::GameObject&) { box.GetTransform().SetLocalScale(glm::vec3(3.0F)); },
       {2.5F, 10, 0}, "Default"},
      {"parent",
       [](engine::GameObject& box, engine::GameObject& holder) {
         // Passing false keeps the local position of (0, 0, 0), so the box jumps to the holder at
         // x 20.
         box.GetTransform().SetParent(&holder.GetTransform(), false);
       },
       {20, 10, 0}, "Default"},
      {"parent's pose",
       [](engine::GameObject&, engine::GameObject& holder) { holder.GetTransform().SetPosition({-20, 0, 0}); },
       {-20, 10, 5}, "Default"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PhysicsTestContext ctx;
    auto& holder = ctx.Scene().CreateGameObject("holder");
    holder.GetTransform().SetPosition({20, 0, 0});
    auto& held = ctx.CreateBox("held", {20, 0, 5}, {2, 2, 2});
    // Passing true keeps the world position, so the held box becomes local (0, 0, 5) and follows
    // the holder from there.
    held.GetTransform().SetParent(&holder.GetTransform(), true);
    auto& box = ctx.CreateBox("box", {0, 0, 0}, {2, 2, 2});
    // Runs several steps first so that the change hits a collider the simulation has already
    // settled, not one newly added.
    ctx.Simulate(3);
    const auto mask = engine::LayerMask::GetMask(c.mask);
    // Shows that the ray's target was empty, so the later hit must come from the change.
    EXPECT_FALSE(ctx.Physics().Raycast(c.rayOrigin, kDown, 100.0F, mask)) << "before the change";
    c.change(box, holder);
    ctx.SimulateSingleStep();
    const auto hit = ctx.Physics().Raycast(c.rayOrigin, kDown, 100.0F, mask);
    ASSERT_TRUE(hit) << "after the change";
    // Only the last case moves the held box. The comparison goes through string_view because
    // comparing two char pointers would compare addresses, and it depends on the case's name
    // staying the same.
    EXPECT_EQ(hit->gameObject, std::string_view(c.name) == "parent's pose" ? &held : &box);
  }
}

// Queries only walk the layers they ask for; a collider moved to another layer is found under its new
// layer by the very next query, before any step, and no longer under its old one. Static, kinematic and
// dynamic colliders alike, with the collider on the body's own object or on a child.
TEST(PhysicsQueries, AColliderMovedToAnotherLayerIsQueriedUnderItAtOnce) {
  enum class Kind { Static, Kinematic, Dynamic, DynamicChild };
  const std::pair<const char*, Kind> kinds[] = {{"static", Kind::Static},
                                                {"kinematic", Kind::Kinematic},
                                                {"dynamic", Kind::Dynamic},
                                                {"child of a dynamic body", Kind::DynamicChild}};
  const engine::LayerMask water = engine::LayerMask::GetMask("Water");
  const engine::LayerMask platform = engine::LayerMask::GetMask("Platform");
  for (const auto& [name, kind] : kinds) {
    SCOPED_TRACE(name);
    PhysicsTestContext ctx;
    // Without gravity the dynamic kinds stay at the origin through both steps, so the same rays
    // and spheres fit every kind.
    ctx.Physics().SetGravity(glm::vec3(0.0F));
    auto& box = ctx.CreateBox("box", {0, 0, 0}, {2, 2, 2}, engine::layer::Platform);
    engine::GameObject* layered = &box;
    if (kind == Kind::Kinematic) box.AddComponent<engine::Rigidbody>().SetIsKinematic(true);
    if (kind == Kind::Dynamic) box.AddComponent<engine::Rigidbody>();
    if (kind == Kind::DynamicChild) {
      auto& holder = ctx.Scene().CreateGameObject("holder");
      holder.AddComponent<engine::Rigidbody>();
      // Keeps the world pose. The Rigidbody is then on the holder and the collider on the box, and
      // the layer change below touches the box alone.
      box.GetTransform().SetParent(&holder.GetTransform(), true);
    }
    // Gets the collider into the simulation under its old layer, so the change below has to move
    // it rather than just set its first layer.
    ctx.SimulateSingleStep();
    ASSERT_TRUE(ctx.Physics().Raycast({0, 10, 0}, kDown, 100.0F, platform));
    EXPECT_FALSE(ctx.Physics().Raycast({0, 10, 0}, kDown, 100.0F, water));

    // No step or sync follows before the next five queries, so they can pass only if the layer
    // change takes effect by itself.
    layered->SetLayer(engine::layer::Water);
    EXPECT_FALSE(ctx.Physics().Raycast({0, 10, 0}, kDown, 100.0F, platform)) << "before any step";
    EXPECT_TRUE(ctx.Physics().Raycast({0, 10, 0}, kDown, 100.0F, water)) << "before any step";
    EXPECT_TRUE(ctx.Physics().SphereCast({0, 10, 0}, 0.5F, kDown, 100.0F, water));
    EXPECT_TRUE(ctx.Physics().BoxCast({0, 10, 0}, {0.5F, 0.5F, 0.5F}, kDown, {}, 100.0F, water));
    // The sphere lies wholly inside the box, whose half size is 1, so this also needs a box to
    // count as solid rather than as a shell.
    EXPECT_EQ(ctx.Physics().OverlapSphere({0, 0, 0}, 0.5F, water).size(), 1U);
    EXPECT_TRUE(ctx.Physics().OverlapSphere({0, 0, 0}, 0.5F, platform).empty());
    // Repeats the ray checks after a step to show that stepping does not bring the old layer back.
    ctx.SimulateSingleStep();
    EXPECT_FALSE(ctx.Physics().Raycast({0, 10, 0}, kDown, 100.0F, platform)) << "after a step";
    EXPECT_TRUE(ctx.Physics().Raycast({0, 10, 0}, kDown, 100.0F, water)) << "after a step";
  }
}

// Walks through the three ways queries catch up: at once for a new collider, by an explicit
// SyncTransforms for a moved one, and on their own when auto sync is on.
TEST(PhysicsQueries, NewCollidersAreSeenAtOnceMovedOnesAfterSync) {
  PhysicsTestContext ctx;
  auto& box = ctx.CreateBox("box", {0, 0, 0}, {1, 1, 1});
  EXPECT_TRUE(ctx.Physics().Raycast({0, 10, 0}, kDown)) << "added colliders are queryable before any step";

  box.GetTransform().SetPosition({5, 0, 0});
  // The transform already says x 5, yet the ray at x 0 still hits.
  EXPECT_TRUE(ctx.Physics().Raycast({0, 10, 0}, kDown)) << "until the next step queries see the last simulated pose";
  // Passes the moved pose on without advancing the simulation. Both rays below are needed: one
  // shows that the old place is empty, the other that the new one is filled.
  ctx.Physics().SyncTransforms();
  EXPECT_FALSE(ctx.Physics().Raycast({0, 10, 0}, kDown));
  EXPECT_TRUE(ctx.Physics().Raycast({5, 10, 0}, kDown));

  ctx.Physics().SetAutoSyncTransforms(true);
  // No step or sync call follows this move, so the hit at x -5 depends on the flag alone.
  box.GetTransform().SetPosition({-5, 0, 0});
  EXPECT_TRUE(ctx.Physics().Raycast({-5, 10, 0}, kDown));
}

}  // namespace
