#pragma once
// Owns what the running game needs around the engine: settings, the save
// folder and its stores, the log file, the world and the frame loop.

#include <memory>
#include <optional>

#include "AppMemoryReport.h"
#include "AppOptions.h"
#include "AppDebugPanel.h"
#include "AppReplay.h"
#include "engine/core/Result.h"
#include "engine/core/World.h"
#include "engine/io/KeyValueStore.h"
#include "engine/io/ObscuredStore.h"
#include "engine/io/SaveDirectory.h"
#include "engine/io/Settings.h"

namespace quendra::app {

class AppHost {
 public:
  explicit AppHost(AppOptions options);
  ~AppHost();
  AppHost(const AppHost&) = delete;
  AppHost& operator=(const AppHost&) = delete;

  /// Loads settings, opens the save folder, the stores and the log file; an error names what was wrong.
  engine::Result<void> Initialize();
  /// Runs frames until the game quits or the frame limit is reached; returns the exit code.
  int Run();

  /// The settings in force.
  const engine::Settings& GetSettings() const { return *_settings; }
  /// The world.
  engine::World& GetWorld() { return *_world; }

 private:
  engine::Result<void> LoadSettings();
  engine::Result<void> OpenStores();
  engine::Result<void> CreatePresentation();
  engine::Result<void> BuildPublishing();
  engine::Result<void> BuildGame();
  // --leaderboard and --show.
  void ApplyTesterOptions();

  AppOptions _options;
  std::optional<engine::Settings> _settings;
  std::optional<engine::SaveDirectory> _saveDirectory;
  std::optional<engine::KeyValueStore> _store;
  std::optional<engine::ObscuredStore> _obscured;
  std::unique_ptr<engine::World> _world;
  AppReplay _replay;
  std::unique_ptr<AppDebugPanel> _debugPanel;
  AppMemoryReport _memory;
  bool _presented = false;
  // A level's objects are freed as the next one starts; glibc keeps freed pages mapped, so over many
  // levels the resident size would creep up while the heap in use stays flat. The frame loop hands
  // them back once per level. Glyph atlases of sizes only the last level's labels used go at the same
  // time (their renderer copies after the next frame), so a level keeps no textures of the one before.
  std::optional<engine::EventToken> _levelStarted;
  bool _levelChanged = false;
  bool _trimHeap = false;
};

}  // namespace quendra::app
