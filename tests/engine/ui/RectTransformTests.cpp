/*
 * Checks how anchors, pivot, offsets and size place a rect in its parent, and how these values
 * follow when the parent, the transform or the hierarchy changes. World corners are compared in
 * screen pixels, with corner 0 at the bottom left and corner 2 at the top right of an unrotated
 * rect. Some values are read straight after a setter and others after a draw, which shows that a
 * layout pass does not disturb them.
 */
#include <gtest/gtest.h>

#include "UiFixture.h"
#include "engine/math/MathUtil.h"

namespace {

using quendra::test::UiFixture;

class RectTransformTest : public UiFixture {};

struct LayoutCase {
  const char* name;
  glm::vec2 anchorMin;
  glm::vec2 anchorMax;
  glm::vec2 pivot;
  // Runs from the anchor point to the pivot. For the top bar the anchor is the parent's top edge
  // at 1318, so −10 puts the bar's top at 1308 and, with a height of 60, its bottom at 1248.
  glm::vec2 anchoredPosition;
  // Added to the span between the anchors, so it equals the size only when the anchors coincide.
  // Stretched over 400 × 200, (−20, −40) leaves 380 × 160.
  glm::vec2 sizeDelta;
  glm::vec2 expectedSize;
  glm::vec2 expectedBottomLeft;  // screen pixels
};

TEST_F(RectTransformTest, AnchorsPivotAndOffsetsPlaceTheRectInItsParent) {
  // Parent: 400 × 200 centred on the screen, so its rect spans (362.5, 1118)…(762.5, 1318).
  auto& parent = MakeRect("Parent", nullptr, {0, 0}, {400, 200});
  // In the last row the pivot sits on the parent's centre (562.5, 1218). The bottom left is 0.25 ×
  // 100 and 0.75 × 40 away from it, at (537.5, 1188).
  const LayoutCase cases[] = {
      {"centred", {0.5F, 0.5F}, {0.5F, 0.5F}, {0.5F, 0.5F}, {0, 0}, {100, 50}, {100, 50}, {512.5F, 1193}},
      {"bottom-left corner", {0, 0}, {0, 0}, {0, 0}, {10, 20}, {100, 50}, {100, 50}, {372.5F, 1138}},
      {"top-right corner", {1, 1}, {1, 1}, {1, 1}, {-10, -20}, {100, 50}, {100, 50}, {652.5F, 1248}},
      {"stretched with margins", {0, 0}, {1, 1}, {0.5F, 0.5F}, {0, 0}, {-20, -40}, {380, 160}, {372.5F, 1138}},
      {"top bar", {0, 1}, {1, 1}, {0.5F, 1}, {0, -10}, {0, 60}, {400, 60}, {362.5F, 1248}},
      {"off-centre pivot", {0.5F, 0.5F}, {0.5F, 0.5F}, {0.25F, 0.75F}, {0, 0}, {100, 40}, {100, 40}, {537.5F, 1188}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto& rt = MakeRect(c.name, &parent.GetGameObject(), {0, 0}, c.sizeDelta);
    rt.SetAnchors(c.anchorMin, c.anchorMax);
    rt.SetPivot(c.pivot);
    // The position comes last, so the value checked below is the one set here whatever the anchor
    // and pivot setters do to it.
    rt.SetAnchoredPosition(c.anchoredPosition);
    EXPECT_NEAR(rt.GetRect().Width, c.expectedSize.x, 1e-3F);
    EXPECT_NEAR(rt.GetRect().Height, c.expectedSize.y, 1e-3F);
    const auto corners = rt.WorldCorners();
    EXPECT_NEAR(corners[0].x, c.expectedBottomLeft.x, 1e-3F);
    EXPECT_NEAR(corners[0].y, c.expectedBottomLeft.y, 1e-3F);
    EXPECT_NEAR(corners[2].x, c.expectedBottomLeft.x + c.expectedSize.x, 1e-3F);
    EXPECT_EQ(rt.AnchoredPosition(), c.anchoredPosition);
  }
}

TEST_F(RectTransformTest, SizeWithCurrentAnchorsAndOffsetsAgree) {
  auto& parent = MakeRect("Parent", nullptr, {0, 0}, {400, 200});
  auto& rt = MakeRect("Child", &parent.GetGameObject(), {0, 0}, {0, 0});
  rt.SetAnchors({0, 0}, {1, 0.5F});
  rt.SetSizeWithCurrentAnchors(engine::RectAxis::Horizontal, 300);
  rt.SetSizeWithCurrentAnchors(engine::RectAxis::Vertical, 30);
  EXPECT_EQ(rt.GetRect().Size(), glm::vec2(300, 30));
  // The anchors span 400 × 100 of the parent, so a size of 300 × 30 needs a delta of (−100, −70).
  EXPECT_EQ(rt.SizeDelta(), glm::vec2(-100, -70));
  rt.SetOffsetMin({10, 0});
  rt.SetOffsetMax({-10, 0});
  // The offsets move the corners in from the anchors: 10 from each side leaves 380 of 400, and
  // zero vertically leaves the full 100.
  EXPECT_EQ(rt.GetRect().Size(), glm::vec2(380, 100));
  EXPECT_EQ(rt.OffsetMin(), glm::vec2(10, 0));
}

TEST_F(RectTransformTest, ResizingTheParentKeepsAnchoredPositions) {
  auto& parent = MakeRect("Parent", nullptr, {0, 0}, {400, 200});
  auto& rt = MakeRect("Child", &parent.GetGameObject(), {0, 0}, {50, 50});
  rt.SetAnchors({1, 1}, {1, 1});
  rt.SetAnchoredPosition({-25, -25});
  // The child's centre is 25 in from the parent's top right corner and the child is 50 wide, so
  // its right edge must move out with the parent's, from 200 to 300 past the centre.
  parent.SetSizeDelta({600, 300});
  Draw();
  EXPECT_EQ(rt.AnchoredPosition(), glm::vec2(-25, -25));
  EXPECT_NEAR(rt.WorldCorners()[2].x, Centre().x + 300, 1e-3F) << "still flush with the parent's right edge";
}

TEST_F(RectTransformTest, MovingTheTransformMovesTheAnchoredPosition) {
  auto& rt = MakeRect("Coin", nullptr, {0, 0}, {50, 50});
  rt.SetAnchors({0, 0}, {0, 0});
  rt.SetAnchoredPosition({100, 100});
  // A tween of the local position, say: the anchored position follows it.
  const glm::vec3 local = rt.GetTransform().LocalPosition();
  rt.GetTransform().SetLocalPosition(local + glm::vec3(-300, 0, 0));
  EXPECT_EQ(rt.AnchoredPosition(), glm::vec2(-200, 100));
  // The layout pass must take over the moved position and not restore the one set through
  // SetAnchoredPosition.
  Draw();
  EXPECT_EQ(rt.AnchoredPosition(), glm::vec2(-200, 100));
  EXPECT_EQ(rt.GetTransform().LocalPosition().x, local.x - 300);
}

TEST_F(RectTransformTest, ReparentingKeepsTheOnScreenPlacement) {
  auto& a = MakeRect("A", nullptr, {-200, 300}, {400, 400});
  auto& b = MakeRect("B", nullptr, {250, -100}, {300, 300});
  auto& item = MakeRect("Item", &a.GetGameObject(), {30, 40}, {80, 80});
  const auto before = item.WorldCorners();
  item.GetTransform().SetParent(&b.GetTransform(), true);
  Draw();
  const auto after = item.WorldCorners();
  for (int i = 0; i < 4; ++i)
    EXPECT_NEAR(glm::distance(before[static_cast<std::size_t>(i)], after[static_cast<std::size_t>(i)]), 0.0F, 1e-3F);
  // The item is at (−200 + 30, 300 + 40) = (−170, 340) from the screen centre and B is at (250,
  // −100), so relative to B it ends up at (−420, 440).
  EXPECT_NEAR(item.AnchoredPosition().x, -200 + 30 - 250, 1e-3F);
  EXPECT_NEAR(item.AnchoredPosition().y, 300 + 40 + 100, 1e-3F);
}

TEST_F(RectTransformTest, ScaleAndRotationApplyToCornersAndPointTests) {
  auto& rt = MakeRect("Card", nullptr, {0, 0}, {200, 100});
  rt.GetTransform().SetLocalScale({2, 2, 1});
  rt.GetTransform().SetLocalEulerAngles({0, 0, 90});
  // Rotated a quarter turn and doubled: 200 tall and 400 wide becomes 400 tall and 200 wide.
  const engine::Rect screen = rt.ScreenRect();
  EXPECT_NEAR(screen.Width, 200, 1e-2F);
  EXPECT_NEAR(screen.Height, 400, 1e-2F);
  // The turned card reaches 100 sideways and 200 up. Without the rotation both of these answers
  // would be reversed.
  EXPECT_TRUE(rt.ContainsScreenPoint(Centre({0, 190})));
  EXPECT_FALSE(rt.ContainsScreenPoint(Centre({190, 0})));
  const auto local = rt.ScreenPointToLocalPoint(Centre({-20, 60}));
  ASSERT_TRUE(local.has_value());
  // Undoing the quarter turn takes (−20, 60) to (60, 20), and undoing the scale of 2 gives (30,
  // 10).
  EXPECT_NEAR(local->x, 30, 1e-3F);
  EXPECT_NEAR(local->y, 10, 1e-3F);
  const glm::vec2 back = rt.LocalPointToScreenPoint(*local);
  EXPECT_NEAR(glm::distance(back, Centre({-20, 60})), 0.0F, 1e-3F);
}

}  // namespace
