#include "engine/render/SceneryMeshes.h"

#include <algorithm>
#include <array>
#include <vector>

#include "engine/render/Mesh.h"

namespace engine {
namespace {

// A small deterministic generator (xorshift32), independent of the world's random source.
struct Rng {
  std::uint32_t state;
  float Next() {
    state ^= state << 13U;
    state ^= state >> 17U;
    state ^= state << 5U;
    return static_cast<float>(state & 0xFFFFFFU) / static_cast<float>(0x1000000U);
  }
  float Range(glm::vec2 r) { return r.x + (r.y - r.x) * Next(); }
};

struct Builder {
  std::vector<glm::vec3> positions;
  std::vector<glm::vec3> normals;
  std::vector<glm::vec4> colors;
  std::vector<std::uint32_t> indices;

  void Quad(const std::array<glm::vec3, 4>& corners, const glm::vec3& normal, const glm::vec4& color) {
    const auto first = static_cast<std::uint32_t>(positions.size());
    for (const glm::vec3& c : corners) {
      positions.push_back(c);
      normals.push_back(normal);
      colors.push_back(color);
    }
    for (const std::uint32_t i : {0U, 1U, 2U, 0U, 2U, 3U}) indices.push_back(first + i);
  }

  // A box standing on y = 0, in the building's tint. Its faces share their corners (eight vertices), so
  // it needs a flat-shaded material, which lights each face by its own orientation. Only the faces a
  // camera on the tracks can see are built: the roof, the wall towards the level's start (cameras look
  // along +z) and the wall towards the tracks (facing -x when `tracksTowardsMinX`, else +x).
  void Building(glm::vec3 min, glm::vec3 max, float tint, bool tracksTowardsMinX) {
    const auto first = static_cast<std::uint32_t>(positions.size());
    const glm::vec4 color(tint, tint, tint, 1.0F);
    // Corners: bit 0 picks max.x, bit 1 max.y, bit 2 max.z.
    for (int i = 0; i < 8; ++i) {
      positions.emplace_back((i & 1) != 0 ? max.x : min.x, (i & 2) != 0 ? max.y : min.y, (i & 4) != 0 ? max.z : min.z);
      normals.emplace_back(0.0F, 1.0F, 0.0F);
      colors.push_back(color);
    }
    auto quad = [&](std::uint32_t a, std::uint32_t b, std::uint32_t c, std::uint32_t d) {
      for (const std::uint32_t i : {a, b, c, a, c, d}) indices.push_back(first + i);
    };
    quad(2, 6, 7, 3);  // roof
    quad(0, 2, 3, 1);  // towards -z
    if (tracksTowardsMinX) {
      quad(4, 6, 2, 0);  // towards -x
    } else {
      quad(1, 3, 7, 5);  // towards +x
    }
  }

