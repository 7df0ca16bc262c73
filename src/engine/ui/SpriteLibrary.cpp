/*
 * Paints the built-in pictures from distance functions and packs them into one texture atlas. The
 * constructor paints the fixed set, while Flag paints on request and uses the sprite's name as its
 * cache key. Both go through Add, which checks the pixels, reserves atlas space, copies them in
 * and registers the sprite by name. In the shape functions a negative distance is inside, min
 * joins shapes, max intersects them, and y grows downwards.
 */
#include "engine/ui/SpriteLibrary.h"

#include <fmt/format.h>

#include <algorithm>
#include <array>

#include "engine/core/Log.h"
#include "engine/ui/detail/SpritePainter.h"
#include "engine/ui/detail/TextureAtlas.h"

namespace engine {
namespace {

using detail::SdCapsule;
using detail::SdCircle;
using detail::SdHalfArc;
using detail::SdRoundedBox;
using detail::SpritePainter;
using glm::vec2;
using glm::vec4;

// The order must match both BuiltinSprite and the painted array in the constructor: Get uses the
// enum value as an index, and names are paired with pictures by position.
constexpr std::array<const char*, 10> kBuiltinNames{"WhitePixel", "RoundedPanel", "Circle",  "Coin",      "Hand",
                                                    "EmojiHappy", "EmojiSad",     "CupGold", "CupSilver", "CupBronze"};

vec4 Shade(vec4 c, float k) { return {glm::vec3(c) * k, c.a}; }

// Pixels on their way to Add: four bytes each, rows from the top. The border is in Sprite's order
// (left, bottom, right, top), and zero means no slicing.
struct Painted {
  int width;
  int height;
  std::vector<std::uint8_t> rgba;
  vec4 border{0.0F};
};

Painted PaintWhite() {
  SpritePainter p(4, 4);
  // A constant negative distance puts the whole picture inside the shape, so no edge gets
  // softened.
  p.Fill([](vec2) { return -1.0F; }, vec4(1.0F));
  return {4, 4, p.ToRgba8()};
}

Painted PaintPanel() {
  // White so that the image colour tints it; the border covers the corner radius and its antialiasing.
  constexpr int kSize = 96;
  constexpr float kRadius = 32.0F;
  SpritePainter p(kSize, kSize);
  // The half extent of 47.5 leaves half a pixel on each side for the soft edge. Corners end 32.5
  // pixels in, within the 34-pixel border, and 96 - 2 * 34 = 28 pixels remain to stretch.
  p.Fill([&](vec2 q) { return SdRoundedBox(q, vec2(48.0F), vec2(47.5F), kRadius); }, vec4(1.0F));
  return {kSize, kSize, p.ToRgba8(), vec4(34.0F)};
}

Painted PaintCircle() {
  SpritePainter p(128, 128);
  p.Fill([](vec2 q) { return SdCircle(q, vec2(64.0F), 63.0F); }, vec4(1.0F));
  return {128, 128, p.ToRgba8()};
}

Painted PaintCoin() {
  SpritePainter p(128, 128);
  const vec2 c(64.0F);
  const vec4 rim(0.80F, 0.52F, 0.06F, 1.0F);
  const vec4 gold(1.0F, 0.80F, 0.18F, 1.0F);
  // Later fills cover earlier ones, so the order matters: the gold disc of radius 52 leaves a rim
  // 10 pixels wide from this one of radius 62.
  p.Fill([&](vec2 q) { return SdCircle(q, c, 62.0F); }, rim);
  p.Fill([&](vec2 q) { return SdCircle(q, c, 52.0F); }, gold);
  // Taking the absolute distance minus 2.5 turns the disc into a ring 5 pixels wide, from radius
  // 39.5 to 44.5.
  p.Fill([&](vec2 q) { return std::abs(SdCircle(q, c, 42.0F)) - 2.5F; }, Shade(gold, 0.85F));
  // A raised bar in the middle and a soft highlight give the disc some relief.
  p.Fill([&](vec2 q) { return SdRoundedBox(q, c, vec2(9.0F, 24.0F), 4.0F); }, Shade(gold, 0.88F));
  p.Fill([&](vec2 q) { return SdCapsule(q, vec2(40.0F, 46.0F), vec2(50.0F, 34.0F), 5.0F); },
         vec4(1.0F, 1.0F, 1.0F, 0.45F));
  return {128, 128, p.ToRgba8()};
}

Painted PaintHand() {
  SpritePainter p(128, 128);
  // The parts are joined into one distance before filling, so the outline runs round the whole
  // hand and not round each finger.
  auto hand = [](vec2 q) {
    float d = SdCapsule(q, vec2(52.0F, 16.0F), vec2(52.0F, 70.0F), 11.0F);            // index finger
    d = std::min(d, SdRoundedBox(q, vec2(66.0F, 88.0F), vec2(28.0F, 22.0F), 14.0F));  // palm
    d = std::min(d, SdCircle(q, vec2(72.0F, 64.0F), 11.0F));                          // folded fingers
    d = std::min(d, SdCircle(q, vec2(86.0F, 67.0F), 10.0F));
    d = std::min(d, SdCircle(q, vec2(97.0F, 73.0F), 9.0F));
    d = std::min(d, SdCapsule(q, vec2(40.0F, 92.0F), vec2(28.0F, 72.0F), 9.0F));  // thumb
    return d;
  };
  p.FillOutlined(hand, vec4(1.0F), vec4(0.18F, 0.18F, 0.22F, 1.0F), 4.0F);
  p.FillOutlined([](vec2 q) { return SdRoundedBox(q, vec2(68.0F, 116.0F), vec2(24.0F, 7.0F), 3.0F); },
                 vec4(0.45F, 0.70F, 1.0F, 1.0F), vec4(0.18F, 0.18F, 0.22F, 1.0F), 3.0F);
  return {128, 128, p.ToRgba8()};
}

Painted PaintEmoji(bool happy) {
  SpritePainter p(128, 128);
  const vec4 face(1.0F, 0.82F, 0.20F, 1.0F);
  const vec4 dark(0.36F, 0.22F, 0.10F, 1.0F);
  p.FillOutlined([](vec2 q) { return SdCircle(q, vec2(64.0F), 58.0F); }, face, vec4(0.90F, 0.58F, 0.08F, 1.0F), 3.0F);
  p.Fill([](vec2 q) { return std::min(SdCircle(q, vec2(44.0F, 52.0F), 8.0F), SdCircle(q, vec2(84.0F, 52.0F), 8.0F)); },
         dark);
  if (happy) {
    p.Fill([](vec2 q) { return SdHalfArc(q, vec2(64.0F, 70.0F), 28.0F, 5.0F, true); }, dark);
    p.Fill(
        [](vec2 q) { return std::min(SdCircle(q, vec2(30.0F, 76.0F), 9.0F), SdCircle(q, vec2(98.0F, 76.0F), 9.0F)); },
        vec4(1.0F, 0.45F, 0.35F, 0.45F));
  } else {
    // The frown is the upper half of its circle, so the centre sits low: 104 - 24 puts the top of
    // the arc at y = 80.
    p.Fill([](vec2 q) { return SdHalfArc(q, vec2(64.0F, 104.0F), 24.0F, 5.0F, false); }, dark);
    p.Fill([](vec2 q) { return SdCapsule(q, vec2(88.0F, 64.0F), vec2(90.0F, 76.0F), 4.0F); },
           vec4(0.35F, 0.65F, 1.0F, 0.9F));
  }
  return {128, 128, p.ToRgba8()};
}

Painted PaintCup(vec4 metal) {
  SpritePainter p(128, 128);
  auto cup = [](vec2 q) {
    // The term 34 - q.y is negative below y = 34, so the intersection cuts away the upper half of
    // the disc.
    float d = std::max(SdCircle(q, vec2(64.0F, 34.0F), 36.0F), 34.0F - q.y);        // bowl (lower half disc)
    d = std::min(d, SdRoundedBox(q, vec2(64.0F, 32.0F), vec2(38.0F, 6.0F), 3.0F));  // rim
    // A ring from radius 10 to 18, kept left of x = 34 so that it does not show beyond the bowl on
    // the inner side. The right handle mirrors it about x = 64: 28 becomes 100 and 34 becomes 94.
    d = std::min(d, std::max(std::abs(SdCircle(q, vec2(28.0F, 46.0F), 14.0F)) - 4.0F, q.x - 34.0F));  // handles
    d = std::min(d, std::max(std::abs(SdCircle(q, vec2(100.0F, 46.0F), 14.0F)) - 4.0F, 94.0F - q.x));
    d = std::min(d, SdRoundedBox(q, vec2(64.0F, 84.0F), vec2(7.0F, 14.0F), 2.0F));   // stem
    d = std::min(d, SdRoundedBox(q, vec2(64.0F, 100.0F), vec2(18.0F, 5.0F), 2.0F));  // plinth
    d = std::min(d, SdRoundedBox(q, vec2(64.0F, 112.0F), vec2(28.0F, 8.0F), 3.0F));  // base
    return d;
  };
  p.FillOutlined(cup, metal, Shade(metal, 0.62F), 3.0F);
  // Highlight on the bowl, kept inside it.
  p.Fill([](vec2 q) { return std::max(SdCapsule(q, vec2(44.0F, 42.0F), vec2(48.0F, 58.0F), 4.0F), 34.0F - q.y); },
         vec4(1.0F, 1.0F, 1.0F, 0.55F));
  return {128, 128, p.ToRgba8()};
}

Painted PaintFlag(std::span<const vec4> colors, FlagStripes direction) {
  constexpr int kWidth = 60;
  constexpr int kHeight = 40;
  SpritePainter p(kWidth, kHeight);
  const auto n = static_cast<float>(colors.size());
  const vec2 centre(30.0F, 20.0F);
  const vec2 half(29.5F, 19.5F);
  // Stripe i covers the share from i/n up to but not including (i+1)/n, so neighbours neither
  // overlap nor leave a gap. With three horizontal stripes the middle one runs from y = 13.33 to
  // 26.67 of 40.
  for (std::size_t i = 0; i < colors.size(); ++i) {
    const float from = static_cast<float>(i) / n;
    const float to = static_cast<float>(i + 1) / n;
    p.Fill(
        [&](vec2 q) {
          const float along = direction == FlagStripes::Horizontal ? q.y / kHeight : q.x / kWidth;
          // Stripes meet edge to edge: only the outer edge of the flag is antialiased.
          const float band = (along < from || along >= to) ? 1.0F : -1.0F;
          return std::max(band, SdRoundedBox(q, centre, half, 4.0F));
        },
        colors[i]);
  }
  p.Fill([&](vec2 q) { return std::abs(SdRoundedBox(q, centre, half, 4.0F)) - 0.75F; }, vec4(0.0F, 0.0F, 0.0F, 0.25F));
  return {kWidth, kHeight, p.ToRgba8()};
}

}  // namespace

SpriteLibrary::SpriteLibrary() : _atlas(std::make_unique<detail::TextureAtlas>(512, 512, 2048, 2, false)) {
  std::array<Painted, 10> painted{PaintWhite(),
                                  PaintPanel(),
                                  PaintCircle(),
                                  PaintCoin(),
                                  PaintHand(),
                                  PaintEmoji(true),
                                  PaintEmoji(false),
                                  PaintCup(vec4(1.0F, 0.78F, 0.16F, 1.0F)),
                                  PaintCup(vec4(0.80F, 0.83F, 0.88F, 1.0F)),
                                  PaintCup(vec4(0.80F, 0.50F, 0.26F, 1.0F))};
  for (std::size_t i = 0; i < painted.size(); ++i) {
    auto& pic = painted[i];
    // The result is stored even if Add returns null, which keeps later sprites at the index of
    // their enum value.
    _builtins.push_back(Add(kBuiltinNames[i], pic.width, pic.height, pic.rgba, pic.border));
  }
}

// Defined here because destroying the unique_ptr needs the complete TextureAtlas, which the header
// only declares.
SpriteLibrary::~SpriteLibrary() = default;

std::shared_ptr<const Sprite> SpriteLibrary::Get(BuiltinSprite sprite) const {
  return _builtins[static_cast<std::size_t>(sprite)];
}

std::shared_ptr<const Sprite> SpriteLibrary::Find(std::string_view name) const {
  // The map's std::less<> comparator allows a lookup by string_view without building a string.
  const auto it = _byName.find(name);
  return it != _byName.end() ? it->second : nullptr;
}

std::shared_ptr<const Sprite> SpriteLibrary::Flag(std::span<const glm::vec4> stripeColors, FlagStripes direction) {
  if (stripeColors.size() < 2 || stripeColors.size() > 3) {
    Log::Format(LogChannel::Error, "[SpriteLibrary] a flag needs 2 or 3 stripes, got {0}", stripeColors.size());
    return nullptr;
  }
  // The name doubles as the cache key: direction, then each colour as hex bytes. White over red
  // gives "Flag/H/FFFFFFFF/FF0000FF". A channel of 0.5 rounds from 127.5 to 128, or 80 in hex, so
  // colours that round to the same bytes share one sprite.
  std::string name = direction == FlagStripes::Horizontal ? "Flag/H" : "Flag/V";
  for (const vec4& c : stripeColors) {
    name += fmt::format("/{0:02X}{1:02X}{2:02X}{3:02X}", static_cast<int>(std::lround(c.r * 255.0F)),
                        static_cast<int>(std::lround(c.g * 255.0F)), static_cast<int>(std::lround(c.b * 255.0F)),
                        static_cast<int>(std::lround(c.a * 255.0F)));
  }
  if (auto existing = Find(name)) return existing;
  Painted pic = PaintFlag(stripeColors, direction);
  // A failed Add registers nothing, so a later request for the same flag paints and tries again.
  return Add(std::move(name), pic.width, pic.height, pic.rgba);
}

std::shared_ptr<const Sprite> SpriteLibrary::Add(std::string name, int width, int height,
                                                 std::span<const std::uint8_t> rgba, glm::vec4 border) {
  // Four bytes per pixel: a 128 x 128 picture needs at least 65536. A longer buffer is accepted.
  if (width <= 0 || height <= 0 || rgba.size() < static_cast<std::size_t>(width * height) * 4U) {
    Log::Format(LogChannel::Error, "[SpriteLibrary] sprite '{0}' has no pixels for {1} x {2}", name, width, height);
    return nullptr;
  }
  const auto at = _atlas->Reserve(width, height);
  if (!at) {
    Log::Format(LogChannel::Error, "[SpriteLibrary] no room for sprite '{0}' ({1} x {2})", name, width, height);
    return nullptr;
  }
  // Pixels go in before the sprite is registered, so a sprite found by name already has its
  // picture.
  _atlas->WriteRgba(*at, width, height, rgba);
  auto sprite = std::make_shared<Sprite>();
  sprite->Name = name;
  sprite->Texture = _atlas->Texture();
  sprite->PixelRect =
      vec4(static_cast<float>(at->x), static_cast<float>(at->y), static_cast<float>(width), static_cast<float>(height));
  sprite->Border = border;
  std::shared_ptr<const Sprite> shared = std::move(sprite);
  // Adding a name again replaces the entry for Find. Sprites handed out earlier stay alive with
  // their holders, and Get still returns the built-in, which _builtins holds separately.
  _byName[std::move(name)] = shared;
  return shared;
}

std::shared_ptr<const UiTexture> SpriteLibrary::Texture() const { return _atlas->Texture(); }

}  // namespace engine
