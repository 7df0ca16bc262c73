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

namespace Game::Scripts::Models::Leaderboards {
namespace {

using glm::vec2;
using glm::vec4;

constexpr vec4 Rgb(int r, int g, int b) {
  return {static_cast<float>(r) / 255.0F, static_cast<float>(g) / 255.0F, static_cast<float>(b) / 255.0F, 1.0F};
}

constexpr vec4 kWhite = Rgb(255, 255, 255);
constexpr vec4 kRed = Rgb(206, 17, 38);
constexpr vec4 kBlue = Rgb(0, 56, 147);
constexpr vec4 kGreen = Rgb(0, 146, 70);
constexpr vec4 kYellow = Rgb(252, 209, 22);
constexpr vec4 kBlack = Rgb(20, 20, 20);

// A small software painter: shapes are distance functions in pixel units (x right, y down),
// filled with one pixel of antialiasing over what is already painted.
class FlagPainter {
 public:
  static constexpr int W = CountryFlags::Width;
  static constexpr int H = CountryFlags::Height;

  FlagPainter() : _pixels(static_cast<std::size_t>(W * H), vec4(0.0F)) {}

  void Fill(const std::function<float(vec2)>& sdf, vec4 color) {
    for (int y = 0; y < H; ++y) {
      for (int x = 0; x < W; ++x) {
        const float d = sdf(vec2(static_cast<float>(x) + 0.5F, static_cast<float>(y) + 0.5F));
        const float coverage = std::clamp(0.5F - d, 0.0F, 1.0F);
        if (coverage <= 0.0F) continue;
        vec4& dst = _pixels[static_cast<std::size_t>(y * W + x)];
        const float a = color.a * coverage;
        const float outA = a + dst.a * (1.0F - a);
        if (outA <= 0.0F) continue;
        const glm::vec3 rgb = (glm::vec3(color) * a + glm::vec3(dst) * dst.a * (1.0F - a)) / outA;
        dst = vec4(rgb, outA);
      }
    }
  }
  /// An axis-aligned box from (x0, y0) to (x1, y1) in pixels.
  void Box(float x0, float y0, float x1, float y1, vec4 color) {
    Fill([=](vec2 p) { return std::max({x0 - p.x, p.x - x1, y0 - p.y, p.y - y1}); }, color);
  }
  void Disc(vec2 centre, float radius, vec4 color) {
    Fill([=](vec2 p) { return glm::length(p - centre) - radius; }, color);
  }
  /// A band of the given half width along the line through a and b.
  void Band(vec2 a, vec2 b, float halfWidth, vec4 color) {
    const vec2 n = glm::normalize(vec2(b.y - a.y, a.x - b.x));
    Fill([=](vec2 p) { return std::abs(glm::dot(p - a, n)) - halfWidth; }, color);
  }
  void Stripes(const std::vector<vec4>& colors, bool vertical) {
    const auto n = static_cast<float>(colors.size());
    for (std::size_t i = 0; i < colors.size(); ++i) {
      const float k0 = static_cast<float>(i) / n;
      const float k1 = static_cast<float>(i + 1) / n;
      if (vertical) {
        Box(k0 * W - 0.5F, -1.0F, k1 * W + 0.5F, H + 1.0F, colors[i]);
      } else {
        Box(-1.0F, k0 * H - 0.5F, W + 1.0F, k1 * H + 0.5F, colors[i]);
      }
    }
  }
  /// A cross with its vertical bar centred at x (pixels) and its bar half width.
  void Cross(float x, float halfWidth, vec4 color) {
    Box(x - halfWidth, -1.0F, x + halfWidth, H + 1.0F, color);
    Box(-1.0F, H * 0.5F - halfWidth, W + 1.0F, H * 0.5F + halfWidth, color);
  }
  /// A thin darker edge, so pale flags read on pale rows.
  void Edge() {
    Fill(
        [](vec2 p) {
          const float inside = std::min({p.x, W - p.x, p.y, H - p.y});
          return inside > 1.0F ? 1.0F : -1.0F;
        },
        vec4(0.0F, 0.0F, 0.0F, 0.25F));
  }
  std::vector<std::uint8_t> Rgba8() const {
    std::vector<std::uint8_t> out(_pixels.size() * 4U);
    for (std::size_t i = 0; i < _pixels.size(); ++i) {
      for (int c = 0; c < 4; ++c) {
        out[i * 4U + static_cast<std::size_t>(c)] =
            static_cast<std::uint8_t>(std::lround(std::clamp(_pixels[i][c], 0.0F, 1.0F) * 255.0F));
      }
    }
    return out;
  }

