#pragma once
// Builders of the primitive meshes (box, sphere, capsule, cylinder, plane,
// quad), centred on the origin, with normals and uvs, wound so that every
// triangle faces outwards. Shared() hands out one cached instance per type
// with the default sizes, so renderers using it batch together.

#include <memory>

#include "engine/render/Mesh.h"

namespace engine {

/// The built-in shapes, with the sizes of the common engine's primitives.
enum class PrimitiveType : int { Sphere = 0, Capsule = 1, Cylinder = 2, Cube = 3, Plane = 4, Quad = 5 };

class MeshPrimitives {
 public:
  /// A box of the given size in units, with hard edges (24 vertices).
  static std::shared_ptr<Mesh> Box(const glm::vec3& size = glm::vec3(1.0F));
  /// A UV sphere of radius units; segments around, rings from pole to pole.
  static std::shared_ptr<Mesh> Sphere(float radius = 0.5F, int segments = 24, int rings = 16);
  /// A y-axis cylinder of radius and total height units, with flat caps.
  static std::shared_ptr<Mesh> Cylinder(float radius = 0.5F, float height = 2.0F, int segments = 24);
  /// A y-axis capsule of radius and total height units (caps included).
  static std::shared_ptr<Mesh> Capsule(float radius = 0.5F, float height = 2.0F, int segments = 24, int capRings = 8);
  /// A flat x–z plane facing +y, width × depth units, split into segments × segments quads.
  static std::shared_ptr<Mesh> Plane(float width = 10.0F, float depth = 10.0F, int segments = 10);
  /// A flat x–y quad facing −z (towards a camera looking along +z), width × height units.
  static std::shared_ptr<Mesh> Quad(float width = 1.0F, float height = 1.0F);

  /// A fresh mesh of the type with the default sizes.
  static std::shared_ptr<Mesh> Create(PrimitiveType type);
  /// One cached mesh per type with the default sizes, shared by every caller; do not modify it.
  static std::shared_ptr<Mesh> Shared(PrimitiveType type);
};

}  // namespace engine
