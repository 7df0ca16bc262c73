/*
 * Stores a material's properties by name. Main and emission colours have fields of their own,
 * while other colours and all floats sit in small vectors searched linearly. Setters update an
 * existing entry or append one, so a name occurs at most once per vector, and getters return zero
 * for a name never set.
 */
#include "engine/render/Material.h"

#include <algorithm>

namespace engine {
namespace {

// A template so that const getters and mutating setters share one search; returns end() when the
// name is absent.
template <class V>
auto FindNamed(V& list, std::string_view name) {
  return std::find_if(list.begin(), list.end(), [&](const auto& e) { return e.first == name; });
}

}  // namespace

Material::Material(MaterialShader shader, std::string name) : _name(std::move(name)), _shader(shader) {
  // Chosen at construction only: a later SetShader leaves the blend mode as it was.
  if (shader == MaterialShader::Particle) _blend = MaterialBlend::Transparent;
}

std::shared_ptr<Material> Material::Create(MaterialShader shader, std::string name) {
  return std::make_shared<Material>(shader, std::move(name));
}

std::shared_ptr<Material> Material::CreateLit(const glm::vec4& color, std::string name) {
  auto m = Create(MaterialShader::Lit, std::move(name));
  m->SetColor(color);
  return m;
}

std::shared_ptr<Material> Material::CreateGradientSky(const glm::vec4& top, const glm::vec4& horizon,
                                                      const glm::vec4& bottom, float exponent) {
  auto m = Create(MaterialShader::Skybox, "Gradient Sky");
  m->SetColor(SkyTopColor, top);
  m->SetColor(SkyHorizonColor, horizon);
  m->SetColor(SkyBottomColor, bottom);
  m->SetFloat(SkyExponent, exponent);
  return m;
}

std::shared_ptr<Material> Material::Clone() const {
  auto copy = std::make_shared<Material>(*this);
  // The suffix is added once: cloning "Log" gives "Log (Instance)", and cloning that keeps the
  // name.
  if (!_name.ends_with(" (Instance)")) copy->_name = _name + " (Instance)";
  return copy;
}

glm::vec4 Material::GetColor(std::string_view name) const {
  if (name == MainColor) return _mainColor;
  if (name == EmissionColor) return _emissionColor;
  const auto it = FindNamed(_colors, name);
  return it == _colors.end() ? glm::vec4(0.0F) : it->second;
}

void Material::SetColor(std::string_view name, const glm::vec4& color) {
  // The two built-in names must be tested before the vector; stored there, "_Color" would be
  // missed by the GetColor() overload that reads the field directly.
  if (name == MainColor) {
    _mainColor = color;
  } else if (name == EmissionColor) {
    _emissionColor = color;
  } else if (auto it = FindNamed(_colors, name); it != _colors.end()) {
    it->second = color;
  } else {
    _colors.emplace_back(std::string(name), color);
  }
}

bool Material::HasColor(std::string_view name) const {
  return name == MainColor || name == EmissionColor || FindNamed(_colors, name) != _colors.end();
}

float Material::GetFloat(std::string_view name) const {
  const auto it = FindNamed(_floats, name);
  // Zero can also be a stored value; HasFloat tells the two cases apart.
  return it == _floats.end() ? 0.0F : it->second;
}

void Material::SetFloat(std::string_view name, float value) {
  if (auto it = FindNamed(_floats, name); it != _floats.end()) {
    it->second = value;
  } else {
    // Copies the name, since the caller's view may not outlive the entry.
    _floats.emplace_back(std::string(name), value);
  }
}

bool Material::HasFloat(std::string_view name) const { return FindNamed(_floats, name) != _floats.end(); }

}  // namespace engine
