/*
 * Generates simple shapes by appending vertices and index triples to a temporary Builder, whose
 * Finish corrects the winding and moves the arrays into a Mesh. Curved shapes are laid out as rows
 * of vertices from top to bottom, joined by GridQuads, with the first column repeated at the end
 * of each row. Generators raise too small segment and ring counts to the least that still forms
 * the shape. Shared keeps one default-sized mesh per type for the life of the program.
 */
#include "engine/render/MeshPrimitives.h"

#include <algorithm>
#include <array>
#include <cstdint>

#include <glm/gtc/constants.hpp>

namespace engine {
namespace {

// Vertex appends to all three vertex arrays together, so the index it returns is valid in each of
// them. Finish moves the arrays out, which means a builder serves for one mesh.
struct Builder {
  std::vector<glm::vec3> positions;
  std::vector<glm::vec3> normals;
  std::vector<glm::vec2> uvs;
  std::vector<std::uint32_t> indices;

  std::uint32_t Vertex(const glm::vec3& p, const glm::vec3& n, const glm::vec2& uv) {
    positions.push_back(p);
    normals.push_back(n);
    uvs.push_back(uv);
    return static_cast<std::uint32_t>(positions.size() - 1);
  }

  void Triangle(std::uint32_t a, std::uint32_t b, std::uint32_t c) {
    indices.insert(indices.end(), {a, b, c});
  }

  // Drops triangles whose doubled area is at most minArea (the collapsed quads at a pole).
  void DropDegenerateTriangles(float minArea) {
    // Only indices are filtered. The vertices stay in place, even if nothing refers to them any
    // more, because removing one would shift the numbers the kept triangles use.
    std::vector<std::uint32_t> kept;
    kept.reserve(indices.size());
    for (std::size_t i = 0; i + 2 < indices.size(); i += 3) {
      const glm::vec3& p0 = positions[indices[i]];
      const glm::vec3& p1 = positions[indices[i + 1]];
      const glm::vec3& p2 = positions[indices[i + 2]];
      if (glm::length(glm::cross(p1 - p0, p2 - p0)) <= minArea) continue;
      kept.insert(kept.end(), {indices[i], indices[i + 1], indices[i + 2]});
    }
    indices = std::move(kept);
  }

  // Generators below list corners in whatever order is convenient; this puts
  // every triangle on the side its vertex normals point to, so the winding
  // rule of Mesh holds for all primitives by construction.
  void OrientTriangles() {
    for (std::size_t i = 0; i + 2 < indices.size(); i += 3) {
      const glm::vec3& a = positions[indices[i]];
      const glm::vec3& b = positions[indices[i + 1]];
      const glm::vec3& c = positions[indices[i + 2]];
      const glm::vec3 face = glm::cross(b - a, c - a);
      // Summing the three corner normals gives one outward direction even where they differ, as on
      // a sphere.
      const glm::vec3 n = normals[indices[i]] + normals[indices[i + 1]] + normals[indices[i + 2]];
      // Swapping two corners reverses the sign of the cross product and so turns the triangle
      // over. A dot product of zero gives no side to prefer and leaves the order alone.
      if (glm::dot(face, n) < 0.0F) std::swap(indices[i + 1], indices[i + 2]);
    }
  }

  // Rows × columns grid of vertices; quads between neighbours.
  void GridQuads(std::uint32_t first, int rows, int columns) {
    // Expects the vertices row by row from first, with exactly `columns` in each row. With first 0
    // and 4 columns, row 1 and column 2 give i = 6 and the triangles (6, 10, 11) and (6, 11, 7).
    const auto cols = static_cast<std::uint32_t>(columns);
    for (int r = 0; r + 1 < rows; ++r) {
      for (int c = 0; c + 1 < columns; ++c) {
        const std::uint32_t i = first + static_cast<std::uint32_t>(r) * cols + static_cast<std::uint32_t>(c);
        Triangle(i, i + cols, i + cols + 1);
        Triangle(i, i + cols + 1, i + 1);
      }
    }
  }

