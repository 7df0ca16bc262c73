/*
 * Draws the leaderboard's flags in code and fills a container with them. Each flag is a function
 * that paints on a 60 × 40 pixel picture, with shared helpers for stripes and crosses. Create
 * walks the table, lets Make turn each painter into a named sprite, and adds the globe and the
 * default picture. Later shapes cover earlier ones, so the order of calls inside a painter is part
 * of the drawing. Boxes that reach a border run one pixel past it, so their own edges fall outside
 * the picture.
 */
#include "game/screens/leaderboard/CountryFlags.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <functional>
#include <glm/geometric.hpp>
#include <glm/vec2.hpp>
#include <glm/vec4.hpp>
#include <string>
#include <vector>

#include "engine/ui/SpriteLibrary.h"
#include "game/screens/common/PixelPainter.h"

namespace Game::Scripts::Models::Leaderboards {
namespace {

using glm::vec2;
using glm::vec4;
using Painter2D = ::Game::ZelkorTemplates::UI::Common::Scripts::PixelPainter;

// Turns 0–255 channels into opaque 0–1 colours: Rgb(206, 17, 38) gives about (0.81, 0.07, 0.15,
// 1).
constexpr vec4 Rgb(int r, int g, int b) {
  return {static_cast<float>(r) / 255.0F, static_cast<float>(g) / 255.0F, static_cast<float>(b) / 255.0F, 1.0F};
}

constexpr vec4 kWhite = Rgb(255, 255, 255);
constexpr vec4 kRed = Rgb(206, 17, 38);
constexpr vec4 kBlue = Rgb(0, 56, 147);
constexpr vec4 kGreen = Rgb(0, 146, 70);
constexpr vec4 kYellow = Rgb(252, 209, 22);
constexpr vec4 kBlack = Rgb(20, 20, 20);

// Flags are painted at this size (pixels).
constexpr float W = static_cast<float>(CountryFlags::Width);
constexpr float H = static_cast<float>(CountryFlags::Height);

// Splits the picture into equal bands, the first colour at x 0 or y 0. Each band is half a pixel
// wider on both sides, so neighbours overlap and leave no seam: the middle one of three vertical
// bands covers 19.5 to 40.5 instead of 20 to 40.
void Stripes(Painter2D& p, const std::vector<vec4>& colors, bool vertical) {
  const auto n = static_cast<float>(colors.size());
  for (std::size_t i = 0; i < colors.size(); ++i) {
    const float k0 = static_cast<float>(i) / n;
    const float k1 = static_cast<float>(i + 1) / n;
    if (vertical) {
      p.Box(k0 * W - 0.5F, -1.0F, k1 * W + 0.5F, H + 1.0F, colors[i]);
    } else {
      p.Box(-1.0F, k0 * H - 0.5F, W + 1.0F, k1 * H + 0.5F, colors[i]);
    }
  }
}

// A cross with its vertical bar centred at x (pixels) and the bars' half width.
void Cross(Painter2D& p, float x, float halfWidth, vec4 color) {
  p.Box(x - halfWidth, -1.0F, x + halfWidth, H + 1.0F, color);
  p.Box(-1.0F, H * 0.5F - halfWidth, W + 1.0F, H * 0.5F + halfWidth, color);
}

// A thin darker edge, so pale flags read on pale rows.
void Edge(Painter2D& p) {
  p.Fill(
      [](vec2 q) {
        // Distance to the nearest border. Negative results are painted, so only the outermost
        // pixel gets the quarter-strength black.
        const float inside = std::min({q.x, W - q.x, q.y, H - q.y});
        return inside > 1.0F ? 1.0F : -1.0F;
      },
      vec4(0.0F, 0.0F, 0.0F, 0.25F));
}

using Painter = std::function<void(Painter2D&)>;

// The colours are moved into the returned function, because it runs long after the arguments here
// are gone.
Painter Striped(std::vector<vec4> colors, bool vertical) {
  return [colors = std::move(colors), vertical](Painter2D& p) { Stripes(p, colors, vertical); };
}

// An inner colour with alpha 0, the default, means a plain cross 8 pixels wide. With an inner
// colour the outer cross is 12 wide and the inner one 6, which leaves a 3 pixel rim on each side.
// The vertical bar is centred at x 21.6, left of the middle.
Painter Nordic(vec4 field, vec4 cross, vec4 inner = vec4(0.0F)) {
  return [=](Painter2D& p) {
    p.Box(-1.0F, -1.0F, W + 1.0F, H + 1.0F, field);
    const float x = W * 0.36F;
    Cross(p, x, inner.a > 0.0F ? 6.0F : 4.0F, cross);
    if (inner.a > 0.0F) Cross(p, x, 3.0F, inner);
  };
}

void PaintUnionFlag(Painter2D& p) {
  constexpr float w = W;
  constexpr float h = H;
  const vec4 navy = Rgb(1, 33, 105);
  const vec4 red = Rgb(200, 16, 46);
  p.Box(-1.0F, -1.0F, w + 1.0F, h + 1.0F, navy);
  // Diagonals come first, white under red, so that the upright cross drawn afterwards covers their
  // meeting point. The upright cross is 12 pixels of white under 7 of red, which leaves 2.5 pixels
  // of white on each side.
  p.Band({0.0F, 0.0F}, {w, h}, 4.0F, kWhite);
  p.Band({0.0F, h}, {w, 0.0F}, 4.0F, kWhite);
  p.Band({0.0F, 0.0F}, {w, h}, 1.5F, red);
  p.Band({0.0F, h}, {w, 0.0F}, 1.5F, red);
  p.Box(w * 0.5F - 6.0F, -1.0F, w * 0.5F + 6.0F, h + 1.0F, kWhite);
  p.Box(-1.0F, h * 0.5F - 6.0F, w + 1.0F, h * 0.5F + 6.0F, kWhite);
  p.Box(w * 0.5F - 3.5F, -1.0F, w * 0.5F + 3.5F, h + 1.0F, red);
  p.Box(-1.0F, h * 0.5F - 3.5F, w + 1.0F, h * 0.5F + 3.5F, red);
}

void PaintStarsAndStripes(Painter2D& p) {
  constexpr float w = W;
  constexpr float h = H;
  const vec4 red = Rgb(178, 34, 52);
  // Even stripes are red, so the first and the last (0 and 12) both are: seven red and six white,
  // each about 3.1 pixels high.
  for (int i = 0; i < 13; ++i) {
    const float y0 = h * static_cast<float>(i) / 13.0F;
    p.Box(-1.0F, y0, w + 1.0F, y0 + h / 13.0F, i % 2 == 0 ? red : kWhite);
  }
  const float cantonW = w * 0.42F;
  // Seven stripes high, so the canton ends exactly on a stripe border at about 21.5 pixels.
  const float cantonH = h * 7.0F / 13.0F;
  p.Box(-1.0F, -1.0F, cantonW, cantonH, Rgb(60, 59, 110));
  // A reduced grid of 20 dots stands for the stars, since the canton is only about 25 × 21.5
  // pixels. The centres keep 3 pixels from its edges and are about 4.8 apart across and 5.2 down.
  for (int row = 0; row < 4; ++row) {
    for (int col = 0; col < 5; ++col) {
      p.Disc({3.0F + static_cast<float>(col) * (cantonW - 6.0F) / 4.0F,
              3.0F + static_cast<float>(row) * (cantonH - 6.0F) / 3.0F},
             0.9F, kWhite);
    }
  }
}

void PaintBrazil(Painter2D& p) {
  constexpr float w = W;
  constexpr float h = H;
  p.Box(-1.0F, -1.0F, w + 1.0F, h + 1.0F, Rgb(0, 151, 57));
  const vec2 c(w * 0.5F, h * 0.5F);
  // The sum is 1 on the rim of a diamond reaching 25.2 pixels sideways and 16 up and down, and
  // less inside. It changes by about 0.074 per pixel, so the factor 14 brings the value close to a
  // distance in pixels, as the other shapes give.
  p.Fill([=](vec2 q) { return (std::abs(q.x - c.x) / (w * 0.42F) + std::abs(q.y - c.y) / (h * 0.40F) - 1.0F) * 14.0F; },
         Rgb(254, 221, 0));
  p.Disc(c, h * 0.2F, Rgb(1, 33, 105));
}

void PaintGlobe(Painter2D& p) {
  constexpr float w = W;
  constexpr float h = H;
  p.Box(-1.0F, -1.0F, w + 1.0F, h + 1.0F, Rgb(38, 120, 220));
  const vec2 c(w * 0.5F, h * 0.5F);
  const float r = h * 0.36F;
  p.Fill([=](vec2 q) { return std::abs(glm::length(q - c) - r) - 1.3F; }, kWhite);
  // Stretching x by 2.2 before measuring squeezes the same ring to a half width of about 6.5
  // pixels, which reads as a meridian.
  p.Fill([=](vec2 q) { return std::abs(glm::length((q - c) * vec2(2.2F, 1.0F)) - r) - 1.3F; }, kWhite);
  p.Box(c.x - r, c.y - 1.1F, c.x + r, c.y + 1.1F, kWhite);
  p.Box(c.x - 1.1F, c.y - r, c.x + 1.1F, c.y + r, kWhite);
}

void PaintDefault(Painter2D& p) {
  constexpr float w = W;
  constexpr float h = H;
  p.Box(-1.0F, -1.0F, w + 1.0F, h + 1.0F, Rgb(150, 156, 168));
  p.Band({0.0F, h}, {w, 0.0F}, 3.0F, Rgb(196, 200, 210));
}

// One table row: the country code and the function that paints its flag.
struct FlagEntry {
  const char* Code;
  Painter Paint;
};

// Built anew at each call. A code entered twice would keep the later flag, because SetFlag
// replaces.
std::vector<FlagEntry> Table() {
  return {
      {"de", Striped({kBlack, kRed, Rgb(255, 206, 0)}, false)},
      {"fr", Striped({kBlue, kWhite, kRed}, true)},
      {"it", Striped({kGreen, kWhite, kRed}, true)},
      {"ie", Striped({Rgb(22, 155, 98), kWhite, Rgb(255, 136, 62)}, true)},
      {"be", Striped({kBlack, kYellow, Rgb(239, 51, 64)}, true)},
      {"ro", Striped({Rgb(0, 43, 127), kYellow, kRed}, true)},
      {"ng", Striped({Rgb(0, 135, 81), kWhite, Rgb(0, 135, 81)}, true)},
      {"ml", Striped({Rgb(20, 181, 58), kYellow, kRed}, true)},
      {"nl", Striped({Rgb(174, 28, 40), kWhite, Rgb(33, 70, 139)}, false)},
      {"ru", Striped({kWhite, Rgb(0, 57, 166), Rgb(213, 43, 30)}, false)},
      {"at", Striped({Rgb(200, 16, 46), kWhite, Rgb(200, 16, 46)}, false)},
      {"hu", Striped({Rgb(205, 42, 62), kWhite, Rgb(67, 111, 77)}, false)},
      {"bg", Striped({kWhite, Rgb(0, 150, 110), Rgb(214, 38, 18)}, false)},
      {"ee", Striped({Rgb(0, 114, 206), kBlack, kWhite}, false)},
      {"lt", Striped({Rgb(253, 185, 19), Rgb(0, 106, 68), Rgb(193, 39, 45)}, false)},
      {"pl", Striped({kWhite, Rgb(220, 20, 60)}, false)},
      {"ua", Striped({Rgb(0, 87, 183), Rgb(255, 215, 0)}, false)},
      {"id", Striped({Rgb(206, 17, 38), kWhite}, false)},
      {"jp",
       [](Painter2D& p) {
         p.Box(-1.0F, -1.0F, W + 1.0F, H + 1.0F, kWhite);
         p.Disc({W * 0.5F, H * 0.5F}, H * 0.3F, Rgb(188, 0, 45));
       }},
      {"bd",
       [](Painter2D& p) {
         p.Box(-1.0F, -1.0F, W + 1.0F, H + 1.0F, Rgb(0, 106, 78));
         // The disc's centre is at x 27, a little left of the middle at 30, unlike the centred one
         // above.
         p.Disc({W * 0.45F, H * 0.5F}, H * 0.3F, Rgb(244, 42, 65));
       }},
      {"se", Nordic(Rgb(0, 106, 167), Rgb(254, 204, 0))},
      {"dk", Nordic(Rgb(200, 16, 46), kWhite)},
      {"fi", Nordic(kWhite, Rgb(0, 47, 108))},
      {"no", Nordic(Rgb(186, 12, 47), kWhite, Rgb(0, 32, 91))},
      {"ch",
       [](Painter2D& p) {
         constexpr float cx = W * 0.5F;
         constexpr float cy = H * 0.5F;
         p.Box(-1.0F, -1.0F, W + 1.0F, H + 1.0F, Rgb(218, 41, 28));
         // Two bars of 7 × 24 pixels cross in the middle, leaving 8 pixels of field above and
         // below.
         p.Box(cx - 3.5F, cy - 12.0F, cx + 3.5F, cy + 12.0F, kWhite);
         p.Box(cx - 12.0F, cy - 3.5F, cx + 12.0F, cy + 3.5F, kWhite);
       }},
      {"gb", PaintUnionFlag},
      {"us", PaintStarsAndStripes},
      {"br", PaintBrazil},
  };
}

// The code becomes part of the sprite's name, and that name is what sharing goes by, so two
// different drawings must not use the same code.
std::shared_ptr<const engine::Sprite> Make(engine::SpriteLibrary* library, const std::string& code,
                                           const Painter& paint) {
  return Painter2D::Sprite(library, "Flag_" + code, CountryFlags::Width, CountryFlags::Height, [&paint](Painter2D& p) {
    paint(p);
    // The edge goes on last, so that it darkens the finished flag and is not painted over.
    Edge(p);
  });
}

}  // namespace

CountryFlagsContainer CountryFlags::Create(engine::SpriteLibrary* library) {
  CountryFlagsContainer container;
  for (const FlagEntry& entry : Table()) container.SetFlag(entry.Code, Make(library, entry.Code, entry.Paint));
  // The player's own flag: "rest of world".
  container.SetFlag("row", Make(library, "row", PaintGlobe));
  // Kept outside the table, so a random code never stands for it, whereas "row" is an ordinary
  // entry and can be picked.
  container.SetDefaultFlag(Make(library, "default", PaintDefault));
  return container;
}

}  // namespace Game::Scripts::Models::Leaderboards
