/*
 * Checks the vertices, draw commands and clip rectangles that images produce, and the raycast hits
 * that go with them. A test builds a small hierarchy through the fixture, calls Draw(), and reads
 * positions, colours and commands from the result; changing a property and drawing again shows its
 * effect. The counts rest on a quad having four vertices and six indices, and quads appear in draw
 * order, so vertex i belongs to quad i / 4. The last test drives the mesh builder directly,
 * without a canvas.
 */
#include <gtest/gtest.h>

#include "UiFixture.h"
#include "engine/ui/UiMeshBuilder.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Mask.h"
#include "engine/ui/RectMask2D.h"

namespace {

using quendra::test::Bounds;
using quendra::test::UiFixture;

class ImageTest : public UiFixture {};

// One fill setting and the part of the rect it should leave, given as fractions so that the
// expectation does not depend on where the bar lands on screen.
struct FillCase {
  const char* name;
  engine::ImageFillMethod method;
  // The meaning depends on the method: 0 and 1 are left and right for Horizontal, bottom and top
  // for Vertical, while Radial360 starts at the bottom for 0 and at the top for 2.
  int origin;
  bool clockwise;
  float amount;
  glm::vec2 expectedMin;  // in units of the rect: 0 at its left/bottom, 1 at its right/top
  glm::vec2 expectedMax;
};

TEST_F(ImageTest, FillAmountCutsTheGeometry) {
  auto& bar = MakeImage("Bar", nullptr, {0, 0}, {400, 100});
  bar.SetType(engine::ImageType::Filled);
  const engine::Rect rect = bar.GetRectTransform().ScreenRect();
  // Radial cases are checked by the bounds of what remains. A clockwise quarter from the top
  // sweeps towards the right and leaves the upper right quarter, (0.5, 0.5) to (1, 1); a clockwise
  // half from the bottom leaves the left half.
  const FillCase cases[] = {
      {"horizontal from the left", engine::ImageFillMethod::Horizontal, 0, true, 0.5F, {0, 0}, {0.5F, 1}},
      {"horizontal from the right", engine::ImageFillMethod::Horizontal, 1, true, 0.5F, {0.5F, 0}, {1, 1}},
      {"vertical from the bottom", engine::ImageFillMethod::Vertical, 0, true, 0.25F, {0, 0}, {1, 0.25F}},
      {"vertical from the top", engine::ImageFillMethod::Vertical, 1, true, 0.25F, {0, 0.75F}, {1, 1}},
      {"radial quarter from the top, clockwise",
       engine::ImageFillMethod::Radial360,
       2,
       true,
       0.25F,
       {0.5F, 0.5F},
       {1, 1}},
      {"radial half from the bottom, clockwise", engine::ImageFillMethod::Radial360, 0, true, 0.5F, {0, 0}, {0.5F, 1}},
      {"radial half from the bottom, anticlockwise",
       engine::ImageFillMethod::Radial360,
       0,
       false,
       0.5F,
       {0.5F, 0},
       {1, 1}},
      {"radial full", engine::ImageFillMethod::Radial360, 3, true, 1.0F, {0, 0}, {1, 1}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    bar.SetFillMethod(c.method);
    bar.SetFillOrigin(c.origin);
    bar.SetFillClockwise(c.clockwise);
    bar.SetFillAmount(c.amount);
    const auto [lo, hi] = Bounds(Draw().Vertices);
    // The fractions are scaled back to screen units here: filling half from the right expects lo.x
    // at rect.X + 0.5 * rect.Width and hi.x at the right edge.
    EXPECT_NEAR(lo.x, rect.X + c.expectedMin.x * rect.Width, 1e-2F);
    EXPECT_NEAR(lo.y, rect.Y + c.expectedMin.y * rect.Height, 1e-2F);
    EXPECT_NEAR(hi.x, rect.X + c.expectedMax.x * rect.Width, 1e-2F);
    EXPECT_NEAR(hi.y, rect.Y + c.expectedMax.y * rect.Height, 1e-2F);
  }
  // An empty fill has no vertices to take bounds of, so it is checked apart from the table, with
  // the radial method of the last case still set.
  bar.SetFillAmount(0.0F);
  EXPECT_TRUE(Draw().Vertices.empty());
}

TEST_F(ImageTest, HalfHorizontalFillKeepsTheLeftHalfOfTheTexture) {
  auto& bar = MakeImage("Bar", nullptr, {0, 0}, {400, 100});
  bar.SetSprite(ui.Sprites().Get(engine::BuiltinSprite::Coin));
  bar.SetType(engine::ImageType::Filled);
  bar.SetFillMethod(engine::ImageFillMethod::Horizontal);
  bar.SetFillAmount(0.5F);
  const auto& v = Draw().Vertices;
  // A straight cut shortens the one quad instead of adding geometry.
  ASSERT_EQ(v.size(), 4U);
  const auto& sprite = *bar.GetSprite();
  const float uMid = (sprite.UvBottomLeft().x + sprite.UvTopRight().x) * 0.5F;
  // v[0] is the bottom left corner and v[2] the top right. The texture must be cut along with the
  // shape: were the whole sprite squeezed into half the width, v[2] would carry the sprite's
  // right-hand u.
  EXPECT_NEAR(v[2].Uv.x, uMid, 1e-6F);
  EXPECT_NEAR(v[0].Uv.x, sprite.UvBottomLeft().x, 1e-6F);
}

TEST_F(ImageTest, SlicedImageKeepsItsBordersAndCanSkipTheCentre) {
  auto& panel = MakeImage("Panel", nullptr, {0, 0}, {500, 300});
  panel.SetSprite(ui.Sprites().Get(engine::BuiltinSprite::RoundedPanel));
  panel.SetType(engine::ImageType::Sliced);
  const engine::Rect rect = panel.GetRectTransform().ScreenRect();
  const float border = panel.GetSprite()->Border.x;
  const auto& v = Draw().Vertices;
  // A sliced sprite is a grid of three by three patches, 36 vertices in all.
  ASSERT_EQ(v.size(), 9U * 4U);
  // v[2] is the inner corner of the bottom left patch, so its offset from the rect's corner is the
  // drawn border size.
  EXPECT_NEAR(v[2].Position.x, rect.X + border, 1e-3F) << "the corner keeps its size however large the panel";
  EXPECT_NEAR(v[2].Position.y, rect.Y + border, 1e-3F);
  panel.SetPixelsPerUnitMultiplier(2.0F);
  // More pixels per unit make the border smaller: a multiplier of 2 halves it.
  EXPECT_NEAR(Draw().Vertices[2].Position.x, rect.X + border / 2.0F, 1e-3F);
  panel.SetFillCenter(false);
  // Leaving out the centre drops one patch of the nine, which leaves 32 vertices.
  EXPECT_EQ(Draw().Vertices.size(), 8U * 4U);
}

TEST_F(ImageTest, MaskClipsMaskableChildrenOnly) {
  auto& window = MakeImage("Window", nullptr, {0, 0}, {300, 200});
  auto& mask = window.GetGameObject().AddComponent<engine::Mask>();
  auto& clipped = MakeImage("Row", &window.GetGameObject(), {0, 0}, {600, 50});
  // Both children are 600 wide in a window of 300, so each would stick out if it were not clipped.
  auto& free = MakeImage("Player", &window.GetGameObject(), {0, 60}, {600, 50});
  free.SetMaskable(false);
  const engine::Rect windowRect = window.GetRectTransform().ScreenRect();

  const auto& d = Draw();
  // The clip state changes between neighbours, from none to the window and back to none, so the
  // three quads cannot share a command.
  ASSERT_EQ(d.Commands.size(), 3U);
  // A negative width in ClipRect.z marks a command without clipping.
  EXPECT_LT(d.Commands[0].ClipRect.z, 0.0F) << "the mask's own graphic is not clipped by itself";
  EXPECT_EQ(d.Commands[1].ClipRect, glm::vec4(windowRect.X, windowRect.Y, windowRect.Width, windowRect.Height));
  EXPECT_LT(d.Commands[2].ClipRect.z, 0.0F) << "a non-maskable child draws outside the mask";

  clipped.SetMaskable(false);
  free.SetMaskable(true);
  const auto& swapped = Draw();
  // Swapping the flags puts the two unclipped quads next to each other in draw order, so they
  // merge: 2 * 6 = 12 indices.
  ASSERT_EQ(swapped.Commands.size(), 2U) << "the unclipped mask graphic and row share one command";
  EXPECT_EQ(swapped.Commands[0].IndexCount, 12U);
  EXPECT_LT(swapped.Commands[0].ClipRect.z, 0.0F);
  EXPECT_GE(swapped.Commands[1].ClipRect.z, 0.0F);

  mask.SetShowMaskGraphic(false);
  EXPECT_EQ(Draw().Vertices.size(), 8U) << "only the two rows are drawn";
}

TEST_F(ImageTest, RectMaskPaddingShrinksTheClipAndNestedMasksIntersect) {
  auto& outer = MakeRect("Outer", nullptr, {0, 0}, {300, 300});
  // The padding is in the order left, bottom, right, top.
  outer.GetGameObject().AddComponent<engine::RectMask2D>().SetPadding({10, 20, 30, 40});
  auto& inner = MakeRect("Inner", &outer.GetGameObject(), {100, 0}, {200, 100});
  inner.GetGameObject().AddComponent<engine::RectMask2D>();
  MakeImage("Content", &inner.GetGameObject(), {0, 0}, {1000, 1000});
  const auto& d = Draw();
  ASSERT_EQ(d.Commands.size(), 1U);
  // The intersection takes the larger minimum and the smaller maximum per axis. In x that is 562.5
  // to 682.5, a width of 120 set by the inner left edge and the outer right padding; in y the
  // inner mask lies wholly inside, 1168 to 1268.
  const glm::vec2 c = Centre();
  // Outer clip: x 412.5+10 … 712.5-30, y 1068+20 … 1368-40; inner: x 562.5 … 762.5, y 1168 … 1268.
  EXPECT_EQ(d.Commands[0].ClipRect, glm::vec4(c.x, c.y - 50, 682.5F - c.x, 100));
}

TEST_F(ImageTest, DrawOrderFollowsSortingOrderThenSiblingOrderAndGroupsFade) {
  auto& top = MakeCanvas("Top", 5);
  auto& red = MakeImage("Red", &top.GetGameObject(), {0, 0}, {10, 10}, {1, 0, 0, 1});
  MakeImage("Green", nullptr, {0, 0}, {10, 10}, {0, 1, 0, 1});
  auto& blue = MakeImage("Blue", nullptr, {0, 0}, {10, 10}, {0, 0, 1, 1});
  // Gives one letter per quad in draw order, reading the first of its four vertices.
  auto order = [&] {
    std::string s;
    for (std::size_t i = 0; i < Draw().Vertices.size(); i += 4) {
      const glm::vec4 col = ui.DrawData().Vertices[i].Color;
      s += col.r > 0.5F ? 'R' : (col.g > 0.5F ? 'G' : 'B');
    }
    return s;
  };
  // Red was created before the others but sits on a canvas with sorting order 5, so it is drawn
  // last; Green and Blue follow their sibling order.
  EXPECT_EQ(order(), "GBR");
  blue.GetTransform().SetAsFirstSibling();
  EXPECT_EQ(order(), "BGR");
  top.SetSortingOrder(-1);
  EXPECT_EQ(order(), "RBG");

  auto& group = red.GetGameObject().AddComponent<engine::CanvasGroup>();
  group.SetAlpha(0.5F);
  // The canvas at order -1 is now drawn first, so vertex 0 belongs to Red, and its alpha of 1 is
  // multiplied by the group's 0.5.
  EXPECT_NEAR(Draw().Vertices[0].Color.a, 0.5F, 1e-6F);
  group.SetAlpha(0.0F);
  EXPECT_EQ(order(), "BG") << "a fully faded group draws nothing";
}

TEST_F(ImageTest, ANestedCanvasWithOverrideSortingIsALayerOfItsOwn) {
  auto& panel = MakeImage("Green", nullptr, {0, 0}, {400, 400}, {0, 1, 0, 1});
  auto& nested = MakeRect("Popup", &panel.GetGameObject(), {0, 0}, {300, 300}).GetGameObject();
  auto& popupCanvas = nested.AddComponent<engine::Canvas>();
  MakeImage("Red", &nested, {0, 0}, {200, 200}, {1, 0, 0, 1});
  auto& hud = MakeCanvas("Hud", 5);
  MakeImage("Blue", &hud.GetGameObject(), {0, 0}, {100, 100}, {0, 0, 1, 1});
  auto firstColours = [&] {
    std::string s;
    for (std::size_t i = 0; i < Draw().Vertices.size(); i += 4)
      s += ui.DrawData().Vertices[i].Color.r > 0.5F ? 'R' : (ui.DrawData().Vertices[i].Color.g > 0.5F ? 'G' : 'B');
    return s;
  };
  EXPECT_EQ(firstColours(), "GRB") << "without override sorting the nested canvas draws inline";
  popupCanvas.SetOverrideSorting(true);
  popupCanvas.SetSortingOrder(10);
  // Order 10 lifts the nested canvas above the Hud at 5, so Red moves from the middle to the end.
  EXPECT_EQ(firstColours(), "GBR");
  // The three images all cover the centre, and hits come topmost first, which has to agree with
  // the draw order.
  const auto hits = events.RaycastAll(Centre());
  ASSERT_EQ(hits.size(), 3U);
  EXPECT_EQ(quendra::test::NameOf(hits[0].HitObject.Get()), "Red");
  EXPECT_EQ(hits[0].SortingOrder, 10);
  // Vertices 8 to 11 are the third quad, Red. Its width of 200 puts the right edge 100 from the
  // centre.
  EXPECT_NEAR(Bounds(ui.DrawData().Vertices, 8, 4).second.x, Centre().x + 100, 1e-3F) << "laid out inside its parent";
}

TEST_F(ImageTest, AnUndrawnUiIsLaidOutEachFrameWithoutDrawData) {
  ui.SetDrawn(false);
  auto& image = MakeImage("Right", nullptr, {300, 0}, {100, 100});
  w.Step();
  EXPECT_TRUE(ui.DrawData().Commands.empty());
  EXPECT_TRUE(ui.DrawData().Vertices.empty());
  const glm::vec3 before = image.GetTransform().Position();
  w.World().GetApplication().SetScreenSize(static_cast<int>(kScreen.x) / 2, static_cast<int>(kScreen.y) / 2);
  w.Step();
  const glm::vec3 undrawn = image.GetTransform().Position();
  EXPECT_NE(undrawn, before) << "the smaller screen is laid out without drawing";
  // On the halved screen the centre is at a quarter of kScreen, and the image's offset of 300
  // shrinks to 150. The hit shows that raycasts use the new layout although nothing was drawn.
  const auto hits = events.RaycastAll(kScreen * 0.25F + glm::vec2(150.0F, 0.0F));
  ASSERT_EQ(hits.size(), 1U);
  EXPECT_EQ(quendra::test::NameOf(hits[0].HitObject.Get()), "Right");

  ui.SetDrawn(true);
  w.Step();
  EXPECT_EQ(image.GetTransform().Position(), undrawn) << "drawn, the layout is the same";
  EXPECT_EQ(ui.DrawData().Vertices.size(), 4U);
}

}  // namespace

namespace {

TEST(UiMeshBuilderCommands, EachCommandStartsAtItsFirstShape) {
  engine::UiDrawData data;
  engine::UiMeshBuilder builder(data);
  builder.AddQuad({0, 0}, {1, 1}, {0, 0}, {1, 1}, glm::vec4(1.0F));
  auto texture = std::make_shared<engine::UiTexture>();
  builder.SetTexture(texture);
  // A new texture between two quads forces a second command. It must start at index 6, after the
  // first quad's indices, or it would draw the first quad again with the wrong texture.
  builder.AddQuad({2, 2}, {3, 3}, {0, 0}, {1, 1}, glm::vec4(1.0F));
  ASSERT_EQ(data.Commands.size(), 2U);
  EXPECT_EQ(data.Commands[0].FirstIndex, 0U);
  EXPECT_EQ(data.Commands[1].FirstIndex, 6U);
  EXPECT_EQ(data.Commands[1].IndexCount, 6U);
}

}  // namespace
