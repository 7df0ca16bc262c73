/*
 * Checks text from layout to glyph quads: alignment, wrapping, tags, outlines, links, best fit,
 * and the lifetime of font atlases. Labels are made through the fixture, and Draw() yields the
 * vertices and commands to compare, with four vertices per visible glyph and none for a space.
 * Measurements such as line count and preferred height are asked of the label itself and follow
 * its current settings without a Draw() in between. The atlas tests depend on which sizes were
 * drawn before and which one is still shown.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "UiFixture.h"
#include "engine/ui/Font.h"
#include "engine/ui/Text.h"

namespace {

using quendra::test::Bounds;
using quendra::test::UiFixture;

class TextTest : public UiFixture {
 protected:
  engine::Text& MakeLabel(const std::string& text, glm::vec2 size, float fontSize = 60.0F) {
    auto& label = MakeRect("Label", nullptr, {0, 0}, size).GetGameObject().AddComponent<engine::Text>();
    label.SetFontSize(fontSize);
    label.SetText(text);
    return label;
  }
  // Counts quads, so outline copies would be counted as glyphs too.
  static std::size_t VisibleGlyphs(const engine::UiDrawData& d) { return d.Vertices.size() / 4; }
  // Draws a count-down label at four shrinking font sizes, each of which takes an atlas of its own.
  void ShrinkThroughFourSizes() {
    auto& label = MakeLabel("3", {400, 400}, 200.0F);
    // Each size is drawn before the next is set, so all four are really used, and 60 is the one
    // left on screen.
    for (float size : {200.0F, 150.0F, 100.0F, 60.0F}) {
      label.SetFontSize(size);
      Draw();
    }
  }
};

TEST_F(TextTest, GlyphQuadsLieInsideTheTextRectForEveryAlignment) {
  auto& label = MakeLabel("Hello, Quendra", {600, 200});
  const engine::Rect rect = label.GetRectTransform().ScreenRect();
  // Column and row choose which edge distance is checked for the anchor.
  const struct {
    engine::TextAnchor anchor;
    int column;  // 0 left, 1 centre, 2 right
    int row;     // 0 upper, 1 middle, 2 lower
  } cases[] = {{engine::TextAnchor::UpperLeft, 0, 0},
               {engine::TextAnchor::MiddleCenter, 1, 1},
               {engine::TextAnchor::LowerRight, 2, 2},
               {engine::TextAnchor::UpperCenter, 1, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.anchor));
    label.SetAlignment(c.anchor);
    const auto& d = Draw();
    ASSERT_EQ(VisibleGlyphs(d), 13U) << "every character but the space is a quad";
    EXPECT_TRUE(d.Commands.front().Texture->AlphaOnly);
    const auto [lo, hi] = Bounds(d.Vertices);
    EXPECT_GE(lo.x, rect.X - 0.5F);
    EXPECT_LE(hi.x, rect.X + rect.Width + 0.5F);
    EXPECT_GE(lo.y, rect.Y - 0.5F);
    EXPECT_LE(hi.y, rect.Y + rect.Height + 0.5F);
    // The ink sits where the alignment puts it (within a glyph's side bearing).
    const float slackX = 12.0F;
    // Holds the left gap, the offset between centres and the right gap, picked by column. The
    // middle one can be negative, hence the absolute value below.
    const float expectedX[] = {lo.x - rect.X, (lo.x + hi.x) * 0.5F - rect.Center().x, rect.X + rect.Width - hi.x};
    EXPECT_LT(std::abs(expectedX[c.column]), slackX);
    // A middle row has no edge to be near, so only upper and lower rows are measured. Screen y
    // grows upwards, which puts the upper gap at the top of the rect.
    if (c.row != 1) {
      const float gap = c.row == 0 ? rect.Y + rect.Height - hi.y : lo.y - rect.Y;
      EXPECT_LT(gap, 25.0F) << "the ink starts near the aligned edge";
    }
  }
}

TEST_F(TextTest, WrappingSplitsLinesAtSpacesAndNewlines) {
  auto& label = MakeLabel("one two three four five six", {300, 800});
  EXPECT_GT(label.LineCount(), 2);
  const engine::Rect rect = label.GetRectTransform().ScreenRect();
  const auto [lo, hi] = Bounds(Draw().Vertices);
  EXPECT_LE(hi.x, rect.X + rect.Width + 0.5F) << "no wrapped line is wider than the rect";
  EXPECT_GE(lo.x, rect.X - 0.5F);
  // One line comes to 60 * 1.164 = 69.84, so the tolerance of 30 still catches a height that is
  // wrong by a whole line.
  EXPECT_NEAR(label.PreferredHeight(), 60.0F * 1.164F * static_cast<float>(label.LineCount()), 30.0F);

  label.SetHorizontalOverflow(engine::HorizontalWrapMode::Overflow);
  EXPECT_EQ(label.LineCount(), 1);
  EXPECT_GT(label.PreferredWidth(), 300.0F);

  // The label is still in Overflow mode here: a newline breaks the line even when wrapping is off.
  label.SetText("up\ndown");
  EXPECT_EQ(label.LineCount(), 2);
  label.SetText("unbreakablewordthatgoeson");
  label.SetHorizontalOverflow(engine::HorizontalWrapMode::Wrap);
  EXPECT_GT(label.LineCount(), 1) << "a word wider than the rect breaks between characters";
}

TEST_F(TextTest, RichTextColourReachesTheVertices) {
  auto& label = MakeLabel("<color=#FF0000>Red</color>Blue<color=#00FF0080>G</color>", {900, 200});
  label.SetColor({0, 0, 1, 0.5F});
  const auto& v = Draw().Vertices;
  ASSERT_EQ(v.size(), 8U * 4U);
  for (std::size_t i = 0; i < v.size(); ++i) {
    SCOPED_TRACE(i);
    // Red fills vertices 0 to 11, Blue 12 to 27 and G the last four. A tag replaces the label's
    // blue but its alpha is multiplied in: 80 hex is about 0.502, times 0.5 gives 0.251, within
    // the tolerance of 0.25.
    const glm::vec4 expected =
        i < 12 ? glm::vec4(1, 0, 0, 0.5F) : (i < 28 ? glm::vec4(0, 0, 1, 0.5F) : glm::vec4(0, 1, 0, 0.25F));
    EXPECT_NEAR(v[i].Color.r, expected.r, 1e-3F);
    EXPECT_NEAR(v[i].Color.g, expected.g, 1e-3F);
    EXPECT_NEAR(v[i].Color.b, expected.b, 1e-3F);
    EXPECT_NEAR(v[i].Color.a, expected.a, 2e-3F) << "a tag keeps the label's alpha";
  }
}

TEST_F(TextTest, AnOutlineDrawsEightOffsetCopiesBehindTheGlyphs) {
  auto& label = MakeLabel("Hi", {900, 200});
  label.SetColor({1, 1, 1, 0.5F});
  // Copied rather than referenced, so that the plain vertices can still be compared after the next
  // Draw().
  const std::vector<engine::UiVertex> plain = Draw().Vertices;
  ASSERT_EQ(plain.size(), 2U * 4U);
  label.SetOutline({0, 0, 0.5F, 0.8F}, 3.0F);
  const auto& v = Draw().Vertices;
  // Eight outline copies and the glyphs themselves make nine sets, 72 vertices for two letters.
  ASSERT_EQ(v.size(), 9U * plain.size());
  for (std::size_t copy = 0; copy < 8; ++copy) {
    const engine::UiVertex& first = v[copy * plain.size()];
    // The offset has the full length of 3 in all eight directions, so diagonal copies lie no
    // farther out than straight ones.
    EXPECT_NEAR(glm::distance(first.Position, plain[0].Position), 3.0F, 1e-3F) << copy;
    // The outline's alpha of 0.8 times the label's 0.5 gives 0.4.
    EXPECT_NEAR(first.Color.a, 0.4F, 2e-3F) << "the outline keeps the label's alpha";
    EXPECT_NEAR(first.Color.b, 0.5F, 2e-3F);
  }
  for (std::size_t i = 0; i < plain.size(); ++i) {
    // The copies take the first 8 * 8 = 64 vertices, so the glyphs start at index 64.
    EXPECT_EQ(v[8 * plain.size() + i].Position, plain[i].Position) << "the glyphs come last, on top";
  }
  label.SetOutline({0, 0, 0, 0}, 3.0F);
  EXPECT_EQ(Draw().Vertices.size(), plain.size()) << "a clear outline draws nothing";
}

TEST_F(TextTest, BoldUsesTheBoldFaceAndUnknownTagsAreShown) {
  auto& label = MakeLabel("<b>B</b>B", {600, 200});
  const auto& bold = Draw();
  ASSERT_EQ(VisibleGlyphs(bold), 2U);
  ASSERT_EQ(bold.Commands.size(), 1U) << "both faces share the atlas, so the label is one command";
  const auto& v = bold.Vertices;
  EXPECT_NE(v[0].Uv, v[4].Uv) << "the bold B is a glyph of its own";
  // Vertices 0 to 3 are the bold letter and 4 to 7 the regular one; the difference between corners
  // 2 and 0 is a quad's width.
  EXPECT_GT(v[2].Position.x - v[0].Position.x, v[6].Position.x - v[4].Position.x) << "and wider";

  label.SetText("<i>x</i><color=red>y");
  // The first tag pair with its letter has 8 characters and the unclosed colour tag with its
  // letter has 12. None is a space, so each gives a quad.
  EXPECT_EQ(VisibleGlyphs(Draw()), 8U + 12U) << "tags this toolkit does not know stay text";
  label.SetRichText(false);
  label.SetText("<b>B</b>");
  EXPECT_EQ(VisibleGlyphs(Draw()), 8U);
}

TEST_F(TextTest, ALinkRegionIsHitUnderThePointer) {
  // The two links cover both ways of writing an id, with and without quotes.
  auto& label = MakeLabel("Read the <link=\"terms\">terms</link> and <link=privacy>privacy</link>", {1000, 200}, 40);
  const auto& regions = label.LinkRegions();
  ASSERT_EQ(regions.size(), 2U);
  EXPECT_EQ(regions[0].Id, "terms");
  // Link boxes are in the label's local space while FindIntersectingLink takes a screen point, so
  // the centres are converted first.
  const glm::vec2 onTerms = label.GetRectTransform().LocalPointToScreenPoint(regions[0].Box.Center());
  const glm::vec2 onPrivacy = label.GetRectTransform().LocalPointToScreenPoint(regions[1].Box.Center());
  // Going 150 units left from the middle of the first link lands on the plain words before it.
  const glm::vec2 onRead =
      label.GetRectTransform().LocalPointToScreenPoint(regions[0].Box.Center() - glm::vec2(150, 0));
  EXPECT_EQ(label.FindIntersectingLink(onTerms), "terms");
  EXPECT_EQ(label.FindIntersectingLink(onPrivacy), "privacy");
  EXPECT_EQ(label.FindIntersectingLink(onRead), std::nullopt);
  // Both links are on one line, so the second box must start after the first one ends.
  EXPECT_GT(regions[1].Box.X, regions[0].Box.X + regions[0].Box.Width);
}

TEST_F(TextTest, BestFitPicksTheLargestSizeThatFits) {
  auto& label = MakeLabel("A long message that must fit in a small box", {400, 150});
  label.SetBestFit(true);
  label.SetBestFitSizes(10, 120);
  const float size = label.AppliedFontSize();
  EXPECT_LT(size, 120.0F);
  EXPECT_GE(size, 10.0F);
  // Fixing the label at the chosen size with best fit off lets its height be measured on its own.
  // That size must fit into 150 and the next whole step must not, which shows it is the largest
  // and not merely one that fits.
  label.SetFontSize(size);
  label.SetBestFit(false);
  EXPECT_LE(label.PreferredHeight(), 150.0F + 0.01F);
  label.SetFontSize(size + 1);
  EXPECT_GT(label.PreferredHeight(), 150.0F) << "one size larger does not fit";
}

TEST_F(TextTest, GlyphsStaySharpOnAScaledCanvas) {
  w.World().GetApplication().SetScreenSize(450, 975);
  MakeLabel("Hi", {600, 200}, 100);
  const auto& d = Draw();
  // Rasterised at about 40 px on screen rather than at the 100-unit reference size.
  const engine::UiTexture& atlas = *d.Commands.front().Texture;
  // Limits the bounds to the first glyph, the one whose atlas height is measured below.
  const auto [lo, hi] = Bounds(d.Vertices, 0, 4);
  const float onScreen = hi.y - lo.y;
  // The difference in v between the quad's lower and upper corner, times the atlas height, is the
  // glyph's height in texels.
  const float inAtlas = (d.Vertices[0].Uv.y - d.Vertices[1].Uv.y) * static_cast<float>(atlas.Height);
  // A ratio of 1 means one texel per screen pixel. A glyph rasterised at 100 and shown at 40 would
  // give about 2.5.
  EXPECT_NEAR(inAtlas / onScreen, 1.0F, 0.2F);
}

// A count-down shrinking through font sizes leaves atlases behind; the sizes no text shows any more
// are released within a few seconds of frames, the one on screen stays and keeps drawing.
TEST_F(TextTest, AtlasesOfSizesNoLongerShownAreReleased) {
  ShrinkThroughFourSizes();
  const std::shared_ptr<engine::Font> font = ui.DefaultFont();
  ASSERT_NE(font, nullptr);
  const int atlasesSeen = font->AtlasCount();
  EXPECT_GE(atlasesSeen, 4);
  // The label goes on being drawn at size 60, so that atlas stays in use while the others go
  // unused for 480 frames.
  for (int frame = 0; frame < 480; ++frame) Draw();
  EXPECT_EQ(font->AtlasCount(), 1);
  const auto& d = Draw();
  ASSERT_EQ(VisibleGlyphs(d), 1U);
  EXPECT_TRUE(d.Commands.front().Texture->AlphaOnly);
  EXPECT_EQ(font->AtlasCount(), 1) << "drawing again needed no other size";
}

// At a level change the sizes no text holds go at once; the size on screen stays and draws as before.
TEST_F(TextTest, AtlasesNoTextHoldsAreReleasedAtOnce) {
  ShrinkThroughFourSizes();
  const std::shared_ptr<engine::Font> font = ui.DefaultFont();
  ASSERT_NE(font, nullptr);
  const int atlasesSeen = font->AtlasCount();
  ASSERT_GE(atlasesSeen, 4);
  // The return value is the number of atlases released, which is all but the one the label holds.
  // No idle frames are needed first.
  EXPECT_EQ(ui.ReleaseUnusedFontAtlases(), atlasesSeen - 1);
  EXPECT_EQ(font->AtlasCount(), 1);
  EXPECT_EQ(ui.ReleaseUnusedFontAtlases(), 0) << "the size on screen is held";
  const auto& d = Draw();
  ASSERT_EQ(VisibleGlyphs(d), 1U);
  EXPECT_EQ(font->AtlasCount(), 1) << "drawing again needed no other size";
}

TEST_F(TextTest, AMissingFontIsAnErrorNamingTheFile) {
  const auto result = ui.LoadDefaultFont("NoSuchFont.ttf");
  // The failure is reported twice, in the returned result and in the error log, and both must name
  // the file.
  ASSERT_FALSE(result.Ok());
  EXPECT_NE(result.ErrorMessage().find("NoSuchFont.ttf"), std::string::npos);
  EXPECT_TRUE(w.Log().Contains(engine::LogChannel::Error, "NoSuchFont.ttf"));
  // With no directories to search, Locate must fail and not find the font by some other way.
  ui.Fonts().SetSearchPath({});
  EXPECT_FALSE(ui.Fonts().Locate("DejaVuSans.ttf").Ok());
}

}  // namespace
