/*
 * Brings the game up in a set order, steps it frame by frame and takes it down again. Initialize
 * stops at the first failing step and returns its error: settings first, then the world, the
 * stores, window or headless drawing, the GM and analytics clients, and last the game's own
 * objects. Later steps use what earlier ones left in the host's members. Run then steps the world
 * until a quit, a signal or the frame limit, with some memory upkeep after a level starts. The
 * destructor saves and releases while the stores are still bound.
 */
#include "AppHost.h"

#include "QuitSignals.h"

#include <malloc.h>

#include <chrono>
#include <cstdlib>
#include <thread>

#include "engine/audio/AudioSystem.h"
#include "engine/core/Log.h"
#include "engine/input/Input.h"
#include "engine/io/PlayerPrefs.h"
#include "engine/net/DeviceFacts.h"
#include "engine/render/NullRenderer.h"
#include "engine/render/RenderScene.h"
#include "engine/render/Renderer.h"
#include "engine/render/Window.h"
#include "engine/render/WindowSystem.h"
#include "engine/text/WorldTextSystem.h"
#include "engine/tween/TweenSystem.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/UiSystem.h"
#include "analytics/AnalyticsSettings.h"
#include "analytics/Sdk/AnalyticsLog.h"
#include "analytics/ZelAnalyticsController.h"
#include "analytics/ZelFacebookController.h"
#include "analytics/ZelGMAppsFlyerController.h"
#include "gm/GameSettings.h"
#include "gm/GmSettings.h"
#include "gm/RemoteSettings/ZelGmRemoteSettings.h"
#include "gm/ZelGm.h"
#include "utils/InternetConnectionController.h"
#include "gm/ZelGmController.h"
#include "game/economy/EconomyController.h"
#include "game/economy/UpgradePanelFactory.h"
#include "game/flow/GameScene.h"
#include "game/flow/GameController.h"
#include "game/flow/InGameController.h"
#include "game/flow/LevelBehaviour.h"
#include "game/flow/models/PlayerData.h"
#include "game/flow/stats/PlayerStats.h"
#include "game/level/AutoPlayer.h"
#include "game/level/LevelGenerator.h"
#include "game/screens/gameover/GameOverPanel.h"
#include "game/screens/ingame/GameScreens.h"
#include "AutoClaimer.h"
#include "game/screens/common/ScreenShowcase.h"

