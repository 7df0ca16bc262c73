/*
 * Runs the spline as a scene component: control points are child objects, edits to them reach the
 * curve without an explicit rebuild, and the generated mesh can be hit by a physics ray. Each test
 * builds its own small world, so objects and log entries do not carry over.
 */
#include <gtest/gtest.h>

#include "TestWorld.h"
#include "engine/physics/LayerMask.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/track/SplineComputer.h"
#include "engine/track/SplineMeshOutput.h"

namespace {

using quendra::test::TestWorld;

TEST(SplineComputer, ChildPointsInTheObjectFrameAndLazyRebuild) {
  TestWorld w;
  auto& obj = w.Scene().CreateGameObject("Path");
  obj.GetTransform().SetPosition({100, 0, 0});
  auto& spline = obj.AddComponent<engine::SplineComputer>();
  spline.AddControlPoint({0, 0, 0});
  spline.AddControlPoint({0, 0, 50});
  auto& last = spline.AddControlPoint({0, 0, 100});
  // A child without a control point must not be counted, so the total stays at 3.
  w.Scene().CreateGameObject("NotAPoint", &obj.GetTransform());
  EXPECT_EQ(spline.ControlPoints().size(), 3U);
  EXPECT_NEAR(spline.Length(), 100.0F, 1e-2F);
  EXPECT_NEAR(spline.PositionByDistance(50).x, 100.0F, 1e-3F) << "world frame";
  // Nothing tells the spline about the move; the next Length call has to notice it.
  last.SetLocalPosition({0, 0, 200});
  EXPECT_NEAR(spline.Length(), 200.0F, 0.5F) << "moving a point rebuilds the curve";
  // The query is in world space, 5 units above the path at z = 120, so it projects to distance
  // 120.
  const auto p = spline.Project({100, 5, 120});
  EXPECT_TRUE(p.found);
  EXPECT_NEAR(spline.DistanceByParameter(p.parameter), 120.0F, 0.5F);
}

TEST(SplineComputer, TooFewPointsIsReportedAndSafe) {
  TestWorld w;
  auto& spline = w.Scene().CreateGameObject("Path").AddComponent<engine::SplineComputer>();
  spline.AddControlPoint({0, 0, 0});
  EXPECT_FALSE(spline.IsValid());
  EXPECT_EQ(spline.Length(), 0.0F);
  // The message carries the object's name, which tells the user which spline to mend.
  EXPECT_TRUE(w.Log().Contains(engine::LogChannel::Error, "Spline 'Path'"));
}

TEST(SplineMeshOutput, GeneratesACollidableTrack) {
  TestWorld w;
  auto& physics = w.World().AddSystem<engine::PhysicsWorld>();
  auto& obj = w.Scene().CreateGameObject("Path");
  auto& spline = obj.AddComponent<engine::SplineComputer>();
  spline.AddControlPoint({0, 0, 0});
  spline.AddControlPoint({0, -5, 40});
  spline.AddControlPoint({0, 0, 80});
  auto& meshObj = w.Scene().CreateGameObject("Mesh", &obj.GetTransform());
  meshObj.SetLayer(engine::layer::Platform);
  auto& output = meshObj.AddComponent<engine::SplineMeshOutput>();
  output.Settings.width = 10.0F;
  ASSERT_TRUE(output.Generate());
  EXPECT_FALSE(output.Mesh().Empty());
  w.Step(0.02F);
  // The ray falls from y = 20 over the middle control point, so it should meet the track near y =
  // -5. The mask matches the layer given to the mesh object above; with another layer there the
  // ray would pass through.
  const auto hit = physics.Raycast({0, 20, 40}, {0, -1, 0}, 100.0F, engine::LayerMask::FromLayer(engine::layer::Platform));
  ASSERT_TRUE(hit.has_value());
  EXPECT_NEAR(hit->point.y, spline.PositionByDistance(spline.Project({0, 0, 40}).distance).y, 0.5F);
}

}  // namespace
