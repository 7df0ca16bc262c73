/*
 * Checks how the canvas scale factor follows from the screen size and the match value, and that
 * rects laid out in reference units land on the right pixels. The reference is 1125 × 2436 units.
 * The layout tests set the application's screen size and call Draw() before they read any screen
 * rect.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "UiFixture.h"

namespace {

using quendra::test::UiFixture;

class CanvasScalerTest : public UiFixture {};

TEST_F(CanvasScalerTest, ReferenceLayoutScalesToASmallerWindow) {
  w.World().GetApplication().SetScreenSize(450, 975);
  auto& corner = MakeRect("TopRight", nullptr, {-100, -100}, {100, 100});
  corner.SetAnchors({1, 1}, {1, 1});
  auto& full = MakeRect("Full", nullptr, {0, 0}, {0, 0});
  full.StretchToParent();
  Draw();

  // Halfway between matching the width (× 0.4) and the height (× 975/2436): their geometric mean.
  const float expected = std::sqrt(450.0F / 1125.0F * 975.0F / 2436.0F);
  // The tolerance is tight enough to tell the mean, about 0.40012, from the width ratio 0.4 and
  // the height ratio of about 0.40025.
  EXPECT_NEAR(canvas->ScaleFactor(), expected, 1e-5F);
  EXPECT_NEAR(canvas->ReferenceSize().x, 450.0F / expected, 1e-2F);
  const engine::Rect r = corner.ScreenRect();
  // Its centre sits 100 units in from the corner, so its outer edges are 50 units in.
  EXPECT_NEAR(r.X + r.Width, 450.0F - 50.0F * expected, 1e-3F);
  EXPECT_NEAR(r.Y + r.Height, 975.0F - 50.0F * expected, 1e-3F);
  EXPECT_NEAR(r.Width, 100.0F * expected, 1e-3F);
  const engine::Rect screen = full.ScreenRect();
  EXPECT_NEAR(screen.X, 0.0F, 1e-3F);
  EXPECT_NEAR(screen.Y, 0.0F, 1e-3F);
  EXPECT_NEAR(screen.Width, 450.0F, 1e-3F);
  EXPECT_NEAR(screen.Height, 975.0F, 1e-3F);
}

TEST_F(CanvasScalerTest, MatchPicksTheAxisThatDecides) {
  auto* scaler = canvas->GetGameObject().GetComponent<engine::CanvasScaler>();
  const struct {
    float match;
    glm::vec2 screen;
    float expected;
  } cases[] = {
      {0.0F, {450, 975}, 0.4F},
      {1.0F, {450, 975}, 975.0F / 2436.0F},
      {0.5F, {1125, 2436}, 1.0F},
      {0.5F, {2250, 1218}, 1.0F},  // twice as wide, half as tall: the log average cancels out
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.match);
    scaler->SetMatchWidthOrHeight(c.match);
    // The screen size is passed in as an argument, so these rows need neither a resize nor a draw.
    EXPECT_NEAR(scaler->ComputeScaleFactor(c.screen), c.expected, 1e-5F);
  }
}

TEST_F(CanvasScalerTest, ResizingTheScreenRelaysOutTheCanvas) {
  auto& full = MakeRect("Full", nullptr, {0, 0}, {0, 0});
  full.StretchToParent();
  // This draw lays the rect out at the starting size, so the second one has to notice the new size
  // instead of keeping the finished layout.
  Draw();
  w.World().GetApplication().SetScreenSize(900, 1800);
  Draw();
  EXPECT_NEAR(full.ScreenRect().Width, 900.0F, 1e-3F);
  EXPECT_NEAR(full.ScreenRect().Height, 1800.0F, 1e-3F);
}

}  // namespace
