/*
 * Reads back the pixels of the sprites that the library paints, to check that the built-in ones
 * have content and that flags show their stripes in the given order. Both tests sample through one
 * helper, which maps a fraction of a sprite to a pixel of the texture it sits in.
 */
#include <gtest/gtest.h>

#include <array>
#include <cmath>

#include "UiFixture.h"

namespace {

using quendra::test::UiFixture;

class SpriteLibraryTest : public UiFixture {
 protected:
  static glm::vec4 PixelAt(const engine::Sprite& s, float u, float v) {  // u, v: 0…1 across the sprite, v from the top
    const engine::UiTexture& t = *s.Texture;
    // The position is truncated to a whole pixel, so a fraction of 1 would land just past the
    // sprite; callers stay below that.
    const int x = static_cast<int>(s.PixelRect.x + u * s.PixelRect.z);
    const int y = static_cast<int>(s.PixelRect.y + v * s.PixelRect.w);
    // Pixels are stored row by row with four bytes each.
    const std::size_t i =
        (static_cast<std::size_t>(y) * static_cast<std::size_t>(t.Width) + static_cast<std::size_t>(x)) * 4U;
    return glm::vec4(t.Pixels[i], t.Pixels[i + 1], t.Pixels[i + 2], t.Pixels[i + 3]) / 255.0F;
  }
};

TEST_F(SpriteLibraryTest, BuiltinSpritesShareOneAtlasAndHaveContent) {
  auto& sprites = ui.Sprites();
  // Visits each value from 0 to CupBronze, so a sprite numbered above CupBronze is not checked.
  for (int i = 0; i <= static_cast<int>(engine::BuiltinSprite::CupBronze); ++i) {
    SCOPED_TRACE(i);
    const auto sprite = sprites.Get(static_cast<engine::BuiltinSprite>(i));
    ASSERT_NE(sprite, nullptr);
    EXPECT_EQ(sprite->Texture, sprites.Texture());
    EXPECT_EQ(sprites.Find(sprite->Name), sprite);
    // Two points are sampled because a painted sprite may still be clear at one of them.
    EXPECT_GT(PixelAt(*sprite, 0.5F, 0.5F).a + PixelAt(*sprite, 0.5F, 0.8F).a, 0.5F) << "something is painted";
  }
  EXPECT_TRUE(sprites.Get(engine::BuiltinSprite::RoundedPanel)->HasBorder());
  EXPECT_LT(PixelAt(*sprites.Get(engine::BuiltinSprite::Circle), 0.01F, 0.01F).a, 0.01F)
      << "a circle's corners are clear";
}

TEST_F(SpriteLibraryTest, FlagsPaintTheirStripesInOrder) {
  const std::array<glm::vec4, 3> colors{glm::vec4(0, 0.2F, 0.6F, 1), glm::vec4(1, 1, 1, 1),
                                        glm::vec4(0.8F, 0.1F, 0.1F, 1)};
  const struct {
    engine::FlagStripes direction;
    glm::vec2 step;  // from one stripe centre to the next, in sprite fractions
  } cases[] = {{engine::FlagStripes::Horizontal, {0, 1.0F / 3}}, {engine::FlagStripes::Vertical, {1.0F / 3, 0}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.direction));
    const auto flag = ui.Sprites().Flag(colors, c.direction);
    ASSERT_NE(flag, nullptr);
    EXPECT_EQ(ui.Sprites().Flag(colors, c.direction), flag) << "painted once";
    // For horizontal stripes this is (0.5, 1/6), followed by 1/2 and 5/6, the centres of the three
    // stripes from the top.
    const glm::vec2 first = glm::vec2(0.5F) - c.step;
    for (int i = 0; i < 3; ++i) {
      const glm::vec2 at = first + c.step * static_cast<float>(i);
      const glm::vec4 got = PixelAt(*flag, at.x, at.y);
      // One step of an 8-bit channel is allowed, since a value such as 0.1 × 255 = 25.5 cannot be
      // stored exactly.
      for (int k = 0; k < 4; ++k) EXPECT_NEAR(got[k], colors[static_cast<std::size_t>(i)][k], 1.0F / 255.0F);
    }
  }
  // A single colour makes no flag, and the result is null instead of a plain sprite.
  EXPECT_EQ(ui.Sprites().Flag(std::span<const glm::vec4>(colors.data(), 1), engine::FlagStripes::Vertical), nullptr);
}

}  // namespace
