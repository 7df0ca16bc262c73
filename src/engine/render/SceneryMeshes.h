#pragma once
// Generated backdrop meshes, so a scene needs no model files: a city
// (boxes of varied footprint and height sharing their corners, for a
// flat-shaded material, tinted per building through vertex colours) and a low-poly sea (a grid whose vertices bob a little, so
// its flat-shaded facets catch the light). One mesh each: drawn with one
// material, every copy of a mesh costs one instanced draw call.

#include <cstdint>
#include <memory>
#include <span>

#include <glm/glm.hpp>

namespace engine {

class Mesh;

/// The layout of a city.
struct CitySettings {
  /// Ground area filled with buildings, on the plane y = 0: x and z from Min to Max, in world units.
  glm::vec2 Min{-400.0F, -400.0F};
  glm::vec2 Max{400.0F, 400.0F};
  /// Empty space kept around every keep-out point (a track), in world units.
  float Clearance = 45.0F;
  /// Side length range of a building's footprint, in world units.
  glm::vec2 Footprint{28.0F, 64.0F};
  /// Height range of the buildings, in world units (nearer the keep-out points they stay lower).
  glm::vec2 Height{18.0F, 90.0F};
  /// Width of the streets between buildings, in world units.
  float Gap = 12.0F;
  /// Seed of the layout (same seed and settings, same city).
  std::uint32_t Seed = 1;
};

class SceneryMeshes {
 public:
  /// Buildings on the plane y = 0 around (never within Clearance of) the keep-out points, x–z; vertex colours
  /// vary between 0.75 and 1 per building. Draw it with a flat-shaded material.
  static std::shared_ptr<Mesh> City(const CitySettings& settings, std::span<const glm::vec2> keepOut);
  /// One mesh holding all of the given meshes (first sub-mesh of each), so they cost one draw call.
  static std::shared_ptr<Mesh> Combine(std::span<const std::shared_ptr<Mesh>> meshes);
  /// A sea of size x by z centred on the origin at y = 0, cells of cellSize, vertices raised by up to waveHeight.
  static std::shared_ptr<Mesh> Sea(glm::vec2 size, float cellSize, float waveHeight, std::uint32_t seed = 7);
};

}  // namespace engine
