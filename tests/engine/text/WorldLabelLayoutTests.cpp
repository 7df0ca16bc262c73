// The frame layout of world labels: size bounds scaled to the screen, fading when too small to read,
// moved in from the edges, and never overlapping (moved aside or dropped).

#include <gtest/gtest.h>

#include <cmath>

#include <vector>

#include "engine/text/WorldLabelLayout.h"

namespace {

using engine::LayoutWorldLabels;
using engine::WorldLabelPlacement;
using engine::WorldLabelRequest;

// At this height pixel bounds apply one to one: a MinScreenHeight of 20 gives a label 20 pixels
// tall.
const glm::vec2 kScreen(450.0F, 975.0F);

// The fixed ratio of 1.5 makes a 20-pixel label 30 wide, which the edge and overlap cases below
// rely on.
WorldLabelRequest Label(glm::vec2 anchor, float pixelHeight, float distance = 50.0F) {
  WorldLabelRequest r;
  r.Anchor = anchor;
  r.PixelHeight = pixelHeight;
  r.Distance = distance;
  r.WidthPerHeight = 1.5F;
  return r;
}

// Per axis, d is the centre distance minus half the summed sizes, so it is negative where the
// spans cross. Both axes must be negative: two 20-tall labels whose centres are 20 apart in y give
// d.y = 0 and merely touch.
bool Overlap(const WorldLabelPlacement& a, const WorldLabelPlacement& b) {
  const glm::vec2 d = glm::abs(a.Center - b.Center) - (a.Size + b.Size) * 0.5F;
  return d.x < 0.0F && d.y < 0.0F;
}

TEST(WorldLabelLayout, SizeBoundsAreGivenForA975PixelScreenAndScaleWithIt) {
  WorldLabelRequest tiny = Label({225.0F, 500.0F}, 4.0F);
  tiny.MinScreenHeight = 20.0F;
  WorldLabelRequest huge = Label({225.0F, 200.0F}, 400.0F);
  huge.MaxScreenHeight = 40.0F;
  const auto at975 = LayoutWorldLabels({tiny, huge}, kScreen);
  EXPECT_FLOAT_EQ(at975[0].Size.y, 20.0F);
  EXPECT_FLOAT_EQ(at975[1].Size.y, 40.0F);
  // The width follows the bounded height, 20 * 1.5 = 30, not the requested height of 4.
  EXPECT_FLOAT_EQ(at975[0].Size.x, 30.0F);
  // Twice the screen height doubles both bounds, so the same requests come out at 40 and 80.
  const auto at1950 = LayoutWorldLabels({tiny, huge}, kScreen * 2.0F);
  EXPECT_FLOAT_EQ(at1950[0].Size.y, 40.0F);
  EXPECT_FLOAT_EQ(at1950[1].Size.y, 80.0F);
}

TEST(WorldLabelLayout, LabelsTooSmallToReadFadeOutAndGoAtSeventyPercentOfTheirReadableSize) {
  struct Case {
    float pixelHeight;
    float alpha;
    bool visible;
  };
  // With a readable size of 20, alpha falls linearly from 1 at 20 to 0 at 14: 17 gives (17 - 14) /
  // (20 - 14) = 0.5. At 14 itself the label already counts as not visible.
  const Case cases[] = {{30.0F, 1.0F, true}, {20.0F, 1.0F, true}, {17.0F, 0.5F, true}, {14.0F, 0.0F, false}, {5.0F, 0.0F, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pixelHeight);
    WorldLabelRequest r = Label({225.0F, 500.0F}, c.pixelHeight);
    r.FadeBelowScreenHeight = 20.0F;
    const auto p = LayoutWorldLabels({r}, kScreen)[0];
    EXPECT_NEAR(p.Alpha, c.alpha, 1e-4F);
    EXPECT_EQ(p.Visible, c.visible);
  }
}

TEST(WorldLabelLayout, LabelsAreMovedInFromTheEdgesAndDroppedWhenTheirAnchorIsOffScreen) {
  // The first label is 30 by 20, so centred on its anchor it would reach (460, 980) and has to
  // move in. The other two anchors lie outside the screen, left of 0 and above 975.
  const auto p = LayoutWorldLabels({Label({445.0F, 970.0F}, 20.0F), Label({-5.0F, 500.0F}, 20.0F),
                                    Label({225.0F, 1000.0F}, 20.0F)},
                                   kScreen);
  ASSERT_TRUE(p[0].Visible);
  EXPECT_LE(p[0].Center.x + p[0].Size.x * 0.5F, kScreen.x);
  EXPECT_LE(p[0].Center.y + p[0].Size.y * 0.5F, kScreen.y);
  EXPECT_FALSE(p[1].Visible);
  EXPECT_FALSE(p[2].Visible);
}

TEST(WorldLabelLayout, LabelsStayBelowTheKeptTopBandAndStillSpreadApart) {
  constexpr float kBand = 160.0F;
  // Screen y grows upwards, so the band covers 815 to 975. The labels anchored at 810 and 809
  // would reach 820 and 819 if left in place.
  const float below = kScreen.y - kBand;
  // One label inside the band, and two more piled just under it that must move down, not up into it.
  const auto p = LayoutWorldLabels({Label({225.0F, 950.0F}, 20.0F), Label({225.0F, below - 5.0F}, 20.0F),
                                    Label({225.0F, below - 6.0F}, 20.0F)},
                                   kScreen, kBand);
  for (const auto& label : p) {
    ASSERT_TRUE(label.Visible);
    EXPECT_LE(label.Center.y + label.Size.y * 0.5F, below);
  }
  EXPECT_GE(std::abs(p[1].Center.y - p[2].Center.y), p[1].Size.y);
}

TEST(WorldLabelLayout, AColumnOfLabelsSpreadsApartAndTheNearestKeepsItsPlace) {
  // Four gate blocks far off: their labels are taller than the blocks.
  std::vector<WorldLabelRequest> column;
  // Anchors 8 pixels apart under 20-pixel labels make neighbours collide. The distances run from
  // 300 to 303, so the first label is the nearest and must stay exactly on its anchor.
  for (int i = 0; i < 4; ++i) column.push_back(Label({225.0F, 600.0F + 8.0F * static_cast<float>(i)}, 20.0F, 300.0F + static_cast<float>(i)));
  const auto p = LayoutWorldLabels(column, kScreen);
  EXPECT_EQ(p[0].Center, column[0].Anchor);
  for (std::size_t i = 0; i < p.size(); ++i) {
    EXPECT_TRUE(p[i].Visible) << i;
    for (std::size_t j = 0; j < i; ++j) EXPECT_FALSE(Overlap(p[i], p[j])) << i << " and " << j;
  }
}

TEST(WorldLabelLayout, LabelsWithNoFreePlaceNearbyAreDroppedAndHigherPriorityWins) {
  std::vector<WorldLabelRequest> pile;
  for (int i = 0; i < 12; ++i) pile.push_back(Label({225.0F, 500.0F}, 20.0F, 10.0F + static_cast<float>(i)));
  pile.back().Priority = 1;  // the farthest, but it matters most
  const auto p = LayoutWorldLabels(pile, kScreen);
  // Priority outranks distance: the label at distance 21 keeps the shared anchor although eleven
  // others are nearer.
  EXPECT_EQ(p.back().Center, pile.back().Anchor);
  int shown = 0;
  for (std::size_t i = 0; i < p.size(); ++i) {
    if (!p[i].Visible) continue;
    ++shown;
    for (std::size_t j = 0; j < i; ++j) {
      if (p[j].Visible) {
        EXPECT_FALSE(Overlap(p[i], p[j])) << i << " and " << j;
      }
    }
  }
  // The bounds are loose on purpose of the layout's freedom: some labels must find room beside the
  // pile and some must be dropped, without fixing how many.
  EXPECT_GT(shown, 3);
  EXPECT_LT(shown, 12);
}

}  // namespace
