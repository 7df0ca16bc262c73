#pragma once
// One look of the backdrop: whether the city, the sea and fog are shown,
// their materials and colours, and the sky.

#include <memory>
#include <string>

#include <glm/glm.hpp>

namespace engine {
class Material;
}

namespace CpiTemplate::Game::Scripts {

struct CreativePreset {
  /// Name a level template picks the preset by ("scenery").
  std::string _name;
  /// The sky drawn behind everything.
  std::shared_ptr<engine::Material> _skyboxMaterial;
  /// The sea's material.
  std::shared_ptr<engine::Material> _seaMaterial;
  /// The material of every building.
  std::shared_ptr<engine::Material> _buildingMaterial;
  /// Colour of the ground under the city, RGBA 0…1.
  glm::vec4 _buildingsGroundColor{1.0F};
  /// Fog colour, RGBA 0…1.
  glm::vec4 _fogColor{1.0F};
  bool _hasBuildings = false;
  bool _hasSea = false;
  bool _hasFog = false;
};

}  // namespace CpiTemplate::Game::Scripts
