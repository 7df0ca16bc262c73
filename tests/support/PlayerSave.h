#pragma once
// A fresh save for a screen test: the key-value store in a temporary folder
// (bound as the engine's store), the obscured stats store on top of it, and
// the player data registered with its first-run defaults. Unbinds both at
// its end. Declare it after the test world: it logs through the world, and
// the stores are unbound before the world goes.

#include <gtest/gtest.h>

#include <optional>

#include "TempDir.h"
#include "engine/io/KeyValueStore.h"
#include "engine/io/ObscuredStore.h"
#include "engine/io/PlayerPrefs.h"
#include "game/flow/models/PlayerData.h"
#include "game/flow/stats/PlayerStats.h"

namespace quendra::test {

struct PlayerSave {
  PlayerSave() {
    auto opened = engine::KeyValueStore::Open(dir / "save.db");
    EXPECT_TRUE(opened) << opened.ErrorMessage();
    store.emplace(std::move(opened).Value());
    engine::PlayerPrefs::Bind(&*store);
    auto view = engine::ObscuredStore::Create(*store, "test-secret", "device");
    EXPECT_TRUE(view) << view.ErrorMessage();
    obscured.emplace(std::move(view).Value());
    Velmora::Plugins::VelStats::PlayerStats::UseStore(&*obscured);
    ::Game::Scripts::Models::PlayerData::ResetRegistration();
    Velmora::Plugins::VelStats::PlayerStats::Initialize(&::Game::Scripts::Models::PlayerData::Stats());
  }
  ~PlayerSave() {
    Velmora::Plugins::VelStats::PlayerStats::UseStore(nullptr);
    engine::PlayerPrefs::Bind(nullptr);
  }
  PlayerSave(const PlayerSave&) = delete;
  PlayerSave& operator=(const PlayerSave&) = delete;

  TempDir dir;
  std::optional<engine::KeyValueStore> store;
  std::optional<engine::ObscuredStore> obscured;
};

}  // namespace quendra::test
