#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "SplineTestShapes.h"
#include "engine/spline/Spline.h"

namespace engine {
namespace {

// Rolling hills are where a local search goes wrong: from above a crest the
// neighbouring flanks are local minima too. The answer must match an exhaustive walk.
TEST(NearestPoint, MatchesBruteForceAboveEveryHill) {
  const std::vector<glm::vec3> points = test::HillPoints(20);
  const Spline spline(points);
  ASSERT_TRUE(spline.IsValid()) << spline.Error();

  // Straight above, above and a little ahead, high above, off to the side, and below the crest.
  const glm::vec3 offsets[] = {{0, 3, 0}, {0, 6, 9}, {0, 35, -4}, {12, 8, 2}, {-2, -6, 13}};
  for (std::size_t j = 1; j < points.size(); j += 2) {
    for (const glm::vec3& offset : offsets) {
      const glm::vec3 q = points[j] + offset;
      SCOPED_TRACE(testing::Message() << "hill " << j << " query " << q.x << ", " << q.y << ", " << q.z);
      const test::BruteNearest brute = test::BruteForceNearest(spline, q, 100000);
      const SplineProjection hit = spline.NearestPoint(q, SplineSpace::Local);
      ASSERT_TRUE(hit.found);
      EXPECT_NEAR(glm::length(hit.position - q), brute.distanceToQuery, 1e-3F);
      EXPECT_NEAR(hit.distance, spline.DistanceByParameter(brute.parameter), 0.05F);
      EXPECT_NEAR(glm::length(spline.PositionByDistance(hit.distance, SplineSpace::Local) - hit.position), 0.0F, 1e-3F);
    }
  }
}

TEST(NearestPoint, PointsOnTheCurveProjectOntoThemselves) {
  const Spline spline(test::HillPoints(20));
  for (float d = 0.0F; d <= spline.Length(); d += 17.7F) {
    SCOPED_TRACE(d);
    const SplineProjection hit =
        spline.NearestPoint(spline.PositionByDistance(d, SplineSpace::Local), SplineSpace::Local);
    EXPECT_NEAR(hit.distance, d, 2e-3F);
  }
}

TEST(NearestPoint, AHairpinPicksTheNearerLeg) {
  // Two parallel legs 6 apart joined by a bend: the query near the second leg must not snap to the first.
  const Spline spline(std::vector<glm::vec3>{{0, 0, 0}, {0, 0, 50}, {3, 0, 56}, {6, 0, 50}, {6, 0, 0}});
  const glm::vec3 q(4.5F, 0.0F, 20.0F);
  const SplineProjection hit = spline.NearestPoint(q, SplineSpace::Local);
  const test::BruteNearest brute = test::BruteForceNearest(spline, q);
  EXPECT_NEAR(glm::length(hit.position - q), brute.distanceToQuery, 1e-3F);
  EXPECT_GT(hit.position.x, 5.0F);
  EXPECT_GT(hit.distance, 0.5F * spline.Length());
}

}  // namespace
}  // namespace engine
