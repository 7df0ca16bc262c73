#pragma once
// Scene-wide look: ambient light, distance fog and the sky material (the
// common engine's RenderSettings). One instance per World, owned by its
// RenderScene; game code reaches it with RenderSettings::Current().
// Main thread only.

#include <memory>

#include <glm/glm.hpp>

namespace engine {

class Material;

/// How fog grows with the distance from the camera.
enum class FogMode : int { Linear = 1, Exponential = 2, ExponentialSquared = 3 };

class RenderSettings {
 public:
  /// The settings of the current World (adds its RenderScene when missing).
  static RenderSettings& Current();

  /// True when distance fog is drawn.
  bool Fog() const { return _fog; }
  /// Turns distance fog on or off.
  void SetFog(bool enabled) { _fog = enabled; }
  /// Fog colour, RGBA 0…1 (alpha unused).
  const glm::vec4& FogColor() const { return _fogColor; }
  /// Sets the fog colour.
  void SetFogColor(const glm::vec4& color) { _fogColor = color; }
  /// How the fog amount grows with distance.
  FogMode GetFogMode() const { return _fogMode; }
  /// Sets the fog mode.
  void SetFogMode(FogMode mode) { _fogMode = mode; }
  /// Linear fog: distance from the camera where fog starts, in world units.
  float FogStartDistance() const { return _fogStart; }
  /// Sets where linear fog starts, in world units.
  void SetFogStartDistance(float distance) { _fogStart = distance; }
  /// Linear fog: distance where everything is fog colour, in world units.
  float FogEndDistance() const { return _fogEnd; }
  /// Sets where linear fog is complete, in world units.
  void SetFogEndDistance(float distance) { _fogEnd = distance; }
  /// Exponential fog density, per world unit.
  float FogDensity() const { return _fogDensity; }
  /// Sets the exponential fog density.
  void SetFogDensity(float density) { _fogDensity = density; }

  /// Ambient light from above (surfaces facing up), RGB 0…1.
  const glm::vec4& AmbientSkyColor() const { return _ambientSky; }
  /// Ambient light from below (surfaces facing down), RGB 0…1.
  const glm::vec4& AmbientGroundColor() const { return _ambientGround; }
  /// Sets one flat ambient colour for every direction.
  void SetAmbientLight(const glm::vec4& color) {
    _ambientSky = color;
    _ambientGround = color;
  }
  /// Sets a two-colour ambient: sky for surfaces facing up, ground for surfaces facing down.
  void SetAmbientGradient(const glm::vec4& sky, const glm::vec4& ground) {
    _ambientSky = sky;
    _ambientGround = ground;
  }

  /// The sky material (shader Skybox), or null: the camera's background colour is cleared instead.
  const std::shared_ptr<Material>& Skybox() const { return _skybox; }
  /// Sets the sky material.
  void SetSkybox(std::shared_ptr<Material> material) { _skybox = std::move(material); }

 private:
  std::shared_ptr<Material> _skybox;
  glm::vec4 _fogColor{0.8F, 0.85F, 0.95F, 1.0F};
  glm::vec4 _ambientSky{0.42F, 0.44F, 0.5F, 1.0F};
  glm::vec4 _ambientGround{0.3F, 0.28F, 0.3F, 1.0F};
  float _fogStart = 30.0F;
  float _fogEnd = 150.0F;
  float _fogDensity = 0.01F;
  FogMode _fogMode = FogMode::Linear;
  bool _fog = false;
};

}  // namespace engine
