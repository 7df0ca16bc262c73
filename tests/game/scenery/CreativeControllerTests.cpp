// The backdrop presets: which preset the controller applies at creation and for each level, what a preset
// switches on and off, and how a level's own sky and a level's named preset take part.

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "TestWorld.h"
#include "engine/camera/Camera.h"
#include "engine/core/GameObject.h"
#include "engine/render/Material.h"
#include "engine/render/MeshPrimitives.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderSettings.h"
#include "engine/render/SpriteRenderer.h"
#include "game/flow/LevelBehaviour.h"
#include "game/level/LevelTemplate.h"
#include "game/scenery/CreativeController.h"
#include "game/scenery/CreativeScenery.h"
#include "game/scenery/LevelScenery.h"

namespace {

using namespace CpiTemplate::Game::Scripts;

// Each call creates its own materials, and copies of the returned preset share them, so a test can
// tell by identity which preset's material was applied.
CreativePreset Preset(const std::string& name, bool buildings, bool sea, bool fog, glm::vec4 fogColor) {
  CreativePreset p;
  p._name = name;
  p._skyboxMaterial = engine::Material::CreateGradientSky(glm::vec4(0.1F), glm::vec4(0.5F), glm::vec4(0.9F));
  p._seaMaterial = engine::Material::CreateLit(glm::vec4(0.0F, 0.4F, 0.8F, 1.0F), "Sea " + name);
  p._buildingMaterial = engine::Material::CreateLit(glm::vec4(0.9F, 0.8F, 0.7F, 1.0F), "Buildings " + name);
  p._buildingsGroundColor = glm::vec4(0.3F, 0.2F, 0.1F, 1.0F);
  p._fogColor = fogColor;
  p._hasBuildings = buildings;
  p._hasSea = sea;
  p._hasFog = fog;
  return p;
}

// The scene the controller works on: House sits two levels below Buildings, through
// InsideBuildings, while Ground hangs directly under Buildings. The raw pointers refer to objects
// created in w's scene and are not owned here, so they must not be used once that scene drops
// them.
struct Backdrop {
  quendra::test::TestWorld w;
  engine::GameObject* sea = nullptr;
  engine::GameObject* buildings = nullptr;
  engine::GameObject* inside = nullptr;
  engine::GameObject* ground = nullptr;
  engine::MeshRenderer* house = nullptr;
  std::shared_ptr<engine::Material> houseMaterial = engine::Material::CreateLit(glm::vec4(1.0F), "House");

  Backdrop() {
    // The render settings are reached statically, not through w, so fog is put into a known state
    // here; a later reading of true then has to come from the preset.
    engine::RenderSettings::Current().SetFog(false);
    sea = &w.Scene().CreateGameObject("Sea");
    // Sea and House start with the same material, so a test can see a repaint of either one as a
    // change away from houseMaterial.
    sea->AddComponent<engine::MeshRenderer>(engine::MeshPrimitives::Shared(engine::PrimitiveType::Plane), houseMaterial);
    buildings = &w.Scene().CreateGameObject("Buildings");
    inside = &w.Scene().CreateGameObject("InsideBuildings", &buildings->GetTransform());
    auto& houseObj = w.Scene().CreateGameObject("House", &inside->GetTransform());
    house = &houseObj.AddComponent<engine::MeshRenderer>(engine::MeshPrimitives::Shared(engine::PrimitiveType::Cube), houseMaterial);
    ground = &w.Scene().CreateGameObject("Ground", &buildings->GetTransform());
    ground->AddComponent<engine::SpriteRenderer>();
  }

