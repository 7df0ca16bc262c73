/*
 * Checks a spline's lengths, positions, tangents, rotations and nearest points against answers
 * worked out another way: exact formulas for lines and circles, fine polylines for wavy tracks.
 * Point sets come from the shared shape helpers, and every test builds its own spline, so no state
 * passes between tests. Queries name a frame: Local leaves the spline's matrix out, World applies
 * it, and the world tests compare one with the other. The last groups feed in bad points, where
 * the spline must report the problem through its error handler yet still answer queries with fixed
 * fallback values.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <glm/gtc/matrix_transform.hpp>
#include <limits>
#include <numbers>
#include <string>
#include <vector>

#include "SplineTestShapes.h"
#include "engine/spline/Spline.h"

namespace engine {
namespace {

using test::ArcPoints;
using test::HillPoints;
using test::LinePoints;

constexpr float kPi = std::numbers::pi_v<float>;

// Compares axis by axis, so a failure names the axis that is off. The tolerance bounds each
// component, not the distance: two points can pass while up to about 1.7 times the tolerance
// apart.
void ExpectNear(const glm::vec3& actual, const glm::vec3& expected, float tolerance) {
  EXPECT_NEAR(actual.x, expected.x, tolerance);
  EXPECT_NEAR(actual.y, expected.y, tolerance);
  EXPECT_NEAR(actual.z, expected.z, tolerance);
}

// A straight line ----------------------------------------------------------------

class StraightLine : public ::testing::Test {
 protected:
  // Unevenly spaced points, so the parameter is not proportional to distance.
  const glm::vec3 origin{2.0F, -1.0F, 5.0F};
  // (1, 2, 2) has length 3, so this is (1/3, 2/3, 2/3). It must be a unit vector for the numbers
  // given to LinePoints to be true distances along the line.
  const glm::vec3 direction = glm::normalize(glm::vec3(1.0F, 2.0F, 2.0F));
  // Members initialise in declaration order, so the spline has to stay below origin and direction,
  // which it reads. The gaps are 3, 7 and 2: the second point lies a quarter of the way along the
  // 12 units, but at parameter 1/3.
  Spline spline{LinePoints(origin, direction, {0.0F, 3.0F, 10.0F, 12.0F})};
};

TEST_F(StraightLine, LengthIsTheDistanceBetweenItsEnds) {
  ASSERT_TRUE(spline.IsValid()) << spline.Error();
  EXPECT_NEAR(spline.Length(), 12.0F, 1e-4F);
  EXPECT_EQ(spline.SegmentCount(), 3U);
}

TEST_F(StraightLine, PositionsAndTangentsByDistanceFollowTheLine) {
  // Takes in both ends, the inner control points at 3 and 10, and places inside each segment, so
  // an error where two segments meet would show up.
  for (float d : {0.0F, 1.5F, 3.0F, 6.25F, 10.0F, 11.9F, 12.0F}) {
    SCOPED_TRACE(d);
    ExpectNear(spline.PositionByDistance(d, SplineSpace::Local), origin + direction * d, 1e-4F);
    ExpectNear(spline.TangentByDistance(d, SplineSpace::Local), direction, 1e-5F);
    // The combined sample is held to the same line and tolerances as the two separate calls, so
    // the ways of asking cannot drift apart.
    const SplineSample sample = spline.SampleByDistance(d, SplineSpace::Local);
    ExpectNear(sample.position, origin + direction * d, 1e-4F);
    ExpectNear(sample.tangent, direction, 1e-5F);
  }
}

TEST_F(StraightLine, NearestPointIsTheFootOfThePerpendicular) {
  // The cross product is square to the line, so moving 5 units along it leaves the foot of the
  // perpendicular at distance 7. With any other offset direction the expected answer would shift.
  const glm::vec3 across = glm::normalize(glm::cross(direction, glm::vec3(0.0F, 0.0F, 1.0F)));
  const SplineProjection hit = spline.NearestPoint(origin + direction * 7.0F + across * 5.0F, SplineSpace::Local);
  ASSERT_TRUE(hit.found);
  EXPECT_NEAR(hit.distance, 7.0F, 1e-4F);
  ExpectNear(hit.position, origin + direction * 7.0F, 1e-4F);
  EXPECT_NEAR(hit.parameter, spline.ParameterByDistance(7.0F), 1e-5F);
}

// An open spline clamps instead of wrapping: anything below zero gives the start and anything
// beyond the length gives the end, infinities included. NaN has no side to clamp to and is
// expected to give the start.
TEST_F(StraightLine, QueriesPastEitherEndClamp) {
  const float length = spline.Length();
  const glm::vec3 start = spline.ControlPoints().front();
  const glm::vec3 end = spline.ControlPoints().back();
  struct Case {
    float distance;
    float parameter;
    glm::vec3 position;
  };
  const float inf = std::numeric_limits<float>::infinity();
  const float nan = std::numeric_limits<float>::quiet_NaN();
  for (const Case& c : {Case{-5.0F, 0.0F, start}, Case{-inf, 0.0F, start}, Case{nan, 0.0F, start},
                        Case{length + 5.0F, 1.0F, end}, Case{inf, 1.0F, end}}) {
    SCOPED_TRACE(c.distance);
    // Compared exactly, because a clamped query must land on 0 or 1 itself. The position gets a
    // tolerance since it is still evaluated from the curve.
    EXPECT_EQ(spline.ParameterByDistance(c.distance), c.parameter);
    ExpectNear(spline.PositionByDistance(c.distance, SplineSpace::Local), c.position, 1e-4F);
  }
  EXPECT_EQ(spline.DistanceByParameter(-0.5F), 0.0F);
  EXPECT_EQ(spline.DistanceByParameter(1.5F), length);
  EXPECT_EQ(spline.DistanceByParameter(nan), 0.0F);

  // Points beyond the ends project onto the ends exactly.
  EXPECT_EQ(spline.NearestPoint(origin - direction * 4.0F + glm::vec3(0, 0, 1), SplineSpace::Local).distance, 0.0F);
  // The query lies 8 units past the end of the 12-unit line. Distance and parameter are compared
  // exactly, so a search that stops just short of the end fails.
  const SplineProjection beyond = spline.NearestPoint(origin + direction * 20.0F, SplineSpace::Local);
  EXPECT_EQ(beyond.distance, length);
  EXPECT_EQ(beyond.parameter, 1.0F);
}

// A circular arc -----------------------------------------------------------------

struct ArcCase {
  float radius;
  float sweepDegrees;
  // Counts both ends, so neighbours are sweepDegrees / (points - 1) apart: 37 points over 180
  // degrees stand 5 degrees apart.
  int points;
};

class CircularArc : public ::testing::TestWithParam<ArcCase> {};

TEST_P(CircularArc, LengthAndPositionsMatchTheCircle) {
  const ArcCase c = GetParam();
  const glm::vec3 centre(10.0F, 3.0F, -7.0F);
  const float sweep = c.sweepDegrees * kPi / 180.0F;
  const Spline spline(ArcPoints(centre, c.radius, sweep, c.points));
  ASSERT_TRUE(spline.IsValid()) << spline.Error();

  const float arcLength = c.radius * sweep;
  // Tolerances grow with the circle, so radius 50 and radius 200 are held to the same relative
  // accuracy. For the quarter circle of radius 50 the length is about 78.54 and may be off by
  // about 0.016.
  EXPECT_NEAR(spline.Length(), arcLength, 2e-4F * arcLength);
  for (int i = 0; i <= 40; ++i) {
    const float d = arcLength * static_cast<float>(i) / 40.0F;
    SCOPED_TRACE(d);
    const glm::vec3 p = spline.PositionByDistance(d, SplineSpace::Local);
    // On a circle the angle in radians is arc length over radius. Comparing with that angle tests
    // the spacing along the curve; the radius check below would pass even for a point that had
    // slid along the circle.
    const float angle = d / c.radius;
    ExpectNear(p, centre + c.radius * glm::vec3(std::cos(angle), 0.0F, std::sin(angle)), 2e-3F * c.radius);
    EXPECT_NEAR(glm::length(p - centre), c.radius, 5e-4F * c.radius);
    // The tangent of a circle is square to its radius. The end segments are
    // left out: there the curve leaves along the end chord, half a step off the circle's tangent.
    if (d > spline.DistanceOfControlPoint(1) && d < spline.DistanceOfControlPoint(spline.ControlPointCount() - 2)) {
      EXPECT_NEAR(glm::dot(spline.TangentByDistance(d, SplineSpace::Local), glm::normalize(p - centre)), 0.0F, 2e-3F);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Arcs, CircularArc,
                         ::testing::Values(ArcCase{50.0F, 90.0F, 20}, ArcCase{50.0F, 180.0F, 37},
                                           ArcCase{200.0F, 270.0F, 64}));

TEST(ClosedSpline, CircleLoopsAndWrapsDistances) {
  // Seventeen points over a full turn are 22.5 degrees apart, and the last lands back on the
  // first. Dropping it leaves 16 points, and the closing segment brings the segment count to 16 as
  // well. Keeping it would put two nearly equal points side by side at the seam.
  std::vector<glm::vec3> points = ArcPoints(glm::vec3(0.0F), 20.0F, 2.0F * kPi, 17);
  points.pop_back();  // the last point repeats the first
  const Spline spline(points, true);
  ASSERT_TRUE(spline.IsValid()) << spline.Error();
  const float length = spline.Length();
  EXPECT_NEAR(length, 2.0F * kPi * 20.0F, 1e-3F * length);
  EXPECT_EQ(spline.SegmentCount(), 16U);
  // A closed spline wraps where an open one clamps: length + 3 means 3, and -3 means length - 3.
  ExpectNear(spline.PositionByDistance(length + 3.0F, SplineSpace::Local),
             spline.PositionByDistance(3.0F, SplineSpace::Local), 1e-3F);
  ExpectNear(spline.PositionByDistance(-3.0F, SplineSpace::Local),
             spline.PositionByDistance(length - 3.0F, SplineSpace::Local), 1e-3F);
  // The seam is as smooth as the rest.
  ExpectNear(spline.TangentByDistance(length - 1e-3F, SplineSpace::Local),
             spline.TangentByDistance(0.0F, SplineSpace::Local), 1e-3F);
}

// Distance and parameter on a wavy track --------------------------------------------

TEST(HillTrack, LengthMatchesAFinePolyline) {
  const Spline spline(HillPoints(20));
  ASSERT_TRUE(spline.IsValid()) << spline.Error();
  // The polyline walks the same curve in 100000 chords and uses none of the spline's own distance
  // code, so the two lengths are independent. Chords cut corners, which is why this is a close
  // match and not an equality.
  EXPECT_NEAR(spline.Length(), static_cast<float>(test::PolylineLength(spline)), 1e-4F * spline.Length());
}

struct Track {
  // Becomes the ending of the test's name, so it must be unique in the suite and hold only
  // characters that a test name allows.
  const char* name;
  std::vector<glm::vec3> points;
};

class TrackShape : public ::testing::TestWithParam<Track> {};

// Goes from distance to parameter and back. A round trip alone would also pass if both conversions
// shared the same error, so the parameter is measured against a polyline too. The hairpin track
// matters here because distance changes very unevenly with parameter where it turns back.
TEST_P(TrackShape, DistanceAndParameterAreInverse) {
  const Spline spline(GetParam().points);
  ASSERT_TRUE(spline.IsValid()) << spline.Error();
  for (float fraction : {0.0F, 0.013F, 0.25F, 0.5F, 0.61F, 0.999F, 1.0F}) {
    const float d = fraction * spline.Length();
    SCOPED_TRACE(d);
    const float t = spline.ParameterByDistance(d);
    EXPECT_NEAR(spline.DistanceByParameter(t), d, 1e-3F);
    // Independent check: the polyline from the start to t is d long.
    EXPECT_NEAR(static_cast<float>(test::PolylineLength(spline, t, 20000)), d, 1e-3F + 1e-5F * d);
  }
  // Dense round trips reach every sub-interval, the sharp ones included.
  float worst = 0.0F;
  for (int i = 0; i <= 20000; ++i) {
    const float d = spline.Length() * static_cast<float>(i) / 20000.0F;
    // Only the largest error is kept and checked once after the loop, so a bad stretch gives one
    // failure and not thousands.
    worst = std::max(worst, std::fabs(spline.DistanceByParameter(spline.ParameterByDistance(d)) - d));
  }
  EXPECT_LT(worst, 2e-3F);
}

INSTANTIATE_TEST_SUITE_P(Tracks, TrackShape,
                         ::testing::Values(Track{"Hills", HillPoints(20)}, Track{"Hairpins", test::HairpinPoints(20)}),
                         [](const ::testing::TestParamInfo<Track>& c) { return std::string(c.param.name); });

TEST(HillTrack, ControlPointsSitAtTheirParametersAndDistances) {
  const std::vector<glm::vec3> points = HillPoints(20);
  const Spline spline(points);
  for (std::size_t i = 0; i < points.size(); ++i) {
    SCOPED_TRACE(i);
    // Control points are evenly spaced in parameter however far apart they lie. Twenty points on
    // an open spline make 19 segments, so point 1 is at 1/19, about 0.053.
    EXPECT_FLOAT_EQ(spline.ParameterOfControlPoint(i), static_cast<float>(i) / 19.0F);
    ExpectNear(spline.PositionByParameter(spline.ParameterOfControlPoint(i), SplineSpace::Local), points[i], 1e-3F);
    ExpectNear(spline.PositionByDistance(spline.DistanceOfControlPoint(i), SplineSpace::Local), points[i], 1e-3F);
  }
  // The last control point must give the length exactly, not nearly. An index past the end, such
  // as 500, clamps to the same value.
  EXPECT_EQ(spline.DistanceOfControlPoint(19), spline.Length());
  EXPECT_EQ(spline.DistanceOfControlPoint(500), spline.Length());
}

// Orientation --------------------------------------------------------------------

void ExpectFrameFollows(const glm::quat& rotation, const glm::vec3& tangent) {
  // Local +z is the forward axis of every frame, so turning it by the rotation must give the
  // tangent.
  ExpectNear(rotation * glm::vec3(0.0F, 0.0F, 1.0F), tangent, 1e-4F);
  EXPECT_NEAR(glm::length(rotation), 1.0F, 1e-5F);
}

TEST(HillTrack, RotationLooksAlongTheTangentWithALevelRightAxis) {
  const Spline spline(HillPoints(20));
  for (float d = 0.0F; d <= spline.Length(); d += 7.3F) {
    SCOPED_TRACE(d);
    const SplinePose pose = spline.PoseByDistance(d, SplineSpace::Local);
    ExpectFrameFollows(pose.rotation, pose.tangent);
    const glm::vec3 right = pose.rotation * glm::vec3(1.0F, 0.0F, 0.0F);
    const glm::vec3 up = pose.rotation * glm::vec3(0.0F, 1.0F, 0.0F);
    // A level right axis means no roll. An upside-down frame has a level right axis as well, so
    // the check on up is what rules that one out.
    EXPECT_NEAR(right.y, 0.0F, 1e-4F);
    EXPECT_GT(up.y, 0.5F);
    const glm::quat alone = spline.RotationByDistance(d, SplineSpace::Local);
    // A quaternion and its negative stand for the same rotation, so the dot product may be 1 or
    // -1. The absolute value accepts both.
    EXPECT_NEAR(std::fabs(glm::dot(alone, pose.rotation)), 1.0F, 1e-6F);
  }
}

// On the climb the tangent becomes parallel to the world up axis, which then no longer fixes a
// right axis. A frame built from world up alone could spin or flip there, so neighbouring samples
// are compared.
TEST(SteepTrack, FrameStaysSteadyThroughAVerticalClimb) {
  // Runs along +z, curls up and climbs straight up.
  const Spline spline(
      std::vector<glm::vec3>{{0, 0, 0}, {0, 0, 10}, {0, 0, 20}, {0, 10, 25}, {0, 25, 26}, {0, 45, 26}, {0, 65, 26}});
  ASSERT_TRUE(spline.IsValid()) << spline.Error();
  glm::vec3 previousUp = spline.PoseByDistance(0.0F, SplineSpace::Local).rotation * glm::vec3(0, 1, 0);
  for (float d = 0.25F; d <= spline.Length(); d += 0.25F) {
    SCOPED_TRACE(d);
    const SplinePose pose = spline.PoseByDistance(d, SplineSpace::Local);
    ExpectFrameFollows(pose.rotation, pose.tangent);
    const glm::vec3 up = pose.rotation * glm::vec3(0, 1, 0);
    // A dot product of 0.99 allows a turn of about 8 degrees between samples 0.25 apart. A flip to
    // the other side would give a value near -1.
    EXPECT_GT(glm::dot(up, previousUp), 0.99F);
    previousUp = up;
  }
  // At the top the track faces back, the way it curled.
  ExpectNear(previousUp, glm::vec3(0, 0, -1), 1e-3F);
}

// World frame --------------------------------------------------------------------

class WorldFrame : public ::testing::Test {
 protected:
  void SetUp() override {
    // The rightmost matrix acts first: the spline turns a quarter about y, then moves. Local +z
    // becomes world +x, so local (0, 0, 40) ends up at (140, 5, -20).
    localToWorld = glm::translate(glm::mat4(1.0F), glm::vec3(100.0F, 5.0F, -20.0F)) *
                   glm::rotate(glm::mat4(1.0F), 0.5F * kPi, glm::vec3(0, 1, 0));
    ASSERT_TRUE(spline.SetLocalToWorld(localToWorld));
  }
  glm::vec3 ToWorld(const glm::vec3& p) const { return glm::vec3(localToWorld * glm::vec4(p, 1.0F)); }

  Spline spline{HillPoints(12)};
  glm::mat4 localToWorld{1.0F};
};

TEST_F(WorldFrame, PositionsTangentsAndRotationsAreTransformed) {
  // Keeps the rotation and drops the translation, which must not affect directions. Tangents stay
  // unit length because the matrix has no scale.
  const glm::mat3 turn(localToWorld);
  for (float d : {0.0F, 33.0F, 170.5F, spline.Length()}) {
    SCOPED_TRACE(d);
    const glm::vec3 local = spline.PositionByDistance(d, SplineSpace::Local);
    ExpectNear(spline.PositionByDistance(d, SplineSpace::World), ToWorld(local), 1e-3F);
    const glm::vec3 localTangent = spline.TangentByDistance(d, SplineSpace::Local);
    ExpectNear(spline.TangentByDistance(d, SplineSpace::World), turn * localTangent, 1e-5F);
    const glm::quat world = spline.RotationByDistance(d, SplineSpace::World);
    ExpectFrameFollows(world, turn * localTangent);
    EXPECT_GT((world * glm::vec3(0, 1, 0)).y, 0.5F);
  }
}

TEST_F(WorldFrame, TangentInTheLocalFrameIgnoresTheTransform) {
  const Spline unmoved(HillPoints(12));
  for (float d : {12.0F, 99.0F}) {
    ExpectNear(spline.TangentByDistance(d, SplineSpace::Local), unmoved.TangentByDistance(d, SplineSpace::Local),
               1e-6F);
  }
}

TEST_F(WorldFrame, NearestPointOfAWorldPositionMatchesTheLocalQuery) {
  // A turn and a move keep all distances, so the same curve point is nearest in both frames and
  // the distance along the spline is unchanged. With a scaled matrix this comparison would not
  // hold.
  const glm::vec3 localQuery(3.0F, 20.0F, 123.0F);
  const SplineProjection local = spline.NearestPoint(localQuery, SplineSpace::Local);
  const SplineProjection world = spline.NearestPoint(ToWorld(localQuery), SplineSpace::World);
  ASSERT_TRUE(world.found);
  EXPECT_NEAR(world.distance, local.distance, 1e-3F);
  ExpectNear(world.position, ToWorld(local.position), 1e-3F);
}

TEST_F(WorldFrame, UpFollowsTheWorldReferenceWhenTheSplineIsTilted) {
  // Tilting the spline about its forward axis leaves the world up in charge.
  ASSERT_TRUE(spline.SetLocalToWorld(glm::rotate(glm::mat4(1.0F), 0.3F, glm::vec3(0, 0, 1))));
  const glm::quat rotation = spline.RotationByDistance(45.0F, SplineSpace::World);
  // A frame levelled in local space and then turned would keep the 0.3 radian tilt, giving a right
  // axis with y near 0.3 in place of 0.
  EXPECT_NEAR((rotation * glm::vec3(1, 0, 0)).y, 0.0F, 1e-4F);
}

TEST_F(WorldFrame, SingularOrNonFiniteMatricesAreRejected) {
  std::vector<std::string> messages;
  spline.SetErrorHandler([&](std::string_view m) { messages.emplace_back(m); });
  // Flattening y to zero leaves a matrix without an inverse, and a world query could not be
  // brought back to the local frame.
  EXPECT_FALSE(spline.SetLocalToWorld(glm::scale(glm::mat4(1.0F), glm::vec3(1.0F, 0.0F, 1.0F))));
  glm::mat4 broken(1.0F);
  broken[3][0] = std::numeric_limits<float>::quiet_NaN();
  EXPECT_FALSE(spline.SetLocalToWorld(broken));
  EXPECT_EQ(messages.size(), 2U);
  // A refused matrix must leave the earlier one in force, so a failed call changes nothing but the
  // message count, which goes up by one per call.
  EXPECT_EQ(spline.LocalToWorld(), localToWorld);
  EXPECT_TRUE(spline.IsValid());
}

// Degenerate input -----------------------------------------------------------------

struct DegenerateCase {
  const char* name;
  std::vector<glm::vec3> points;
  bool closed;
  // Only part of the message, matched as a substring, so the wording around it can change.
  const char* error;
};

class DegenerateSpline : public ::testing::TestWithParam<DegenerateCase> {};

TEST_P(DegenerateSpline, IsReportedAndEveryQueryStillAnswers) {
  const DegenerateCase& c = GetParam();
  std::vector<std::string> messages;
  Spline spline;
  spline.SetErrorHandler([&](std::string_view m) { messages.emplace_back(m); });
  spline.SetClosed(c.closed);
  // Drops whatever SetClosed reported on the still empty spline, so the count below covers
  // SetControlPoints alone.
  messages.clear();

  EXPECT_FALSE(spline.SetControlPoints(c.points));
  EXPECT_FALSE(spline.IsValid());
  EXPECT_THAT(spline.Error(), ::testing::HasSubstr(c.error));
  ASSERT_EQ(messages.size(), 1U);
  EXPECT_EQ(messages[0], spline.Error());

  glm::vec3 anchor(0.0F);  // the first finite control point, else the origin
  for (const glm::vec3& p : c.points) {
    // Looking at x is enough because kNan carries its NaN there. For the case that starts with
    // kNan the anchor becomes (0, 0, 9).
    if (std::isfinite(p.x)) {
      anchor = p;
      break;
    }
  }
  // From here on, each query must return its fallback: zero for lengths and parameters, the anchor
  // for positions, +z for tangents and no turn for rotations. World answers equal local ones
  // because no matrix was set.
  EXPECT_EQ(spline.Length(), 0.0F);
  EXPECT_EQ(spline.SegmentCount(), 0U);
  EXPECT_EQ(spline.ParameterByDistance(5.0F), 0.0F);
  EXPECT_EQ(spline.DistanceByParameter(0.5F), 0.0F);
  EXPECT_EQ(spline.DistanceOfControlPoint(1), 0.0F);
  EXPECT_EQ(spline.PositionByDistance(5.0F, SplineSpace::Local), anchor);
  EXPECT_EQ(spline.PositionByParameter(0.5F, SplineSpace::World), anchor);
  EXPECT_EQ(spline.TangentByDistance(5.0F, SplineSpace::World), glm::vec3(0, 0, 1));
  // The quaternion constructor takes w first, so this is the identity.
  EXPECT_EQ(spline.RotationByDistance(5.0F, SplineSpace::World), glm::quat(1, 0, 0, 0));
  const SplineProjection hit = spline.NearestPoint(glm::vec3(1, 2, 3), SplineSpace::World);
  EXPECT_FALSE(hit.found);
  EXPECT_EQ(hit.distance, 0.0F);
  EXPECT_EQ(hit.position, anchor);
}

const glm::vec3 kNan(std::numeric_limits<float>::quiet_NaN(), 0.0F, 0.0F);

// The closed cases differ from open ones: two points make an open spline but not a loop, and a
// loop also compares its last point with its first, hence "3 and 0" in the message.
INSTANTIATE_TEST_SUITE_P(
    Inputs, DegenerateSpline,
    ::testing::Values(
        DegenerateCase{"Empty", {}, false, "at least 2 control points but has 0"},
        DegenerateCase{"OnePoint", {{1, 2, 3}}, false, "at least 2 control points but has 1"},
        DegenerateCase{"ClosedPair", {{0, 0, 0}, {0, 0, 5}}, true, "at least 3 control points"},
        DegenerateCase{
            "Coincident", {{0, 0, 0}, {0, 0, 5}, {0, 0, 5}, {0, 0, 9}}, false, "control points 1 and 2 coincide"},
        DegenerateCase{"ClosedRepeatsFirst",
                       {{0, 0, 0}, {5, 0, 0}, {5, 0, 5}, {0, 0, 0}},
                       true,
                       "control points 3 and 0 coincide"},
        DegenerateCase{"NotANumber", {{0, 0, 0}, kNan, {0, 0, 9}}, false, "control point 1 is not finite"},
        DegenerateCase{"NotANumberFirst", {kNan, {0, 0, 9}}, false, "control point 0 is not finite"}),
    [](const ::testing::TestParamInfo<DegenerateCase>& c) { return std::string(c.param.name); });

TEST(SplineEditing, RecoversOnceThePointsAreFixedAndCountsRevisions) {
  // Two equal points make the spline invalid from the start. Moving the second one is enough to
  // rebuild it, clear the error and change the revision.
  Spline spline(std::vector<glm::vec3>{{0, 0, 0}, {0, 0, 0}});
  EXPECT_FALSE(spline.IsValid());
  const auto revision = spline.Revision();
  EXPECT_TRUE(spline.SetControlPoint(1, glm::vec3(0, 0, 8)));
  EXPECT_TRUE(spline.IsValid());
  EXPECT_TRUE(spline.Error().empty());
  EXPECT_NEAR(spline.Length(), 8.0F, 1e-4F);
  EXPECT_NE(spline.Revision(), revision);
  // Index 2 is one past the last point. The edit is refused without making the valid spline
  // invalid.
  EXPECT_FALSE(spline.SetControlPoint(2, glm::vec3(1.0F)));
  EXPECT_TRUE(spline.IsValid());
}

TEST(SplineEditing, NonFiniteQueryPositionFindsNothing) {
  const Spline spline(HillPoints(5));
  const SplineProjection hit = spline.NearestPoint(kNan, SplineSpace::World);
  EXPECT_FALSE(hit.found);
  EXPECT_EQ(hit.distance, 0.0F);
  // found is what tells this fallback from a real hit at the start of the spline, which would have
  // the same distance and position.
  EXPECT_EQ(hit.position, spline.ControlPoints().front());
}

}  // namespace
}  // namespace engine
