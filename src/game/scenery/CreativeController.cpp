#include "game/scenery/CreativeController.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <string>
#include <limits>

#include "engine/camera/Camera.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderSettings.h"
#include "engine/render/SceneryMeshes.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/track/SplineComputer.h"
#include "game/flow/LevelBehaviour.h"
#include "game/runner/PathBehaviour.h"
#include "game/scenery/LevelScenery.h"

namespace CpiTemplate::Game::Scripts {

namespace {

// The number a level's name ends in ("Level_07" gives 6, counting from 0); a name without one is hashed,
// so a level keeps its look wherever it stands in the list.
int LevelNumber(const LevelBehaviour* level) {
  if (level == nullptr) return 0;
  const std::string& name = level->GetGameObject().Name();
  std::size_t digits = name.size();
  while (digits > 0 && std::isdigit(static_cast<unsigned char>(name[digits - 1])) != 0) --digits;
  if (digits < name.size() && name.size() - digits < 9) return std::max(0, std::stoi(name.substr(digits)) - 1);
  std::uint32_t hash = 2166136261U;
  for (const char c : name) hash = (hash ^ static_cast<unsigned char>(c)) * 16777619U;
  return static_cast<int>(hash % 1024U);
}

}  // namespace

int CreativeController::UpdateIndex(int index, int listCount) { return index + 1 < listCount ? index + 1 : 0; }

void CreativeController::Awake() {
  SetInitialBuildings();
  LevelBehaviour::Started.Subscribe(this, &CreativeController::OnLevelStarted);
  _subscribed = true;
}

void CreativeController::OnDestroy() {
  if (_subscribed) LevelBehaviour::Started.Unsubscribe(this, &CreativeController::OnLevelStarted);
  _subscribed = false;
}

void CreativeController::SetInitialBuildings() {
  if (_presetList.empty()) return;
  _presetIndex = UpdateIndex(_presetIndex, static_cast<int>(_presetList.size()));
  _applied = _presetIndex;
  Apply(_presetList[static_cast<std::size_t>(_presetIndex)]);
}

const CreativePreset* CreativeController::Find(std::string_view name) const {
  for (const CreativePreset& preset : _presetList) {
    if (preset._name == name) return &preset;
  }
  return nullptr;
}

const CreativePreset* CreativeController::Current() const {
  if (_applied < 0 || _applied >= static_cast<int>(_presetList.size())) return nullptr;
  return &_presetList[static_cast<std::size_t>(_applied)];
}

void CreativeController::Apply(const CreativePreset& preset) {
  if (_buildings != nullptr) _buildings->SetActive(preset._hasBuildings);
  if (preset._hasBuildings) {
    if (_insideBuildings != nullptr && preset._buildingMaterial) {
      for (engine::MeshRenderer* renderer : _insideBuildings->GetComponentsInChildren<engine::MeshRenderer>(true)) {
        renderer->SetSharedMaterial(preset._buildingMaterial);
      }
    }
    if (_buildingsGround != nullptr) {
      if (auto* sprite = _buildingsGround->GetComponent<engine::SpriteRenderer>()) sprite->SetColor(preset._buildingsGroundColor);
    }
  }
  if (_sea != nullptr) {
    _sea->SetActive(preset._hasSea);
    if (preset._hasSea && preset._seaMaterial) {
      if (auto* renderer = _sea->GetComponent<engine::MeshRenderer>()) renderer->SetSharedMaterial(preset._seaMaterial);
    }
  }
  auto& render = engine::RenderSettings::Current();
  render.SetFog(preset._hasFog);
  if (preset._hasFog) render.SetFogColor(preset._fogColor);
  render.SetSkybox(preset._skyboxMaterial);
  _lastSky = preset._skyboxMaterial.get();
}

void CreativeController::OnLevelStarted() {
  if (_presetList.empty()) return;
  // The level being started is the newest root still alive.
  LevelBehaviour* level = nullptr;
  for (LevelBehaviour* candidate : GetGameObject().GetScene().FindObjectsOfType<LevelBehaviour>()) {
    if (!candidate->IsDestroyPending()) level = candidate;
  }
  const int count = static_cast<int>(_presetList.size());
  int index = (_presetIndex + LevelNumber(level)) % count;
  if (level != nullptr) {
    if (const auto* scenery = level->GetComponent<LevelScenery>(); scenery != nullptr && !scenery->Preset.empty()) {
      if (const CreativePreset* named = Find(scenery->Preset)) {
        index = static_cast<int>(named - _presetList.data());
      } else {
        engine::Log::Warning("[CreativeController]: no scenery preset \"" + scenery->Preset + "\"; using \"" +
                             _presetList[static_cast<std::size_t>(index)]._name + "\"");
      }
    }
  }
  _applied = index;
  Apply(_presetList[static_cast<std::size_t>(index)]);

  // Fit the backdrop to the level's tracks.
  glm::vec3 min(std::numeric_limits<float>::max());
  glm::vec3 max(std::numeric_limits<float>::lowest());
  std::vector<glm::vec2> tracks;
  for (PathBehaviour* path : GetGameObject().GetScene().FindObjectsOfType<PathBehaviour>()) {
    if (path->IsDestroyPending() || path->Spline() == nullptr) continue;
    const engine::SplineComputer& spline = *path->Spline();
    for (float d = 0.0F; d <= spline.Length(); d += 10.0F) {
      const glm::vec3 p = spline.PositionByDistance(d);
      min = glm::min(min, p);
      max = glm::max(max, p);
      tracks.emplace_back(p.x, p.z);
    }
  }
  if (!tracks.empty()) FitTo(min, max, tracks, static_cast<std::uint32_t>(index + 1));
}

void CreativeController::FitTo(const glm::vec3& min, const glm::vec3& max, std::span<const glm::vec2> tracks,
                               std::uint32_t seed) {
  const float ground = min.y - GroundDepth;
  const glm::vec2 centre((min.x + max.x) * 0.5F, (min.z + max.z) * 0.5F);
  if (_buildings != nullptr) {
    _buildings->GetTransform().SetPosition({0.0F, ground, 0.0F});
    if (_insideBuildings != nullptr && _buildings->ActiveSelf()) {
      engine::CitySettings city;
      city.Min = glm::vec2(min.x - CityWidth, min.z - 200.0F);
      city.Max = glm::vec2(max.x + CityWidth, max.z + 300.0F);
      city.Seed = seed;
      // The city is made in stretches of CityChunk; the stretches within the fog's reach are drawn as one
      // mesh (see LateUpdate): on a software rasteriser a draw call costs more than a thousand vertices.
      _cityChunks.clear();
      const float length = city.Max.y - city.Min.y;
      const int count = std::max(1, static_cast<int>(std::ceil(length / CityChunk)));
      for (int i = 0; i < count; ++i) {
        engine::CitySettings part = city;
        part.Min.y = city.Min.y + length * static_cast<float>(i) / static_cast<float>(count);
        part.Max.y = city.Min.y + length * static_cast<float>(i + 1) / static_cast<float>(count);
        part.Seed = seed * 31U + static_cast<std::uint32_t>(i);
        _cityChunks.push_back({engine::SceneryMeshes::City(part, tracks), glm::vec2(part.Min.y, part.Max.y)});
      }
      _cityWindow = glm::ivec2(-1);
      if (_buildingsGround != nullptr) {
        // The ground is a quad in its x–y plane, laid flat under the city.
        auto& t = _buildingsGround->GetTransform();
        t.SetPosition({centre.x, ground + 0.2F, centre.y});
        t.SetLocalScale({city.Max.x - city.Min.x + 60.0F, city.Max.y - city.Min.y + 60.0F, 1.0F});
      }
    }
  }
  _seaHeight = ground - 1.0F;
  if (_sea != nullptr) _sea->GetTransform().SetPosition({centre.x, _seaHeight, centre.y});
}

void CreativeController::LateUpdate() {
  engine::Camera* camera = engine::Camera::Main();
  if (camera != nullptr && !_cityChunks.empty()) {
    // The stretches from a little behind the camera to the end of the fog (past it the city is the fog's
    // colour), drawn as one mesh, rebuilt only when the camera moves on to another stretch.
    const auto& render = engine::RenderSettings::Current();
    const float reach = (render.Fog() ? render.FogEndDistance() : camera->FarClipPlane) + 60.0F;
    const float z = camera->GetTransform().Position().z;
    glm::ivec2 window(-1);
    for (int i = 0; i < static_cast<int>(_cityChunks.size()); ++i) {
      const glm::vec2 span = _cityChunks[static_cast<std::size_t>(i)].z;
      if (span.y < z - 250.0F || span.x > z + reach) continue;
      if (window.x < 0) window.x = i;
      window.y = i;
    }
    auto* renderer = window != _cityWindow && _insideBuildings != nullptr
                         ? _insideBuildings->GetComponentInChildren<engine::MeshRenderer>(true)
                         : nullptr;
    if (renderer != nullptr) {
      _cityWindow = window;
      std::vector<std::shared_ptr<engine::Mesh>> shown;
      for (int i = window.x; window.x >= 0 && i <= window.y; ++i) shown.push_back(_cityChunks[static_cast<std::size_t>(i)].mesh);
      renderer->SetMesh(shown.empty() ? nullptr : engine::SceneryMeshes::Combine(shown));
    }
  }
  // The sea stays around the camera, moved in whole cells so its facets hold still; between moves its
  // transform is left alone, so nothing recomputes its matrix.
  if (_sea != nullptr && _sea->ActiveSelf() && camera != nullptr) {
    const glm::vec3 eye = camera->GetTransform().Position();
    const glm::vec3 cell(std::round(eye.x / SeaCell) * SeaCell, _seaHeight, std::round(eye.z / SeaCell) * SeaCell);
    if (_sea->GetTransform().Position() != cell) _sea->GetTransform().SetPosition(cell);
  }
  // A level's own sky replaced the preset's: the fog takes on its horizon, so far scenery melts into it.
  auto& render = engine::RenderSettings::Current();
  const engine::Material* sky = render.Skybox().get();
  if (sky == _lastSky) return;
  _lastSky = sky;
  const CreativePreset* preset = Current();
  if (sky == nullptr || preset == nullptr || !preset->_hasFog || !sky->HasColor(engine::Material::SkyHorizonColor)) return;
  render.SetFogColor(sky->GetColor(engine::Material::SkyHorizonColor));
}

}  // namespace CpiTemplate::Game::Scripts
