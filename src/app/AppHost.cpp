#include "AppHost.h"

#include <chrono>
#include <cstdlib>
#include <thread>

#include "engine/core/Log.h"
#include "engine/io/PlayerPrefs.h"
#include "engine/net/DeviceFacts.h"
#include "game/flow/stats/PlayerStats.h"

namespace quendra::app {
namespace {

// Development default of the stats store's integrity key; deployments set stats.secret.
constexpr const char* kDevelopmentStatsSecret = "quendra-development-stats-key";

std::optional<std::filesystem::path> DefaultSettingsFile() {
  if (const char* env = std::getenv("QUENDRA_SETTINGS"); env != nullptr && *env != '\0') return std::filesystem::path(env);
  std::filesystem::path base;
  if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg != nullptr && *xdg != '\0') {
    base = xdg;
  } else if (const char* home = std::getenv("HOME"); home != nullptr && *home != '\0') {
    base = std::filesystem::path(home) / ".config";
  } else {
    return std::nullopt;
  }
  return base / "quendra" / "settings.toml";
}

}  // namespace

AppHost::AppHost(AppOptions options) : _options(std::move(options)) {}

AppHost::~AppHost() {
  if (_world) {
    _world->NotifyQuit();
    Velmora::Plugins::VelStats::PlayerStats::SaveDirtyStats();
  }
  _world.reset();
  Velmora::Plugins::VelStats::PlayerStats::UseStore(nullptr);
  engine::PlayerPrefs::Bind(nullptr);
}

engine::Result<void> AppHost::LoadSettings() {
  const auto file = _options.settings ? _options.settings : DefaultSettingsFile();
  if (_options.settings && !std::filesystem::exists(*_options.settings)) {
    return engine::Error{"Settings file '" + _options.settings->string() + "' does not exist"};
  }
  auto loaded = file ? engine::Settings::Load(*file) : engine::Settings::Parse("", "defaults");
  if (!loaded) return engine::Error{loaded.ErrorMessage()};
  _settings.emplace(std::move(loaded).Value());
  _settings->MarkSecret("stats.secret");
  _settings->MarkSecret("gm.secret_key");
  _settings->MarkSecret("analytics.apps_flyer_dev_key");
  return {};
}

engine::Result<void> AppHost::OpenStores() {
  auto dir = engine::SaveDirectory::Open();
  if (!dir) return engine::Error{dir.ErrorMessage()};
  _saveDirectory.emplace(std::move(dir).Value());
  engine::Log::OpenFile(_saveDirectory->FilePath("quendra.log"));

  auto store = engine::KeyValueStore::Open(_saveDirectory->FilePath("save.db"));
  if (!store) return engine::Error{store.ErrorMessage()};
  _store.emplace(std::move(store).Value());
  engine::PlayerPrefs::Bind(&*_store);

  auto secret = _settings->GetString("stats.secret", kDevelopmentStatsSecret);
  if (!secret) return engine::Error{secret.ErrorMessage()};
  auto bundle = _settings->GetString("app.bundle_identifier", "com.quendra.game");
  if (!bundle) return engine::Error{bundle.ErrorMessage()};
  const engine::DeviceFacts device(engine::DeviceFactsSettings{bundle.Value(), "1.0", {}, {}, "/"});
  auto obscured = engine::ObscuredStore::Create(*_store, secret.Value(), device.DeviceUniqueId());
  if (!obscured) return engine::Error{obscured.ErrorMessage()};
  _obscured.emplace(std::move(obscured).Value());
  Velmora::Plugins::VelStats::PlayerStats::UseStore(&*_obscured);
  return {};
}

engine::Result<void> AppHost::Initialize() {
  if (auto r = LoadSettings(); !r) return r;
  engine::WorldOptions worldOptions;
  if (_options.seed) worldOptions.randomSeed = *_options.seed;
  _world = std::make_unique<engine::World>(worldOptions);
  if (auto r = OpenStores(); !r) return r;
  _world->GetTime().SetTargetFrameRate(60);
  return {};
}

int AppHost::Run() {
  using Clock = std::chrono::steady_clock;
  auto last = Clock::now();
  long frame = 0;
  auto& time = _world->GetTime();
  while (!_world->GetApplication().QuitRequested()) {
    if (_options.frames && frame >= *_options.frames) break;
    const auto now = Clock::now();
    const float dt = std::chrono::duration<float>(now - last).count();
    last = now;
    _world->Step(_options.headless ? 1.0F / 60.0F : dt);
    ++frame;
    if (!_options.headless && time.TargetFrameRate() > 0) {
      std::this_thread::sleep_until(now + std::chrono::microseconds(1000000 / time.TargetFrameRate()));
    }
  }
  return 0;
}

}  // namespace quendra::app
