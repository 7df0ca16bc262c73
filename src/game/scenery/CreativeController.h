#pragma once
// Dresses the scene's backdrop from one of several presets: the city of
// buildings, the sea and fog on or off, with the preset's materials and
// colours, and the sky. At creation it applies the preset after the one its
// index names (wrapping). Then, each time a level starts, it dresses for that
// level: the preset the level names, or else the one the number in the
// level's name picks, so levels in a row look different; it also fits the backdrop to the level's
// tracks (the sea and the city's ground below the lowest track, the city
// along them). A level's own sky then replaces the preset's sky; the fog takes
// that sky's horizon colour so the far scenery melts into it. Main thread only.

#include <cstdint>
#include <memory>
#include <span>
#include <string_view>
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/input/KeyCode.h"
#include "game/scenery/CreativePreset.h"

namespace engine {
class GameObject;
class Material;
class Mesh;
}  // namespace engine

namespace CpiTemplate::Game::Scripts {

class CreativeController : public engine::Component {
 public:
  /// The presets (scene data).
  std::vector<CreativePreset> _presetList;
  /// The sea object (its renderer takes the preset's sea material).
  engine::GameObject* _sea = nullptr;
  /// The city object, shown with buildings.
  engine::GameObject* _buildings = nullptr;
  /// The parent of the building renderers (each takes the preset's building material).
  engine::GameObject* _insideBuildings = nullptr;
  /// The sprite under the city (takes the preset's ground colour).
  engine::GameObject* _buildingsGround = nullptr;
  /// Key kept with the scene data (nothing reads it).
  engine::KeyCode _presetKeyCode = engine::KeyCode::F1;
  /// The preset index before creation; the one after it is applied.
  int _presetIndex = 0;

  /// index + 1, or 0 when that is not below listCount.
  static int UpdateIndex(int index, int listCount);
  /// Applies the preset at _presetIndex + 1 (wrapping) and stores that index.
  void SetInitialBuildings();
  /// Applies one preset: city, sea, fog and sky.
  void Apply(const CreativePreset& preset);
  /// The preset of that name, or null.
  const CreativePreset* Find(std::string_view name) const;
  /// The preset applied last, or null.
  const CreativePreset* Current() const;
  /// Places the backdrop for tracks spanning the box from min to max through the x–z points `tracks` (world
  /// units): the city's ground and the sea GroundDepth below the lowest track, a new city around the tracks.
  void FitTo(const glm::vec3& min, const glm::vec3& max, std::span<const glm::vec2> tracks, std::uint32_t seed);

  /// How far below the lowest track the city's ground lies, in world units.
  static constexpr float GroundDepth = 60.0F;
  /// How far the city reaches beyond the tracks on either side, in world units.
  static constexpr float CityWidth = 180.0F;
  /// Length of one stretch of city, in world units (the stretches in view are drawn as one mesh).
  static constexpr float CityChunk = 450.0F;
  /// Cell size of the sea mesh, in world units (the sea follows the camera in whole cells).
  static constexpr float SeaCell = 300.0F;

 protected:
  void Awake() override;
  void LateUpdate() override;
  void OnDestroy() override;

 private:
  void OnLevelStarted();

  struct CityStretch {
    std::shared_ptr<engine::Mesh> mesh;
    glm::vec2 z;
  };
  std::vector<CityStretch> _cityChunks;
  glm::ivec2 _cityWindow{-1};
  int _applied = -1;
  float _seaHeight = -60.0F;
  const engine::Material* _lastSky = nullptr;
  bool _subscribed = false;
};

}  // namespace CpiTemplate::Game::Scripts
