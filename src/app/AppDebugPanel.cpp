/*
 * Hooks the testers' options panel into a running world: the panel draws on an overlay system
 * added to that world and acts on the shared debug options. The clear-and-quit option wipes the
 * preferences, sets the flag the host reads at exit, and requests a quit. Without
 * QUENDRA_DEBUG_PANEL the same members do nothing, so callers need no conditional code.
 */
#include "AppDebugPanel.h"

#if QUENDRA_DEBUG_PANEL
#include "engine/core/World.h"
#include "engine/debugui/DebugOverlay.h"
#include "engine/io/PlayerPrefs.h"
#include "game/debug/DebugOptions.h"
#include "game/debug/DebugOptionsPanel.h"
#endif

namespace quendra::app {

#if QUENDRA_DEBUG_PANEL

struct AppDebugPanel::Impl {
  std::unique_ptr<CpiTemplate::Game::Scripts::DebugOptionsPanel> panel;
};

bool AppDebugPanel::Available() { return true; }

AppDebugPanel::AppDebugPanel(engine::World& world, engine::WindowSystem& window, engine::Renderer& renderer,
                             engine::Input& input, bool openAtStart)
    : _impl(std::make_unique<Impl>()) {
  using CpiTemplate::Game::Scripts::DebugOptions;
  auto& overlay = world.AddSystem<engine::DebugOverlay>(&window, &renderer);
  _impl->panel = std::make_unique<CpiTemplate::Game::Scripts::DebugOptionsPanel>(DebugOptions::Current(), overlay,
                                                                                  &input, &window);
  DebugOptions::Current().SetClearAndQuit([this, &world] {
    engine::PlayerPrefs::DeleteAll();
    _clearAtExit = true;
    world.GetApplication().Quit();
  });
  if (openAtStart) _impl->panel->SetOpen(true);
}

// The stored callback captures this panel and the world, so it must be dropped before either goes
// away.
AppDebugPanel::~AppDebugPanel() { CpiTemplate::Game::Scripts::DebugOptions::Current().SetClearAndQuit(nullptr); }

#else

struct AppDebugPanel::Impl {};

bool AppDebugPanel::Available() { return false; }

AppDebugPanel::AppDebugPanel(engine::World&, engine::WindowSystem&, engine::Renderer&, engine::Input&, bool) {}

AppDebugPanel::~AppDebugPanel() = default;

#endif

}  // namespace quendra::app