namespace quendra::app {
namespace {

// Development default of the stats store's integrity key; deployments set stats.secret.
constexpr const char* kDevelopmentStatsSecret = "quendra-development-stats-key";

// The first variable that is set and not empty wins: QUENDRA_SETTINGS gives the whole file path,
// the other two only a base folder. With just HOME=/home/player the result is
// /home/player/.config/quendra/settings.toml. With none of them there is no file, and LoadSettings
// parses an empty text instead.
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

// The replay and the memory report are built from the member, since the parameter has been moved
// from by then. This relies on _options being declared before both of them in the class.
AppHost::AppHost(AppOptions options) : _options(std::move(options)), _replay(_options), _memory(_options) {}

// Order matters here. Quit handlers run first and may write values, then dirty stats are saved,
// and only then are the preferences wiped if the debug panel asked for it; wiping earlier would
// let those writes survive. The panel goes before the world that holds its overlay, and the world
// goes before the stores are unbound, so objects destroyed with it can still reach them. The null
// checks cover a host whose Initialize failed early.
AppHost::~AppHost() {
  if (_levelStarted) CpiTemplate::Game::Scripts::LevelBehaviour::Started.Unsubscribe(*_levelStarted);
  if (_world) {
    _world->NotifyQuit();
    Velmora::Plugins::VelStats::PlayerStats::SaveDirtyStats();
  }
  if (_debugPanel && _debugPanel->ClearSavedDataAtExit()) engine::PlayerPrefs::DeleteAll();
  _debugPanel.reset();
  _world.reset();
  Velmora::Plugins::VelStats::PlayerStats::UseStore(nullptr);
  engine::PlayerPrefs::Bind(nullptr);
}

engine::Result<void> AppHost::LoadSettings() {
  const auto file = _options.settings ? _options.settings : DefaultSettingsFile();
  // A file named on purpose (--settings or QUENDRA_SETTINGS) must be there; only the default may be missing.
  const char* env = std::getenv("QUENDRA_SETTINGS");
  const bool named = _options.settings || (env != nullptr && *env != '\0');
  if (named && file && !std::filesystem::exists(*file)) {
    return engine::Error{"Settings file '" + file->string() + "' does not exist" +
                         (_options.settings ? "" : " (named by QUENDRA_SETTINGS)")};
  }
  auto loaded = file ? engine::Settings::Load(*file) : engine::Settings::Parse("", "defaults");
  if (!loaded) return engine::Error{loaded.ErrorMessage()};
  _settings.emplace(std::move(loaded).Value());
  _settings->MarkSecret("stats.secret");
  _settings->MarkSecret("gm.secret_key");
  _settings->MarkSecret("analytics.apps_flyer_dev_key");
  return {};
}

// Opens the save folder, then the log inside it, then the stores. A scratch folder from the replay
// takes the place of the usual one, so such a run leaves the player's own save alone. Both stores
// are handed out by address, so these members must stay filled until the destructor unbinds them.
engine::Result<void> AppHost::OpenStores() {
  auto scratch = _replay.ScratchSaveFolder();
  if (!scratch) return engine::Error{scratch.ErrorMessage()};
  auto dir = scratch.Value() ? engine::SaveDirectory::OpenAt(*scratch.Value()) : engine::SaveDirectory::Open();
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
  // The obscured store is built on the plain one, so _store must be open first and outlive it; the
  // member order in the class gives that.
  auto obscured = engine::ObscuredStore::Create(*_store, secret.Value(), device.DeviceUniqueId());
  if (!obscured) return engine::Error{obscured.ErrorMessage()};
  _obscured.emplace(std::move(obscured).Value());
  Velmora::Plugins::VelStats::PlayerStats::UseStore(&*_obscured);
  return {};
}

// The stores must be open before the publishing and game steps, which use the save folder and the
// saved stats. A new setting has to be read on every path through these steps, headless included,
// or a settings file that contains it fails the closing check.
engine::Result<void> AppHost::Initialize() {
  if (auto r = LoadSettings(); !r) return r;
  engine::WorldOptions worldOptions;
  if (_options.seed) worldOptions.randomSeed = *_options.seed;
  // The replay gets the options after --seed is applied and before the world takes them, so any
  // change it makes wins.
  if (auto r = _replay.Prepare(worldOptions); !r) return r;
  _world = std::make_unique<engine::World>(worldOptions);
  if (auto r = OpenStores(); !r) return r;
  _world->GetTime().SetTargetFrameRate(60);
  if (auto r = CreatePresentation(); !r) return r;
  if (auto r = BuildPublishing(); !r) return r;
  if (auto r = BuildGame(); !r) return r;
  // Every part has read its settings by now: anything else in the file is a typo.
  if (auto unknown = _settings->CheckEveryKeyRead(); !unknown) return engine::Error{unknown.ErrorMessage()};
  ApplyTesterOptions();
  return {};
}

void AppHost::ApplyTesterOptions() {
  if (_options.leaderboard) {
    auto& data = ::Game::Scripts::Models::PlayerData::Instance();
    data.SetLeaderboardLeagueIndex(_options.leaderboard->first);
    data.SetLeaderboardPosition(_options.leaderboard->second);
  }
  if (_options.show) {
    // The callback runs two seconds later and holds its own copy of the name, so it does not
    // depend on the host's options.
    engine::Tweens::DelayedCall(2.0F, [name = *_options.show] {
      ::Game::ZelkorTemplates::UI::Common::Scripts::ScreenShowcase::Open(name);
    });
  }
}

// Runs after OpenStores, because the analytics log is pointed at the save folder. The GM,
// analytics and attribution controllers sit on objects that survive scene changes; the social SDK
// has no object and is started by a static call.
engine::Result<void> AppHost::BuildPublishing() {
  auto gm = ZelkorGM::GmSettings::FromSettings(*_settings);
  if (!gm) return engine::Error{gm.ErrorMessage()};
  auto analytics = ZelkorAnalytics::AnalyticsSettings::FromSettings(*_settings);
  if (!analytics) return engine::Error{analytics.ErrorMessage()};
  ZelkorAnalytics::Sdk::AnalyticsLog::UseDirectory(_saveDirectory->Root());

  // --offline: no network from the first frame, so the client never sends.
  if (_options.offline) {
    ZelkorUtils::InternetConnectionController::ReachabilitySource().SetOverride(engine::NetworkReachability::NotReachable);
  }
  // The GM client starts its handshake on its first frame; without a reachable server the game runs offline.
  auto& scene = _world->GetScene();
  auto& gmObj = scene.CreateGameObject("ZelGmController");
  gmObj.MarkDontDestroyOnLoad();
  gmObj.AddComponent<ZelkorGames::ZelGmController>(gm.Value(), ZelkorGM::GameSettings{});
  auto& analyticsObj = scene.CreateGameObject("ZelAnalyticsController");
  analyticsObj.MarkDontDestroyOnLoad();
  analyticsObj.AddComponent<ZelkorAnalytics::ZelAnalyticsController>(analytics.Value());
  auto& attributionObj = scene.CreateGameObject("ZelGMAppsFlyerController");
  attributionObj.MarkDontDestroyOnLoad();
  attributionObj.AddComponent<ZelkorGMAppsFlyer::ZelGMAppsFlyerController>(analytics.Value());
  ZelkorFacebook::ZelFacebookController::Initialize();
  // Offline on request, and when no game is configured (the client would refuse to start and the
  // game would wait on it for ever): the client gives up at once, as after a failed handshake.
  if (_options.offline || gm.Value().gameId == 0) {
    engine::Log::Info(_options.offline ? "GM client offline (--offline)" : "GM client offline: no game id configured");
    // The offline start exists only on this concrete type, so with another implementation behind
    // the interface the step is skipped.
    if (auto* remote = dynamic_cast<ZelkorGM::RemoteSettings::ZelGmRemoteSettings*>(&ZelkorGM::ZelGm::RemoteSettings())) {
      remote->InitializeInOfflineMode();
    }
  }
  return {};
}

// Input, UI and world text are added in both modes. Headless then takes a renderer that draws
// nothing and returns early: no window, sound or debug panel is made, and _presented stays false.
// Code that looks up engine::Renderer must therefore accept null, as Run and the memory report do.
engine::Result<void> AppHost::CreatePresentation() {
  auto& world = *_world;
  auto& input = world.AddSystem<engine::Input>();
  auto& ui = world.AddSystem<engine::UiSystem>();
  if (auto font = ui.LoadDefaultFont(); !font) return engine::Error{font.ErrorMessage()};
  world.AddSystem<engine::WorldTextSystem>();
  if (_options.headless) {
    world.AddSystem<engine::NullRenderer>(world).SetUiDrawDataProvider([&ui] { return &ui.DrawData(); });
    // Nothing is drawn: the UI is laid out without draw data and particle systems keep time without particles.
    ui.SetDrawn(false);
    engine::RenderScene::Of(world).SetParticlesSimulated(false);
    return {};
  }
  engine::WindowOptions windowOptions;
  windowOptions.width = _options.width;
  windowOptions.height = _options.height;
  windowOptions.fullscreen = _options.fullscreen;
  auto window = engine::Window::Create(windowOptions);
  if (!window) return engine::Error{window.ErrorMessage()};
  auto& windowSystem = world.AddSystem<engine::WindowSystem>(world, std::move(window).Value());
  auto& renderer = world.AddSystem<engine::Renderer>(world, windowSystem.GetWindow());
  renderer.SetUiDrawDataProvider([&ui] { return &ui.DrawData(); });
  windowSystem.PointerButton.Subscribe([&input](int b, bool d, glm::vec2 p) { input.InjectMouseButton(b, d, p); });
  windowSystem.PointerMove.Subscribe([&input](glm::vec2 p) { input.InjectMouseMove(p); });
  // Touch phases and key codes are cast by number, so the window's values and the input system's
  // must stay in step.
  windowSystem.Touch.Subscribe([&input](int id, engine::WindowTouchPhase phase, glm::vec2 p) {
    input.InjectTouch(id, static_cast<engine::TouchPhase>(phase), p);
  });
  windowSystem.Key.Subscribe([&input](int k, bool d) { input.InjectKey(static_cast<engine::KeyCode>(k), d); });
  // A key let go while another window has the focus is not reported here, so without this it would
  // stay held.
  windowSystem.FocusChanged.Subscribe([&input](bool focused) {
    if (!focused) input.InjectReleaseAll();
  });
  world.AddSystem<engine::AudioSystem>(world);
  if (AppDebugPanel::Available()) {
    _debugPanel = std::make_unique<AppDebugPanel>(world, windowSystem, renderer, input, _options.debugOptions);
  } else if (_options.debugOptions) {
    engine::Log::Warning("--debug-options: this build has no debug options panel");
  }
  _presented = true;
  return {};
}

engine::Result<void> AppHost::BuildGame() {
  using namespace CpiTemplate::Game::Scripts;
  auto& world = *_world;
  auto& scene = world.GetScene();
  auto refs = GameScene::Build(world);
  engine::GameObject& canvas = refs.Canvas->GetGameObject();
  const UI::GameScreensRefs screens = UI::GameScreens::Build(scene, canvas);

  auto& inGameObj = scene.CreateGameObject("InGameController");
  inGameObj.MarkDontDestroyOnLoad();
  // The object is inactive while its component is added and filled, so the level list and the
  // fixed level are in place before the controller becomes active.
  inGameObj.SetActive(false);
  auto& inGame = inGameObj.AddComponent<InGameController>();
  for (const LevelPlan& plan : LevelGenerator::ShippedLevels()) inGame._levelList.push_back(plan.Name);
  if (_options.level) inGame._fixedLevel = *_options.level;
  inGameObj.SetActive(true);
  // The game controller loads the saved stats and opens the loading panel when it wakes; the first
  // level loads once the GM client is ready, a few frames later, with the replay's data in place.
  auto& gameObj = scene.CreateGameObject("GameController");
  gameObj.MarkDontDestroyOnLoad();
  auto& game = gameObj.AddComponent<GameController>();
  // The replay takes both controllers, so it starts only after they exist, and still before the
  // first level loads.
  if (auto r = _replay.Start(world, inGame, game); !r) return r;
  if (auto r = _memory.Start(world); !r) return r;
  // Started is a static event that can outlive this host, and the handler captures the host; the
  // token is kept so the destructor can unsubscribe. The handler only sets a flag, leaving the
  // work to Run, outside the world's step.
  _levelStarted = LevelBehaviour::Started.Subscribe([this] { _levelChanged = true; });

  scene.CreateGameObject("EconomyController").AddComponent<EconomyController>();
  UpgradePanelFactory::Create(scene, &canvas);
  if (_options.autoplay) {
    auto& botObj = scene.CreateGameObject("AutoPlayer");
    botObj.MarkDontDestroyOnLoad();
    botObj.AddComponent<AutoPlayer>();
    botObj.AddComponent<AutoClaimer>()._panel = screens.GameOver;
  }
  return {};
}

// Quit requests and signals are looked at before each step, so a signal ends the loop without
// another frame. The normal ways out pass through the replay's Finish, which decides the exit
// code; a failed screenshot returns 1 directly.
int AppHost::Run() {
  using Clock = std::chrono::steady_clock;
  auto last = Clock::now();
  long frame = 0;
  auto& time = _world->GetTime();
  while (!_world->GetApplication().QuitRequested()) {
    if (const int signal = QuitSignals::Received(); signal != 0) {
      engine::Log::Info("Quit requested by signal " + std::to_string(signal));
      _world->GetApplication().Quit();
      break;
    }
    // The limit is tested before stepping: with --frames 3 the steps run at frame 0, 1 and 2, and
    // the loop stops when frame is 3. The screenshot is taken only here, so it shows the last
    // stepped frame and needs a frame limit.
    if (_options.frames && frame >= *_options.frames) {
      if (_options.screenshot) {
        auto* renderer = _world->GetSystem<engine::Renderer>();
        if (renderer == nullptr) {
          engine::Log::Error("--screenshot needs a window: run without --headless (SDL_VIDEODRIVER=offscreen works)");
          return 1;
        }
        if (auto shot = renderer->CaptureScreenshot(*_options.screenshot); !shot) {
          engine::Log::Error(shot.ErrorMessage());
          return 1;
        }
        engine::Log::Info("Screenshot written to " + _options.screenshot->string());
      }
      break;
    }
    // Measured from the top of one pass to the top of the next, so dt includes the sleep below.
    const auto now = Clock::now();
    const float dt = std::chrono::duration<float>(now - last).count();
    last = now;
    // Headless, screenshot, recorded, replayed and memory-report runs step exact frames, so they are repeatable.
    const bool exact = _options.headless || _options.screenshot || _replay.Active() || _memory.Active();
    _world->Step(exact ? 1.0F / 60.0F : dt);
    ++frame;
    // This block stands before the one that sets _trimHeap, which delays the trim by a frame. A
    // level that starts in step n has its unused atlases released after step n, and the heap is
    // trimmed and sampled after step n+1. Swapping the blocks would trim before that extra frame
    // has run.
    if (_trimHeap) {
      _trimHeap = false;
      malloc_trim(0);
      _memory.Sample();
    }
    if (_levelChanged) {
      _levelChanged = false;
      if (auto* ui = _world->GetSystem<engine::UiSystem>()) ui->ReleaseUnusedFontAtlases();
      _trimHeap = true;
    }
    // The wake-up time counts from the start of the pass. At 60 frames a second it is 16666
    // microseconds after now, so a step of 5000 leaves about 11666 to sleep, and a step that
    // overruns does not sleep at all.
    if (!_options.headless && !_options.screenshot && !_memory.Active() && time.TargetFrameRate() > 0) {
      // Recorded and replayed runs keep real time too, so the player sees them at their own pace.
      std::this_thread::sleep_until(now + std::chrono::microseconds(1000000 / time.TargetFrameRate()));
    }
  }
  return _replay.Finish(0);
}

}  // namespace quendra::app