  // Builds the controller with its fields filled in before it becomes active. The preset is
  // already applied when this returns, since tests read the result without stepping the world.
  // With a single preset the index wraps back to 0, so that preset is the one applied.
  CreativeController& Make(std::vector<CreativePreset> presets, int index = 0) {
    auto& obj = w.Scene().CreateGameObject("CreativeController");
    // The object stays inactive while the component is added and wired; activating it earlier
    // would let the controller start with an empty preset list and null scene objects.
    obj.SetActive(false);
    auto& c = obj.AddComponent<CreativeController>();
    c._presetList = std::move(presets);
    c._presetIndex = index;
    c._sea = sea;
    c._buildings = buildings;
    c._insideBuildings = inside;
    c._buildingsGround = ground;
    obj.SetActive(true);
    return c;
  }
};

TEST(CreativeController, AtCreationTheNextPresetIsAppliedWrappingAtTheEnd) {
  struct Case {
    int presets;
    int index;
    int applied;
  };
  // The stored index is advanced by one before use: with three presets, 1 leads to 2 and 2 wraps
  // to 0, while a lone preset stays at 0.
  for (const Case c : {Case{1, 0, 0}, Case{2, 0, 1}, Case{3, 1, 2}, Case{3, 2, 0}}) {
    SCOPED_TRACE(::testing::Message() << c.presets << " presets, index " << c.index);
    Backdrop b;
    std::vector<CreativePreset> list;
    // The fog colour grows with the position, 0.0, 0.1 and 0.2 in each channel, so the fog check
    // below also tells the presets apart.
    for (int i = 0; i < c.presets; ++i) list.push_back(Preset("p" + std::to_string(i), true, true, true, glm::vec4(0.1F * static_cast<float>(i))));
    auto& controller = b.Make(list, c.index);
    EXPECT_EQ(controller._presetIndex, c.applied);
    ASSERT_NE(controller.Current(), nullptr);
    EXPECT_EQ(controller.Current()->_name, "p" + std::to_string(c.applied));
    EXPECT_EQ(engine::RenderSettings::Current().Skybox(), list[static_cast<std::size_t>(c.applied)]._skyboxMaterial);
    EXPECT_EQ(engine::RenderSettings::Current().FogColor(), list[static_cast<std::size_t>(c.applied)]._fogColor);
  }
  EXPECT_EQ(CreativeController::UpdateIndex(0, 2), 1);
  EXPECT_EQ(CreativeController::UpdateIndex(1, 2), 0);
}

TEST(CreativeController, APresetSwitchesTheCitySeaAndFogAndDressesWhatItShows) {
  Backdrop city;
  const auto withCity = Preset("city", true, false, true, glm::vec4(0.8F, 0.7F, 0.9F, 1.0F));
  city.Make({withCity});
  EXPECT_TRUE(city.buildings->ActiveSelf());
  EXPECT_FALSE(city.sea->ActiveSelf());
  // The house is a grandchild of Buildings, so this shows that the building material reaches
  // renderers nested under InsideBuildings.
  EXPECT_EQ(city.house->SharedMaterial(), withCity._buildingMaterial);
  EXPECT_EQ(city.ground->GetComponent<engine::SpriteRenderer>()->GetColor(), withCity._buildingsGroundColor);
  EXPECT_TRUE(engine::RenderSettings::Current().Fog());

  // Without buildings the city is hidden and its materials are left alone.
  Backdrop sea;
  const auto seaOnly = Preset("sea", false, true, false, glm::vec4(1.0F));
  sea.Make({seaOnly});
  EXPECT_FALSE(sea.buildings->ActiveSelf());
  EXPECT_EQ(sea.house->SharedMaterial(), sea.houseMaterial);
  EXPECT_TRUE(sea.sea->ActiveSelf());
  EXPECT_EQ(sea.sea->GetComponent<engine::MeshRenderer>()->SharedMaterial(), seaOnly._seaMaterial);
  EXPECT_FALSE(engine::RenderSettings::Current().Fog());
}

// One controller serves all the cases, so each expectation also shows that the previous level's
// choice does not carry over: after "a", Level_05 gets "c" and not the next in line, "b".
TEST(CreativeController, EachLevelGetsThePresetItNamesOrTheOneItsNumberPicks) {
  Backdrop b;
  auto& controller = b.Make({Preset("a", true, true, true, glm::vec4(1.0F)), Preset("b", false, true, true, glm::vec4(1.0F)),
                             Preset("c", true, false, true, glm::vec4(1.0F))});
  // Creation has already moved the index from 0 to 1, so the cases start with "b" applied.
  ASSERT_EQ(controller._presetIndex, 1);
  struct Case {
    const char* level;
    const char* named;
    const char* expected;
  };
  // The expected presets match the level number modulo three: 1 gives "b", 2 gives "c", 3 wraps to
  // "a". A name found in the list wins over the number, and an unknown name falls back to it, so
  // Level_05 gets 5 mod 3 = 2, "c".
  for (const Case c : {Case{"Level_01", "", "b"}, Case{"Level_02", "", "c"}, Case{"Level_03", "", "a"},
                       Case{"Level_02", "a", "a"}, Case{"Level_05", "missing", "c"}}) {
    SCOPED_TRACE(::testing::Message() << c.level << " naming \"" << c.named << "\"");
    auto& level = b.w.Scene().CreateGameObject(c.level);
    auto& behaviour = level.AddComponent<LevelBehaviour>();
    // An empty name adds no LevelScenery at all, so those cases cover a level without the
    // component. It has to be attached before Initialize, because the chosen preset is read right
    // after that call.
    if (*c.named != '\0') level.AddComponent<LevelScenery>().Preset = c.named;
    behaviour.Initialize(nullptr);
    ASSERT_NE(controller.Current(), nullptr);
    EXPECT_EQ(controller.Current()->_name, c.expected);
    b.w.Scene().Destroy(level);
    b.w.Step();
  }
}

TEST(CreativeController, ALevelsOwnSkyReplacesThePresetSkyAndTheFogTakesItsHorizon) {
  Backdrop b;
  // The preset's fog is pure red, far from the horizon colour below, so the final check cannot
  // pass on a leftover preset colour.
  const auto preset = Preset("a", true, true, true, glm::vec4(1.0F, 0.0F, 0.0F, 1.0F));
  b.Make({preset});
  auto& level = b.w.Scene().CreateGameObject("Level_01");
  auto& behaviour = level.AddComponent<LevelBehaviour>();
  const glm::vec4 horizon(0.2F, 0.6F, 0.9F, 1.0F);
  // The sky must be set before Initialize. Its second colour is the horizon, the one the fog is
  // expected to take.
  behaviour._skybox = engine::Material::CreateGradientSky(glm::vec4(0.0F, 0.3F, 0.9F, 1.0F), horizon, glm::vec4(1.0F));
  behaviour.Initialize(nullptr);
  b.w.Step();
  EXPECT_EQ(engine::RenderSettings::Current().Skybox(), behaviour._skybox);
  EXPECT_EQ(engine::RenderSettings::Current().FogColor(), horizon);
}

TEST(CreativeController, TheSeaFollowsTheCameraInWholeCellsAndIsLeftAloneWithinOne) {
  Backdrop b;
  b.Make({Preset("sea", false, true, false, glm::vec4(1.0F))});
  // The camera is created after the controller, so the controller has to pick it up while frames
  // run and not at creation.
  auto& cameraObj = b.w.Scene().CreateGameObject("Main Camera");
  cameraObj.SetTag("MainCamera");
  cameraObj.AddComponent<engine::Camera>();
  const float cell = CreativeController::SeaCell;
  // The sea goes to the nearest whole cell along z: 0.6 of a cell rounds to 1. Its x stays at 0
  // although the camera stands at 10.
  cameraObj.GetTransform().SetPosition({10.0F, 5.0F, 0.6F * cell});
  b.w.Step();
  const engine::Transform& sea = b.sea->GetTransform();
  EXPECT_EQ(sea.Position().x, 0.0F);
  EXPECT_EQ(sea.Position().z, cell);
  // Position alone would not reveal a repeated write of the same value, so the transform's version
  // is compared instead.
  const std::uint64_t version = sea.Version();
  // From 0.7 to 1.49 cells the nearest whole cell is still 1, and the sideways jump to -20 must
  // not move the sea either. The next position, 1.6, rounds to 2.
  for (const float z : {0.7F, 0.9F, 1.2F, 1.49F}) {
    cameraObj.GetTransform().SetPosition({-20.0F, 5.0F, z * cell});
    b.w.Step();
  }
  EXPECT_EQ(sea.Version(), version) << "a sea that stays in its cell is not moved again";
  cameraObj.GetTransform().SetPosition({-20.0F, 5.0F, 1.6F * cell});
  b.w.Step();
  EXPECT_EQ(sea.Position().z, 2.0F * cell);
}

TEST(CreativeScenery, TheGameHasAtLeastFourDistinctPresetsAndLevelsNameThemOrFailToLoad) {
  const auto presets = CreativeScenery::Presets();
  ASSERT_GE(presets.size(), 4U);
  // Compares each pair once, with j below i. Two presets count as alike when their switches and
  // their fog and sea colours all match; a difference in one of these is enough. The sea material
  // is read even for a preset without sea, so it must not be null.
  for (std::size_t i = 0; i < presets.size(); ++i) {
    for (std::size_t j = 0; j < i; ++j) {
      const bool sameSwitches = presets[i]._hasBuildings == presets[j]._hasBuildings &&
                                presets[i]._hasSea == presets[j]._hasSea && presets[i]._hasFog == presets[j]._hasFog;
      const bool sameColours = presets[i]._fogColor == presets[j]._fogColor &&
                               presets[i]._seaMaterial->GetColor() == presets[j]._seaMaterial->GetColor();
      EXPECT_FALSE(sameSwitches && sameColours) << presets[i]._name << " looks like " << presets[j]._name;
    }
  }
  // The percent sign marks where the scenery name goes and must stay the first one in the text,
  // since the lambda below replaces the first it finds in its own copy.
  const std::string level = R"({"paths": [{"points": [[0, 0, 0], [0, 0, 100]]}], "stack": {"logs": 20},
                                "finish": {"position": [0, -20, 300]}, "scenery": "%"})";
  auto with = [&](const std::string& name) {
    std::string text = level;
    text.replace(text.find('%'), 1, name);
    return LevelTemplate::Validate(text, "Level_Test.json");
  };
  EXPECT_TRUE(with("harbour"));
  const auto bad = with("volcano");
  // The message is read after the failure is established, and it must give both the JSON path and
  // the rejected name.
  ASSERT_FALSE(bad);
  EXPECT_NE(bad.ErrorMessage().find("/scenery"), std::string::npos) << bad.ErrorMessage();
  EXPECT_NE(bad.ErrorMessage().find("volcano"), std::string::npos) << bad.ErrorMessage();
}

}  // namespace
