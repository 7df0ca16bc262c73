/*
 * Turns a fixed table of colour strings into backdrop presets and builds the object tree they are
 * applied to. Name checks and the preset list read the same table, so a row added there is picked
 * up by both. Build places the sea, the city and its ground under one root that outlives scene
 * loads, then hands them and the presets to a controller. That controller is filled in while its
 * object is inactive, because waking it is what dresses the scene.
 */
#include "game/scenery/CreativeScenery.h"

#include <algorithm>
#include <iterator>

#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/SceneryMeshes.h"
#include "engine/render/SpriteRenderer.h"
#include "game/level/Prefabs.h"
#include "game/scenery/CreativeController.h"

namespace CpiTemplate::Game::Scripts::CreativeScenery {
namespace {

// Starts from opaque white, so whatever ParseColor leaves unwritten stays at 1.
glm::vec4 Hex(std::string_view text) {
  glm::vec4 color(1.0F);
  Prefabs::ParseColor(text, color);
  return color;
}

// Colours stay as text so that the table can be constexpr; Presets turns them into materials. The
// trailing underscore tells the flags sea_ and fog_ from the colours sea and fog.
struct Look {
  const char* name;
  const char* skyTop;
  const char* skyHorizon;
  const char* skyBottom;
  const char* sea;
  const char* building;
  const char* ground;
  const char* fog;
  bool buildings;
  bool sea_;
  bool fog_;
};

// Each look differs at a glance: a harbour city on the water, open sea, a city without water, a warm
// bay at dusk and a clear lagoon without haze.
constexpr Look kLooks[] = {
    {"harbour", "#4aa3ff", "#cfeaff", "#e9f6ff", "#2f8fc0", "#f4e6d4", "#d8c7b0", "#d4ecff", true, true, true},
    {"open-sea", "#1fb8d6", "#c9f5ff", "#e4fbff", "#1a7fb0", "#ffffff", "#ffffff", "#d2f4ff", false, true, true},
    {"downtown", "#7f7fd5", "#e3d8ff", "#f4efff", "#6b8fd6", "#c9bdf0", "#a99bd0", "#e6dcff", true, false, true},
    {"sunset-bay", "#ff7e5f", "#ffd3a5", "#fff0dc", "#4a68b8", "#ffc8a6", "#e8b08c", "#ffdcc0", true, true, true},
    {"lagoon", "#00b4db", "#b8f3ec", "#e8fffb", "#1f9a98", "#ffffff", "#ffffff", "#ffffff", false, true, false},
};

}  // namespace

bool IsKnown(std::string_view name) {
  return std::any_of(std::begin(kLooks), std::end(kLooks), [&](const Look& look) { return name == look.name; });
}

// The first name gets only its opening quote and later ones a comma first, giving "harbour",
// "open-sea" and so on without a trailing comma.
std::string KnownNames() {
  std::string names;
  for (const Look& look : kLooks) names += (names.empty() ? "\"" : ", \"") + std::string(look.name) + "\"";
  return names;
}

// Keeps the table's order, which is the order the controller cycles through. Materials are made
// even where a flag is off: downtown shows no sea but still has a sea material.
std::vector<CreativePreset> Presets() {
  std::vector<CreativePreset> presets;
  for (const Look& look : kLooks) {
    CreativePreset p;
    p._name = look.name;
    p._skyboxMaterial = engine::Material::CreateGradientSky(Hex(look.skyTop), Hex(look.skyHorizon), Hex(look.skyBottom), 0.8F);
    p._seaMaterial = engine::Material::CreateLit(Hex(look.sea), std::string("Sea ") + look.name);
    p._buildingMaterial = engine::Material::CreateLit(Hex(look.building), std::string("Buildings ") + look.name);
    // The city's boxes share corners between faces: each face is lit by its own orientation.
    p._buildingMaterial->SetFlatShading(true);
    p._buildingsGroundColor = Hex(look.ground);
    p._fogColor = Hex(look.fog);
    p._hasBuildings = look.buildings;
    p._hasSea = look.sea_;
    p._hasFog = look.fog_;
    presets.push_back(std::move(p));
  }
  return presets;
}

CreativeController& Build(engine::Scene& scene) {
  auto& root = scene.CreateGameObject("Creative");
  root.MarkDontDestroyOnLoad();

  auto& sea = scene.CreateGameObject("Sea", &root.GetTransform());
  // The cell size is the controller's own constant, because it moves the sea in whole cells; 5400
  // is exactly 18 cells of 300.
  sea.AddComponent<engine::MeshRenderer>(engine::SceneryMeshes::Sea({5400.0F, 5400.0F}, CreativeController::SeaCell, 8.0F),
                                         Prefabs::Lit(Hex("#3fb6e0")));

  auto& buildings = scene.CreateGameObject("Buildings", &root.GetTransform());
  auto& inside = scene.CreateGameObject("InsideBuildings", &buildings.GetTransform());
  auto& city = scene.CreateGameObject("City", &inside.GetTransform());
  // Starts without a mesh; the city is generated once the tracks are known.
  city.AddComponent<engine::MeshRenderer>(nullptr, Prefabs::Lit(glm::vec4(1.0F)));
  auto& ground = scene.CreateGameObject("BuildingsGround", &buildings.GetTransform());
  // Turned a quarter about x so that the upright sprite lies flat as ground.
  ground.GetTransform().SetEulerAngles({90.0F, 0.0F, 0.0F});
  ground.AddComponent<engine::SpriteRenderer>();

  auto& controllerObj = scene.CreateGameObject("CreativeController", &root.GetTransform());
  // Adding the component to an active object would wake it with no presets and null objects, so
  // activation waits until the fields are set.
  controllerObj.SetActive(false);
  auto& controller = controllerObj.AddComponent<CreativeController>();
  controller._presetList = Presets();
  controller._sea = &sea;
  controller._buildings = &buildings;
  controller._insideBuildings = &inside;
  controller._buildingsGround = &ground;
  controllerObj.SetActive(true);
  return controller;
}

}  // namespace CpiTemplate::Game::Scripts::CreativeScenery