  std::shared_ptr<Mesh> Finish(const char* name) {
    auto mesh = std::make_shared<Mesh>();
    mesh->SetName(name);
    mesh->SetVertices(std::move(positions));
    mesh->SetNormals(std::move(normals));
    mesh->SetColors(std::move(colors));
    mesh->SetTriangles(std::move(indices));
    mesh->RecalculateBounds();
    return mesh;
  }
};

}  // namespace

std::shared_ptr<Mesh> SceneryMeshes::City(const CitySettings& s, std::span<const glm::vec2> keepOut) {
  Rng rng{s.Seed * 2654435761U + 1U};
  // Keep-out points in a grid of cells one clearance wide: a footprint only looks at the cells around it.
  const float cell = std::max(s.Clearance, 1.0F);
  const glm::ivec2 cells = glm::max(glm::ivec2((s.Max - s.Min) / cell) + 1, glm::ivec2(1));
  std::vector<std::vector<glm::vec2>> grid(static_cast<std::size_t>(cells.x * cells.y));
  auto cellOf = [&](glm::vec2 p) { return glm::clamp(glm::ivec2((p - s.Min) / cell), glm::ivec2(0), cells - 1); };
  for (const glm::vec2 p : keepOut) {
    if (p.x < s.Min.x - cell || p.y < s.Min.y - cell || p.x > s.Max.x + cell || p.y > s.Max.y + cell) continue;
    const glm::ivec2 c = cellOf(p);
    grid[static_cast<std::size_t>(c.y * cells.x + c.x)].push_back(p);
  }
  // Distance from a footprint to the nearest keep-out point (capped at two clearances), and that point's x.
  float nearestX = 0.0F;
  auto nearest = [&](glm::vec2 lo, glm::vec2 hi) {
    float best = 2.0F * cell;
    nearestX = (s.Min.x + s.Max.x) * 0.5F;
    const glm::ivec2 a = cellOf(lo - cell * 2.0F);
    const glm::ivec2 b = cellOf(hi + cell * 2.0F);
    for (int y = a.y; y <= b.y; ++y) {
      for (int x = a.x; x <= b.x; ++x) {
        for (const glm::vec2 p : grid[static_cast<std::size_t>(y * cells.x + x)]) {
          const glm::vec2 d = glm::max(glm::max(lo - p, p - hi), glm::vec2(0.0F));
          if (glm::length(d) < best) {
            best = glm::length(d);
            nearestX = p.x;
          }
        }
      }
    }
    return best;
  };
  Builder b;
  // Blocks in rows along z, each row of buildings with varied footprints and streets between.
  for (float x = s.Min.x; x < s.Max.x;) {
    const float width = rng.Range(s.Footprint);
    for (float z = s.Min.y; z < s.Max.y;) {
      const float length = rng.Range(s.Footprint);
      const glm::vec2 lo(x + s.Gap * 0.5F, z + s.Gap * 0.5F);
      const glm::vec2 hi(x + width - s.Gap * 0.5F, z + length - s.Gap * 0.5F);
      const float distance = nearest(lo, hi);
      // Some lots stay empty: squares and gaps break up the skyline.
      if (distance >= s.Clearance && rng.Next() > 0.18F) {
        // Lower next to the tracks, so the nearest buildings frame the view instead of walling it in.
        const float away = std::clamp((distance - s.Clearance) / s.Clearance, 0.0F, 1.0F);
        const float height = rng.Range(s.Height) * (0.45F + 0.55F * away);
        b.Building({lo.x, 0.0F, lo.y}, {hi.x, height, hi.y}, 0.75F + 0.25F * rng.Next(), nearestX < lo.x);
      }
      z += length;
    }
    x += width;
  }
  return b.Finish("City");
}

std::shared_ptr<Mesh> SceneryMeshes::Combine(std::span<const std::shared_ptr<Mesh>> meshes) {
  Builder b;
  for (const auto& mesh : meshes) {
    if (!mesh) continue;
    const auto first = static_cast<std::uint32_t>(b.positions.size());
    const auto& positions = mesh->Vertices();
    b.positions.insert(b.positions.end(), positions.begin(), positions.end());
    const auto& normals = mesh->Normals();
    if (normals.size() == positions.size()) {
      b.normals.insert(b.normals.end(), normals.begin(), normals.end());
    } else {
      b.normals.insert(b.normals.end(), positions.size(), glm::vec3(0.0F, 1.0F, 0.0F));
    }
    const auto& colors = mesh->Colors();
    if (colors.size() == positions.size()) {
      b.colors.insert(b.colors.end(), colors.begin(), colors.end());
    } else {
      b.colors.insert(b.colors.end(), positions.size(), glm::vec4(1.0F));
    }
    for (const std::uint32_t i : mesh->GetTriangles(0)) b.indices.push_back(first + i);
  }
  return b.Finish("Combined");
}

std::shared_ptr<Mesh> SceneryMeshes::Sea(glm::vec2 size, float cellSize, float waveHeight, std::uint32_t seed) {
  Rng rng{seed * 2246822519U + 3U};
  const int nx = std::max(1, static_cast<int>(size.x / cellSize));
  const int nz = std::max(1, static_cast<int>(size.y / cellSize));
  std::vector<float> heights(static_cast<std::size_t>((nx + 1) * (nz + 1)));
  for (float& h : heights) h = (rng.Next() - 0.5F) * waveHeight;
  auto at = [&](int i, int j) {
    return glm::vec3(-size.x * 0.5F + static_cast<float>(i) * cellSize,
                     heights[static_cast<std::size_t>(j * (nx + 1) + i)],
                     -size.y * 0.5F + static_cast<float>(j) * cellSize);
  };
  Builder b;
  // Unshared vertices per facet: each triangle keeps its own normal and tone, the low-poly look.
  for (int j = 0; j < nz; ++j) {
    for (int i = 0; i < nx; ++i) {
      const glm::vec3 p00 = at(i, j), p10 = at(i + 1, j), p01 = at(i, j + 1), p11 = at(i + 1, j + 1);
      for (const auto& tri : {std::array<glm::vec3, 3>{p00, p01, p11}, std::array<glm::vec3, 3>{p00, p11, p10}}) {
        const glm::vec3 n = glm::normalize(glm::cross(tri[1] - tri[0], tri[2] - tri[0]));
        const float tone = 0.9F + 0.1F * rng.Next();
        const auto first = static_cast<std::uint32_t>(b.positions.size());
        for (const glm::vec3& p : tri) {
          b.positions.push_back(p);
          b.normals.push_back(n);
          b.colors.emplace_back(tone, tone, tone, 1.0F);
        }
        for (std::uint32_t k = 0; k < 3; ++k) b.indices.push_back(first + k);
      }
    }
  }
  return b.Finish("Sea");
}

}  // namespace engine
