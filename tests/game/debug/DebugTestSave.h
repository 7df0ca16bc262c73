#pragma once
// A fresh save (key-value store, obscured view, the game's stats registered and loaded) in a test
// world, as the game has it at start-up.

#include <gtest/gtest.h>

#include <optional>

#include "TempDir.h"
#include "TestWorld.h"
#include "engine/io/KeyValueStore.h"
#include "engine/io/ObscuredStore.h"
#include "engine/io/PlayerPrefs.h"
#include "game/debug/DebugOptions.h"
#include "game/flow/models/PlayerData.h"
#include "game/flow/stats/PlayerStats.h"

// A fresh save with the game's stats registered, as at start-up.
class DebugTestSave : public testing::Test {
 protected:
  DebugTestSave() {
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
  ~DebugTestSave() override {
    Velmora::Plugins::VelStats::PlayerStats::UseStore(nullptr);
    engine::PlayerPrefs::Bind(nullptr);
  }

  quendra::test::TempDir dir;
  quendra::test::TestWorld w;
  std::optional<engine::KeyValueStore> store;
  std::optional<engine::ObscuredStore> obscured;
  CpiTemplate::Game::Scripts::DebugOptions& options = CpiTemplate::Game::Scripts::DebugOptions::Current();
};

