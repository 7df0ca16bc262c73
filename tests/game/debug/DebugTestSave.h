#pragma once
// A fresh save (key-value store, obscured view, the game's stats registered and loaded) in a test
// world, as the game has it at start-up.

#include <gtest/gtest.h>

#include "PlayerSave.h"
#include "TestWorld.h"
#include "game/debug/DebugOptions.h"

// A fresh save with the game's stats registered, as at start-up.
class DebugTestSave : public testing::Test {
 protected:
  quendra::test::TestWorld w;
  quendra::test::PlayerSave save;
  CpiTemplate::Game::Scripts::DebugOptions& options = CpiTemplate::Game::Scripts::DebugOptions::Current();
};
