// The screen share a gate block's projected bounds cover, which fades a block that would fill the screen.

#include <gtest/gtest.h>

#include <array>

#include <glm/gtc/quaternion.hpp>

#include "TestWorld.h"
#include "engine/camera/Camera.h"
#include "game/camera/GateFade.h"

namespace {

using CpiTemplate::Game::Scripts::GateFade;

TEST(GateFadeScreenCover, IsTheShareOfTheScreenTheBoxBoundsCover) {
  quendra::test::TestWorld w;
  auto& camera = w.Scene().CreateGameObject("Main Camera").AddComponent<engine::Camera>();  // at the origin, along +z
  camera.FieldOfView = 90.0F;  // at depth 10 the screen is 20 units tall and, at 2:1, 40 wide
  const GateFade::ScreenView view = GateFade::ViewOf(camera, 200, 100);
  const glm::quat quarterTurn = glm::angleAxis(glm::radians(90.0F), glm::vec3(0.0F, 1.0F, 0.0F));
  struct Case {
    const char* name;
    GateFade::Box box;
    float cover;
  };
  const std::array<Case, 5> cases{{
      {"ahead, a quarter across and a quarter up", {{0.0F, 0.0F, 10.0F}, {1, 0, 0, 0}, {5.0F, 2.5F, 1e-3F}}, 0.0625F},
      {"turned a quarter, the same bounds", {{0.0F, 0.0F, 10.0F}, quarterTurn, {1e-3F, 2.5F, 5.0F}}, 0.0625F},
      {"half off the right edge, cut at it", {{20.0F, 0.0F, 10.0F}, {1, 0, 0, 0}, {5.0F, 2.5F, 1e-3F}}, 0.03125F},
      {"beside the screen", {{100.0F, 0.0F, 10.0F}, {1, 0, 0, 0}, {5.0F, 2.5F, 1e-3F}}, 0.0F},
      {"reaching behind the camera", {{0.0F, 0.0F, 1.0F}, {1, 0, 0, 0}, {1.0F, 1.0F, 2.0F}}, 1.0F},
  }};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_NEAR(GateFade::ScreenCover(view, c.box), c.cover, 1e-4F);
  }
  EXPECT_EQ(GateFade::ScreenCover(GateFade::ViewOf(camera, 0, 0), cases[0].box), 0.0F) << "no screen, no cover";
}

}  // namespace