  std::shared_ptr<Mesh> Finish(std::string name) {
    // Has to come before the moves below, since it reads the positions and normals.
    OrientTriangles();
    return Mesh::Create(std::move(positions), std::move(normals), std::move(uvs), std::move(indices),
                        std::move(name));
  }
};

// Ring of `segments + 1` vertices (the seam is doubled for the uvs) at height y.
void Ring(Builder& b, float radius, float y, float v, const glm::vec3& normalScale, float normalY, int segments) {
  // With 4 segments this writes five vertices at u 0, 0.25, 0.5, 0.75 and 1. The last lies on the
  // first; sharing one vertex instead would make the final quad run back from u 0.75 to 0.
  for (int s = 0; s <= segments; ++s) {
    const float u = static_cast<float>(s) / static_cast<float>(segments);
    const float phi = u * glm::two_pi<float>();
    const glm::vec3 dir(std::cos(phi), 0.0F, std::sin(phi));
    // A normalY of 0 gives a horizontal normal, as a straight wall needs.
    const glm::vec3 n = glm::normalize(glm::vec3(dir.x * normalScale.x, normalY, dir.z * normalScale.z));
    b.Vertex(glm::vec3(dir.x * radius, y, dir.z * radius), n, glm::vec2(u, v));
  }
}

// Closes a cylinder end with a fan of triangles around a centre vertex. The rim gets its own
// vertices instead of reusing the wall's, because its normals point along y; that keeps the edge
// hard in shading.
void Cap(Builder& b, float radius, float y, float ny, int segments) {
  const std::uint32_t centre = b.Vertex(glm::vec3(0.0F, y, 0.0F), glm::vec3(0.0F, ny, 0.0F), glm::vec2(0.5F));
  const std::uint32_t first = static_cast<std::uint32_t>(b.positions.size());
  for (int s = 0; s <= segments; ++s) {
    const float phi = static_cast<float>(s) / static_cast<float>(segments) * glm::two_pi<float>();
    const glm::vec2 d(std::cos(phi), std::sin(phi));
    // Maps the disc into the unit square of the texture: direction (1, 0) lands on uv (1, 0.5).
    b.Vertex(glm::vec3(d.x * radius, y, d.y * radius), glm::vec3(0.0F, ny, 0.0F), d * 0.5F + 0.5F);
  }
  // The repeated rim vertex at first + segments closes the circle, so the last triangle needs no
  // wrap-around.
  for (std::uint32_t s = 0; s < static_cast<std::uint32_t>(segments); ++s) b.Triangle(centre, first + s, first + s + 1);
}

}  // namespace

std::shared_ptr<Mesh> MeshPrimitives::Box(const glm::vec3& size) {
  Builder b;
  // Corners are built at ±1 on each axis and scaled by the half size. For size (2, 4, 6), the
  // first corner of the +x face is (1, -1, -1) * (1, 2, 3) = (1, -2, -3).
  const glm::vec3 h = size * 0.5F;
  // Each face: its normal and two in-plane axes.
  const std::array<std::array<glm::vec3, 3>, 6> faces{{
      {glm::vec3(1, 0, 0), glm::vec3(0, 0, 1), glm::vec3(0, 1, 0)},
      {glm::vec3(-1, 0, 0), glm::vec3(0, 0, -1), glm::vec3(0, 1, 0)},
      {glm::vec3(0, 1, 0), glm::vec3(1, 0, 0), glm::vec3(0, 0, 1)},
      {glm::vec3(0, -1, 0), glm::vec3(1, 0, 0), glm::vec3(0, 0, -1)},
      {glm::vec3(0, 0, 1), glm::vec3(-1, 0, 0), glm::vec3(0, 1, 0)},
      {glm::vec3(0, 0, -1), glm::vec3(1, 0, 0), glm::vec3(0, 1, 0)},
  }};
  for (const auto& f : faces) {
    const glm::vec3& n = f[0];
    const glm::vec3& u = f[1];
    const glm::vec3& v = f[2];
    const std::uint32_t i0 = b.Vertex((n - u - v) * h, n, {0.0F, 0.0F});
    const std::uint32_t i1 = b.Vertex((n + u - v) * h, n, {1.0F, 0.0F});
    const std::uint32_t i2 = b.Vertex((n + u + v) * h, n, {1.0F, 1.0F});
    const std::uint32_t i3 = b.Vertex((n - u + v) * h, n, {0.0F, 1.0F});
    b.Triangle(i0, i1, i2);
    b.Triangle(i0, i2, i3);
  }
  return b.Finish("Box");
}

std::shared_ptr<Mesh> MeshPrimitives::Sphere(float radius, int segments, int rings) {
  // Three segments are the fewest that enclose a volume, and two rings give a pole, an equator and
  // a pole.
  segments = std::max(segments, 3);
  rings = std::max(rings, 2);
  Builder b;
  for (int r = 0; r <= rings; ++r) {
    const float v = static_cast<float>(r) / static_cast<float>(rings);
    // The angle runs down from the +y pole: with 2 rings, y is 1, 0 and -1. The texture's v is
    // flipped below so that its top lies at that pole.
    const float theta = v * glm::pi<float>();
    const float ringRadius = std::sin(theta);
    const float y = std::cos(theta);
    for (int s = 0; s <= segments; ++s) {
      const float u = static_cast<float>(s) / static_cast<float>(segments);
      const float phi = u * glm::two_pi<float>();
      // On a unit sphere the position is also the normal, so one vector serves for both.
      const glm::vec3 n(ringRadius * std::cos(phi), y, ringRadius * std::sin(phi));
      b.Vertex(n * radius, n, glm::vec2(u, 1.0F - v));
    }
  }
  b.GridQuads(0, rings + 1, segments + 1);
  // Pole quads collapse into one triangle and one degenerate; drop the degenerate ones.
  b.DropDegenerateTriangles(1e-6F * radius * radius);
  return b.Finish("Sphere");
}

std::shared_ptr<Mesh> MeshPrimitives::Cylinder(float radius, float height, int segments) {
  segments = std::max(segments, 3);
  Builder b;
  const float h = height * 0.5F;
  // The two wall rings must come first, because GridQuads below starts at vertex 0; the caps then
  // append vertices of their own.
  Ring(b, radius, h, 1.0F, glm::vec3(1.0F), 0.0F, segments);
  Ring(b, radius, -h, 0.0F, glm::vec3(1.0F), 0.0F, segments);
  b.GridQuads(0, 2, segments + 1);
  Cap(b, radius, h, 1.0F, segments);
  Cap(b, radius, -h, -1.0F, segments);
  return b.Finish("Cylinder");
}

std::shared_ptr<Mesh> MeshPrimitives::Capsule(float radius, float height, int segments, int capRings) {
  segments = std::max(segments, 3);
  capRings = std::max(capRings, 1);
  Builder b;
  // Half the length of the straight part: height 2 and radius 0.5 give 0.5. A height below twice
  // the radius gives 0, which leaves a full sphere of that radius.
  const float body = std::max(height * 0.5F - radius, 0.0F);
  int rows = 0;
  // Top cap from the pole to the equator, then the bottom cap from the equator to the pole;
  // the two equator rings are the body of the capsule.
  for (int half = 0; half < 2; ++half) {
    for (int r = 0; r <= capRings; ++r) {
      // Both halves reach t = 0.5: with 8 cap rings, row 8 of the first and row 0 of the second
      // are each 8/16. That repeats the equator, once shifted up and once down, and GridQuads
      // joins the two rows into the wall.
      const float t = static_cast<float>(half * capRings + r) / static_cast<float>(2 * capRings);
      const float theta = t * glm::pi<float>();
      const float ringRadius = std::sin(theta);
      const float y = std::cos(theta);
      const float offset = half == 0 ? body : -body;
      const float v = 1.0F - t;
      for (int s = 0; s <= segments; ++s) {
        const float u = static_cast<float>(s) / static_cast<float>(segments);
        const float phi = u * glm::two_pi<float>();
        const glm::vec3 n(ringRadius * std::cos(phi), y, ringRadius * std::sin(phi));
        b.Vertex(n * radius + glm::vec3(0.0F, offset, 0.0F), n, glm::vec2(u, v));
      }
      ++rows;
    }
  }
  b.GridQuads(0, rows, segments + 1);
  // When body is 0 the two equator rows coincide, and the flat quads between them are dropped here
  // too.
  b.DropDegenerateTriangles(1e-6F * radius * radius);
  return b.Finish("Capsule");
}

std::shared_ptr<Mesh> MeshPrimitives::Plane(float width, float depth, int segments) {
  segments = std::max(segments, 1);
  Builder b;
  // N quads need N + 1 vertices per side, so 10 segments make 121 vertices and 200 triangles.
  for (int r = 0; r <= segments; ++r) {
    const float v = static_cast<float>(r) / static_cast<float>(segments);
    for (int c = 0; c <= segments; ++c) {
      const float u = static_cast<float>(c) / static_cast<float>(segments);
      b.Vertex(glm::vec3((u - 0.5F) * width, 0.0F, (v - 0.5F) * depth), glm::vec3(0, 1, 0), glm::vec2(u, v));
    }
  }
  b.GridQuads(0, segments + 1, segments + 1);
  return b.Finish("Plane");
}

std::shared_ptr<Mesh> MeshPrimitives::Quad(float width, float height) {
  Builder b;
  const float w = width * 0.5F;
  const float h = height * 0.5F;
  const glm::vec3 n(0.0F, 0.0F, -1.0F);
  const std::uint32_t i0 = b.Vertex({-w, -h, 0.0F}, n, {0.0F, 0.0F});
  const std::uint32_t i1 = b.Vertex({w, -h, 0.0F}, n, {1.0F, 0.0F});
  const std::uint32_t i2 = b.Vertex({w, h, 0.0F}, n, {1.0F, 1.0F});
  const std::uint32_t i3 = b.Vertex({-w, h, 0.0F}, n, {0.0F, 1.0F});
  // As listed, these corners face +z; Finish turns them to match the -z normal.
  b.Triangle(i0, i1, i2);
  b.Triangle(i0, i2, i3);
  return b.Finish("Quad");
}

std::shared_ptr<Mesh> MeshPrimitives::Create(PrimitiveType type) {
  switch (type) {
    case PrimitiveType::Sphere: return Sphere();
    case PrimitiveType::Capsule: return Capsule();
    case PrimitiveType::Cylinder: return Cylinder();
    case PrimitiveType::Cube: return Box();
    case PrimitiveType::Plane: return Plane();
    case PrimitiveType::Quad: return Quad();
  }
  // Reached only by a value outside the enumerators, such as one cast from an integer.
  return Box();
}

std::shared_ptr<Mesh> MeshPrimitives::Shared(PrimitiveType type) {
  static std::array<std::shared_ptr<Mesh>, 6> cache;
  // The enum value is the array index, so a new type needs a larger array and values without gaps.
  auto& slot = cache[static_cast<std::size_t>(type)];
  if (!slot) slot = Create(type);
  return slot;
}

}  // namespace engine
