// The follow camera's clearance of the log chain: how high it must rise for logs at the camera, on the
// line of sight to the rider, and out of the way.

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "game/camera/CameraChainClearance.h"

namespace {

using CpiTemplate::Game::Scripts::CameraChainClearance;

TEST(CameraChainClearance, TheCameraRisesOnlyAsFarAsTheChainMakesItNeed) {
  const CameraChainClearance clearance;
  const glm::vec3 camera(0.0F, 15.0F, -27.0F);
  const glm::vec3 rider(0.0F, 1.6F, 0.0F);
  struct Case {
    const char* what;
    std::vector<glm::vec3> logs;
    float height;
  };
  // On the sight line halfway: camera.y * 0.5 + rider.y * 0.5 must clear the log's top (0.9) and the margin (1.4).
  const float halfway = (14.0F + 0.9F + 1.4F - 0.5F * 1.6F) / 0.5F;
  const Case cases[] = {
      {"a flat chain behind the rider", {{0, 0, -2}, {0, 0, -10}, {0, 0, -20}, {0, 0, -40}}, 15.0F},
      {"a log right at the camera", {{0, 15, -27}}, 27.0F},
      {"a log 5 units beside the camera", {{0, 15, -32}}, 15.0F + std::sqrt(144.0F - 25.0F)},
      {"a log on the line of sight, halfway", {{0, 14, -13.5F}}, halfway},
      {"a log high up beside the track", {{30, 40, -13.5F}}, 15.0F},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_NEAR(clearance.RequiredHeight(camera, rider, c.logs), c.height, 1e-3F);
  }
}

}  // namespace