 private:
  std::vector<vec4> _pixels;
};

using Painter = std::function<void(FlagPainter&)>;

std::function<void(FlagPainter&)> Striped(std::vector<vec4> colors, bool vertical) {
  return [colors = std::move(colors), vertical](FlagPainter& p) { p.Stripes(colors, vertical); };
}

std::function<void(FlagPainter&)> Nordic(vec4 field, vec4 cross, vec4 inner = vec4(0.0F)) {
  return [=](FlagPainter& p) {
    p.Box(-1.0F, -1.0F, FlagPainter::W + 1.0F, FlagPainter::H + 1.0F, field);
    const float x = FlagPainter::W * 0.36F;
    p.Cross(x, inner.a > 0.0F ? 6.0F : 4.0F, cross);
    if (inner.a > 0.0F) p.Cross(x, 3.0F, inner);
  };
}

void PaintUnionFlag(FlagPainter& p) {
  constexpr float w = FlagPainter::W;
  constexpr float h = FlagPainter::H;
  const vec4 navy = Rgb(1, 33, 105);
  const vec4 red = Rgb(200, 16, 46);
  p.Box(-1.0F, -1.0F, w + 1.0F, h + 1.0F, navy);
  p.Band({0.0F, 0.0F}, {w, h}, 4.0F, kWhite);
  p.Band({0.0F, h}, {w, 0.0F}, 4.0F, kWhite);
  p.Band({0.0F, 0.0F}, {w, h}, 1.5F, red);
  p.Band({0.0F, h}, {w, 0.0F}, 1.5F, red);
  p.Box(w * 0.5F - 6.0F, -1.0F, w * 0.5F + 6.0F, h + 1.0F, kWhite);
  p.Box(-1.0F, h * 0.5F - 6.0F, w + 1.0F, h * 0.5F + 6.0F, kWhite);
  p.Box(w * 0.5F - 3.5F, -1.0F, w * 0.5F + 3.5F, h + 1.0F, red);
  p.Box(-1.0F, h * 0.5F - 3.5F, w + 1.0F, h * 0.5F + 3.5F, red);
}

void PaintStarsAndStripes(FlagPainter& p) {
  constexpr float w = FlagPainter::W;
  constexpr float h = FlagPainter::H;
  const vec4 red = Rgb(178, 34, 52);
  for (int i = 0; i < 13; ++i) {
    const float y0 = h * static_cast<float>(i) / 13.0F;
    p.Box(-1.0F, y0, w + 1.0F, y0 + h / 13.0F, i % 2 == 0 ? red : kWhite);
  }
  const float cantonW = w * 0.42F;
  const float cantonH = h * 7.0F / 13.0F;
  p.Box(-1.0F, -1.0F, cantonW, cantonH, Rgb(60, 59, 110));
  for (int row = 0; row < 4; ++row) {
    for (int col = 0; col < 5; ++col) {
      p.Disc({3.0F + static_cast<float>(col) * (cantonW - 6.0F) / 4.0F,
              3.0F + static_cast<float>(row) * (cantonH - 6.0F) / 3.0F},
             0.9F, kWhite);
    }
  }
}

void PaintBrazil(FlagPainter& p) {
  constexpr float w = FlagPainter::W;
  constexpr float h = FlagPainter::H;
  p.Box(-1.0F, -1.0F, w + 1.0F, h + 1.0F, Rgb(0, 151, 57));
  const vec2 c(w * 0.5F, h * 0.5F);
  p.Fill([=](vec2 q) { return (std::abs(q.x - c.x) / (w * 0.42F) + std::abs(q.y - c.y) / (h * 0.40F) - 1.0F) * 14.0F; },
         Rgb(254, 221, 0));
  p.Disc(c, h * 0.2F, Rgb(1, 33, 105));
}

void PaintGlobe(FlagPainter& p) {
  constexpr float w = FlagPainter::W;
  constexpr float h = FlagPainter::H;
  p.Box(-1.0F, -1.0F, w + 1.0F, h + 1.0F, Rgb(38, 120, 220));
  const vec2 c(w * 0.5F, h * 0.5F);
  const float r = h * 0.36F;
  p.Fill([=](vec2 q) { return std::abs(glm::length(q - c) - r) - 1.3F; }, kWhite);
  p.Fill([=](vec2 q) { return std::abs(glm::length((q - c) * vec2(2.2F, 1.0F)) - r) - 1.3F; }, kWhite);
  p.Box(c.x - r, c.y - 1.1F, c.x + r, c.y + 1.1F, kWhite);
  p.Box(c.x - 1.1F, c.y - r, c.x + 1.1F, c.y + r, kWhite);
}

void PaintDefault(FlagPainter& p) {
  constexpr float w = FlagPainter::W;
  constexpr float h = FlagPainter::H;
  p.Box(-1.0F, -1.0F, w + 1.0F, h + 1.0F, Rgb(150, 156, 168));
  p.Band({0.0F, h}, {w, 0.0F}, 3.0F, Rgb(196, 200, 210));
}

struct FlagEntry {
  const char* Code;
  Painter Paint;
};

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
       [](FlagPainter& p) {
         p.Box(-1.0F, -1.0F, FlagPainter::W + 1.0F, FlagPainter::H + 1.0F, kWhite);
         p.Disc({FlagPainter::W * 0.5F, FlagPainter::H * 0.5F}, FlagPainter::H * 0.3F, Rgb(188, 0, 45));
       }},
      {"bd",
       [](FlagPainter& p) {
         p.Box(-1.0F, -1.0F, FlagPainter::W + 1.0F, FlagPainter::H + 1.0F, Rgb(0, 106, 78));
         p.Disc({FlagPainter::W * 0.45F, FlagPainter::H * 0.5F}, FlagPainter::H * 0.3F, Rgb(244, 42, 65));
       }},
      {"se", Nordic(Rgb(0, 106, 167), Rgb(254, 204, 0))},
      {"dk", Nordic(Rgb(200, 16, 46), kWhite)},
      {"fi", Nordic(kWhite, Rgb(0, 47, 108))},
      {"no", Nordic(Rgb(186, 12, 47), kWhite, Rgb(0, 32, 91))},
      {"ch",
       [](FlagPainter& p) {
         constexpr float cx = FlagPainter::W * 0.5F;
         constexpr float cy = FlagPainter::H * 0.5F;
         p.Box(-1.0F, -1.0F, FlagPainter::W + 1.0F, FlagPainter::H + 1.0F, Rgb(218, 41, 28));
         p.Box(cx - 3.5F, cy - 12.0F, cx + 3.5F, cy + 12.0F, kWhite);
         p.Box(cx - 12.0F, cy - 3.5F, cx + 12.0F, cy + 3.5F, kWhite);
       }},
      {"gb", PaintUnionFlag},
      {"us", PaintStarsAndStripes},
      {"br", PaintBrazil},
  };
}

std::shared_ptr<const engine::Sprite> Make(engine::SpriteLibrary* library, const std::string& code,
                                           const Painter& paint) {
  const std::string name = "Flag_" + code;
  if (library == nullptr) {
    auto placeholder = std::make_shared<engine::Sprite>();
    placeholder->Name = name;
    return placeholder;
  }
  if (auto existing = library->Find(name)) return existing;
  FlagPainter painter;
  paint(painter);
  painter.Edge();
  const auto pixels = painter.Rgba8();
  return library->Add(name, FlagPainter::W, FlagPainter::H, pixels);
}

}  // namespace

CountryFlagsContainer CountryFlags::Create(engine::SpriteLibrary* library) {
  CountryFlagsContainer container;
  for (const FlagEntry& entry : Table()) container.SetFlag(entry.Code, Make(library, entry.Code, entry.Paint));
  // The player's own flag: "rest of world".
  container.SetFlag("row", Make(library, "row", PaintGlobe));
  container.SetDefaultFlag(Make(library, "default", PaintDefault));
  return container;
}

}  // namespace Game::Scripts::Models::Leaderboards
