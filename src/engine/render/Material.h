#pragma once
// How a surface is shaded: a shader kind, blending, culling and named colour
// and float properties. Colours are straight RGBA 0…1.
//
// Well-known properties: "_Color" is the main (albedo) colour, "_EmissionColor"
// is added to the lit colour before fog (so tweening it to white flashes a
// surface), and a gradient sky reads "_TopColor", "_HorizonColor",
// "_BottomColor" and the float "_Exponent". Any other name can be set and read
// back; reading a colour that was never set gives transparent black.
//
// Materials are shared by std::shared_ptr. A renderer's GetMaterial() copies
// the shared one on first use, so colouring one log leaves the others alone;
// renderers of one mesh whose materials differ only in their colours still
// draw in one instanced call. Main thread only.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <glm/glm.hpp>

namespace engine {

/// The shading programs a material can use.
enum class MaterialShader : int {
  /// Lambert lighting from the directional light and ambient, plus emission and fog.
  Lit = 0,
  /// The main colour plus emission, with fog, no lighting.
  Unlit = 1,
  /// A vertical gradient sky drawn behind everything (set it as the scene's sky).
  Skybox = 2,
  /// Camera-facing particle quads.
  Particle = 3,
};

/// How a material's colour combines with what is already drawn.
enum class MaterialBlend : int {
  /// Writes depth and replaces the colour.
  Opaque = 0,
  /// Alpha blending, drawn after opaque surfaces, back to front, without depth writes.
  Transparent = 1,
  /// Adds its colour (times alpha), drawn with the transparent surfaces.
  Additive = 2,
};

class Material {
 public:
  /// Name of the main colour property.
  static constexpr std::string_view MainColor = "_Color";
  /// Name of the emission colour property.
  static constexpr std::string_view EmissionColor = "_EmissionColor";
  /// Gradient sky: colour straight up.
  static constexpr std::string_view SkyTopColor = "_TopColor";
  /// Gradient sky: colour at the horizon.
  static constexpr std::string_view SkyHorizonColor = "_HorizonColor";
  /// Gradient sky: colour straight down.
  static constexpr std::string_view SkyBottomColor = "_BottomColor";
  /// Gradient sky: exponent of the blend away from the horizon (1 linear, larger hugs the horizon).
  static constexpr std::string_view SkyExponent = "_Exponent";

  /// A material with the shader, white main colour and black emission.
  explicit Material(MaterialShader shader = MaterialShader::Lit, std::string name = "Material");
  /// A copy of other with every property (the common engine's `new Material(other)`).
  Material(const Material& other) = default;
  /// Takes over every property of other.
  Material& operator=(const Material& other) = default;

  /// A shared material.
  static std::shared_ptr<Material> Create(MaterialShader shader = MaterialShader::Lit, std::string name = "Material");
  /// A lit material with the main colour.
  static std::shared_ptr<Material> CreateLit(const glm::vec4& color, std::string name = "Lit");
  /// A gradient sky material with the three colours (RGBA 0…1) and a blend exponent.
  static std::shared_ptr<Material> CreateGradientSky(const glm::vec4& top, const glm::vec4& horizon,
                                                     const glm::vec4& bottom, float exponent = 1.0F);
  /// A new shared copy of this material (named "<name> (Instance)").
  std::shared_ptr<Material> Clone() const;

  /// The material's name.
  const std::string& Name() const { return _name; }
  /// Renames the material.
  void SetName(std::string name) { _name = std::move(name); }

  /// The shading program.
  MaterialShader Shader() const { return _shader; }
  /// Changes the shading program.
  void SetShader(MaterialShader shader) { _shader = shader; }
  /// The blend mode.
  MaterialBlend Blend() const { return _blend; }
  /// Changes the blend mode.
  void SetBlend(MaterialBlend blend) { _blend = blend; }
  /// True when both sides of triangles are drawn.
  bool DoubleSided() const { return _doubleSided; }
  /// Draws both sides of triangles (no back-face culling).
  void SetDoubleSided(bool doubleSided) { _doubleSided = doubleSided; }
  /// True when lighting uses the face normal instead of the vertex normals (the faceted look).
  bool FlatShading() const { return _flatShading; }
  /// Lights each triangle with its face normal.
  void SetFlatShading(bool flat) { _flatShading = flat; }

  /// The main colour ("_Color").
  glm::vec4 GetColor() const { return _mainColor; }
  /// Sets the main colour ("_Color").
  void SetColor(const glm::vec4& color) { _mainColor = color; }
  /// The colour property of that name; transparent black when it was never set.
  glm::vec4 GetColor(std::string_view name) const;
  /// Sets a colour property.
  void SetColor(std::string_view name, const glm::vec4& color);
  /// True when the colour property exists ("_Color" and "_EmissionColor" always do).
  bool HasColor(std::string_view name) const;

  /// The float property of that name; 0 when it was never set.
  float GetFloat(std::string_view name) const;
  /// Sets a float property.
  void SetFloat(std::string_view name, float value);
  /// True when the float property exists.
  bool HasFloat(std::string_view name) const;

  /// The emission colour ("_EmissionColor"), read without a name lookup.
  const glm::vec4& Emission() const { return _emissionColor; }

 private:
  std::string _name;
  glm::vec4 _mainColor{1.0F};
  glm::vec4 _emissionColor{0.0F, 0.0F, 0.0F, 1.0F};
  std::vector<std::pair<std::string, glm::vec4>> _colors;
  std::vector<std::pair<std::string, float>> _floats;
  MaterialShader _shader = MaterialShader::Lit;
  MaterialBlend _blend = MaterialBlend::Opaque;
  bool _doubleSided = false;
  bool _flatShading = false;
};

}  // namespace engine
