#pragma once
// A headless game scene with a fresh save: level templates are built from
// JSON text and stepped frame by frame.

#include <optional>
#include <string>

#include "TempDir.h"
#include "TestWorld.h"
#include "engine/io/KeyValueStore.h"
#include "engine/io/ObscuredStore.h"
#include "engine/io/PlayerPrefs.h"
#include "game/flow/GameScene.h"
#include "game/flow/LevelBehaviour.h"
#include "game/flow/models/PlayerData.h"
#include "game/level/LevelTemplate.h"

namespace quendra::test {

class RunnerFixture {
 public:
  RunnerFixture() : world(engine::WorldOptions{0x1234, 0.02F}) {
    auto opened = engine::KeyValueStore::Open(dir / "save.db");
    store.emplace(std::move(opened).Value());
    engine::PlayerPrefs::Bind(&*store);
    auto view = engine::ObscuredStore::Create(*store, "test-secret", "device");
    obscured.emplace(std::move(view).Value());
    Velmora::Plugins::VelStats::PlayerStats::UseStore(&*obscured);
    ::Game::Scripts::Models::PlayerData::ResetRegistration();
    Velmora::Plugins::VelStats::PlayerStats::Initialize(&::Game::Scripts::Models::PlayerData::Stats());
    refs = CpiTemplate::Game::Scripts::GameScene::Build(world.World());
  }
  ~RunnerFixture() {
    world.Scene().Clear();
    Velmora::Plugins::VelStats::PlayerStats::UseStore(nullptr);
    engine::PlayerPrefs::Bind(nullptr);
  }

  /// Builds a level from JSON text and initialises it like the level flow does.
  CpiTemplate::Game::Scripts::QuendraLevelBehaviour* Load(const std::string& text) {
    auto built = CpiTemplate::Game::Scripts::LevelTemplate::InstantiateText(text, "Level_Test.json", world.Scene());
    if (!built) {
      error = built.ErrorMessage();
      return nullptr;
    }
    auto* level = built.Value()->GetComponent<CpiTemplate::Game::Scripts::QuendraLevelBehaviour>();
    level->Initialize(nullptr);
    return level;
  }

  TempDir dir;
  TestWorld world;
  std::optional<engine::KeyValueStore> store;
  std::optional<engine::ObscuredStore> obscured;
  CpiTemplate::Game::Scripts::GameSceneRefs refs;
  std::string error;
};

}  // namespace quendra::test
