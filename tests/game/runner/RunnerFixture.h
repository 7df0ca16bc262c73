#pragma once
// A headless game scene with a fresh save: level templates are built from
// JSON text and stepped frame by frame. Helpers write tiny levels (one
// straight path at a chosen slope), press and release the screen the way the
// raycast catcher does, and reach the level's stack, leading log and rider.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <fmt/format.h>

#include <nlohmann/json.hpp>

#include "TempDir.h"
#include "TestWorld.h"
#include "engine/io/KeyValueStore.h"
#include "engine/io/ObscuredStore.h"
#include "engine/io/PlayerPrefs.h"
#include "engine/ui/PointerEventData.h"
#include "game/flow/GameScene.h"
#include "game/flow/LevelBehaviour.h"
#include "game/flow/PlayerController.h"
#include "game/flow/models/PlayerData.h"
#include "game/level/LevelTemplate.h"
#include "game/runner/InputController.h"
#include "game/runner/JumpPoint.h"
#include "game/runner/LeaderLogBehaviour.h"
#include "game/runner/PathBehaviour.h"
#include "game/runner/StackController.h"

namespace quendra::test {

/// Records the runner's class-wide events, and the "game failed" console line, in the order they happen.
class RunnerEvents {
 public:
  using Stack = CpiTemplate::Game::Scripts::StackController;
  using Player = CpiTemplate::Game::Scripts::PlayerController;
  using Input = CpiTemplate::Game::Scripts::InputController;

  RunnerEvents() {
    _logAdded = Stack::LogAdded.Subscribe([this](int n) { Events.push_back(fmt::format("LogAdded {}", n)); });
    _logRemoved = Stack::LogRemoved.Subscribe([this](int n) { Events.push_back(fmt::format("LogRemoved {}", n)); });
    _emptied = Stack::OnLogsEmptied.Subscribe([this] { Events.emplace_back("OnLogsEmptied"); });
    _failed = Player::Failed.Subscribe([this] { Events.emplace_back("Failed"); });
    _success = Player::Success.Subscribe([this](int m) { Events.push_back(fmt::format("Success {}", m)); });
    _started = Player::GameStarted.Subscribe([this] { Events.emplace_back("GameStarted"); });
    _stackEnter = CpiTemplate::Game::Scripts::PathBehaviour::StackEnter.Subscribe(
        [this](CpiTemplate::Game::Scripts::PathBehaviour*) { Events.emplace_back("StackEnter"); });
    _jump = CpiTemplate::Game::Scripts::JumpPoint::JumpPointEnter.Subscribe(
        [this](CpiTemplate::Game::Scripts::LogBehaviour*, CpiTemplate::Game::Scripts::JumpPoint*) {
          Events.emplace_back("JumpPointEnter");
        });
    _pressed = Input::Pressed.Subscribe([this](bool down) { Events.push_back(fmt::format("Pressed {}", down)); });
    _down = Input::PointerDown.Subscribe([this](glm::vec2) { Events.emplace_back("PointerDown"); });
    _up = Input::PointerUp.Subscribe([this] { Events.emplace_back("PointerUp"); });
    _dragBegin = Input::DragBegin.Subscribe(
        [this](glm::vec3 p) { Events.push_back(fmt::format("DragBegin {} {} {}", p.x, p.y, p.z)); });
    _dragging = Input::Dragging.Subscribe([this](glm::vec2, glm::vec2) { Events.emplace_back("Dragging"); });
    _dragInProgress = Input::DragInProgress.Subscribe([this](glm::vec3 world, glm::vec3 direction) {
      Events.emplace_back("DragInProgress");
      LastWorldDirection = world;
      LastDirection = direction;
    });
    _console = engine::Log::AddListener([this](engine::LogChannel, std::string_view line) {
      if (line.find("game failed") != std::string_view::npos) Events.emplace_back("log: game failed");
    });
  }
  ~RunnerEvents() {
    Stack::LogAdded.Unsubscribe(_logAdded);
    Stack::LogRemoved.Unsubscribe(_logRemoved);
    Stack::OnLogsEmptied.Unsubscribe(_emptied);
    Player::Failed.Unsubscribe(_failed);
    Player::Success.Unsubscribe(_success);
    Player::GameStarted.Unsubscribe(_started);
    CpiTemplate::Game::Scripts::PathBehaviour::StackEnter.Unsubscribe(_stackEnter);
    CpiTemplate::Game::Scripts::JumpPoint::JumpPointEnter.Unsubscribe(_jump);
    Input::Pressed.Unsubscribe(_pressed);
    Input::PointerDown.Unsubscribe(_down);
    Input::PointerUp.Unsubscribe(_up);
    Input::DragBegin.Unsubscribe(_dragBegin);
    Input::Dragging.Unsubscribe(_dragging);
    Input::DragInProgress.Unsubscribe(_dragInProgress);
    engine::Log::RemoveListener(_console);
  }
  RunnerEvents(const RunnerEvents&) = delete;
  RunnerEvents& operator=(const RunnerEvents&) = delete;

  /// Every event so far, e.g. "LogRemoved 4", "OnLogsEmptied", "DragBegin 100 100 0".
  std::vector<std::string> Events;
  /// The world direction and the (x, y, 0) direction of the last DragInProgress.
  glm::vec3 LastWorldDirection{0.0F};
  glm::vec3 LastDirection{0.0F};

  /// The events whose text starts with one of the prefixes, in order.
  std::vector<std::string> Only(std::initializer_list<std::string_view> prefixes) const {
    std::vector<std::string> kept;
    for (const std::string& e : Events) {
      for (std::string_view p : prefixes) {
        if (std::string_view(e).substr(0, p.size()) == p) {
          kept.push_back(e);
          break;
        }
      }
    }
    return kept;
  }
  /// How many events start with prefix.
  int Count(std::string_view prefix) const { return static_cast<int>(Only({prefix}).size()); }
  void Clear() { Events.clear(); }

 private:
  engine::EventToken _logAdded, _logRemoved, _emptied, _failed, _success, _started, _stackEnter, _jump;
  engine::EventToken _pressed, _down, _up, _dragBegin, _dragging, _dragInProgress;
  int _console = 0;
};

class RunnerFixture {
 public:
  using Json = nlohmann::json;

  explicit RunnerFixture(float fixedStep = 0.02F) : world(engine::WorldOptions{0x1234, fixedStep}) {
    auto opened = engine::KeyValueStore::Open(dir / "save.db");
    store.emplace(std::move(opened).Value());
    engine::PlayerPrefs::Bind(&*store);
    auto view = engine::ObscuredStore::Create(*store, "test-secret", "device");
    obscured.emplace(std::move(view).Value());
    Velmora::Plugins::VelStats::PlayerStats::UseStore(&*obscured);
    ::Game::Scripts::Models::PlayerData::ResetRegistration();
    Velmora::Plugins::VelStats::PlayerStats::Initialize(&::Game::Scripts::Models::PlayerData::Stats());
    // Class-wide flags outlive a scene; every test starts from the state of a fresh process.
    CpiTemplate::Game::Scripts::InputController::IsPressed = false;
    CpiTemplate::Game::Scripts::StackController::InputValid = false;
    refs = CpiTemplate::Game::Scripts::GameScene::Build(world.World());
  }
  ~RunnerFixture() {
    world.Scene().Clear();
    Velmora::Plugins::VelStats::PlayerStats::UseStore(nullptr);
    engine::PlayerPrefs::Bind(nullptr);
  }
  RunnerFixture(const RunnerFixture&) = delete;
  RunnerFixture& operator=(const RunnerFixture&) = delete;

  static ::Game::Scripts::Models::PlayerData& Data() { return ::Game::Scripts::Models::PlayerData::Instance(); }

  /// A level of one straight path from the origin along +z, rising by slopeDegrees (negative: falling),
  /// with the stack 10 units in and the finish far behind its end.
  static Json StraightLevel(float slopeDegrees = 0.0F, float length = 400.0F, int logs = 30) {
    const float rad = slopeDegrees * 3.14159265F / 180.0F;
    const float y = length * std::sin(rad);
    const float z = length * std::cos(rad);
    Json level;
    level["paths"] = Json::array({Json{{"points", Json::array({Json::array({0.0F, 0.0F, 0.0F}),
                                                              Json::array({0.0F, y, z})})}}});
    level["stack"] = {{"path", 0}, {"distance", 10.0F}, {"logs", logs}};
    level["colors"] = Json::array({Json::array({"#000000", "#ffffff"})});
    level["finish"] = {{"position", Json::array({0.0F, std::min(y, 0.0F) - 50.0F, z + 600.0F})}, {"zones", 5}};
    return level;
  }

  /// Builds a level from JSON text and initialises it like the level flow does.
  CpiTemplate::Game::Scripts::QuendraLevelBehaviour* Load(const std::string& text) {
    auto built = CpiTemplate::Game::Scripts::LevelTemplate::InstantiateText(text, "Level_Test.json", world.Scene());
    if (!built) {
      error = built.ErrorMessage();
      return nullptr;
    }
    level = built.Value()->GetComponent<CpiTemplate::Game::Scripts::QuendraLevelBehaviour>();
    level->Initialize(nullptr);
    return level;
  }
  CpiTemplate::Game::Scripts::QuendraLevelBehaviour* Load(const Json& json) { return Load(json.dump()); }

  /// Loads a level of a player past the first level, lets the stack take its path and touches the screen.
  bool LoadAndRun(const Json& json) {
    Data().SetFirstLevelCompleted(true);
    if (Load(json) == nullptr) return false;
    world.Step(0.02F);
    Tap();
    return true;
  }

  CpiTemplate::Game::Scripts::PlayerController& Player() { return *level->Player; }
  CpiTemplate::Game::Scripts::StackController& Stack() { return *level->Player->Stack(); }
  CpiTemplate::Game::Scripts::CharacterBehaviour& Character() { return *level->Player->Character(); }
  static CpiTemplate::Game::Scripts::LeaderLogBehaviour& Leader() {
    return Need<CpiTemplate::Game::Scripts::LeaderLogBehaviour>(CpiTemplate::Game::Scripts::StackController::Leader());
  }

  /// p as a T; a missing or different object ends the test program (the scene was built wrong).
  template <class T, class U>
  static T& Need(U* p) {
    T* cast = dynamic_cast<T*>(p);
    if (cast == nullptr) {
      ADD_FAILURE() << "missing object";
      std::abort();
    }
    return *cast;
  }

  /// A pointer event as the raycast catcher hands it on (pixels, origin bottom-left).
  static engine::PointerEventData Pointer(glm::vec2 position, glm::vec2 pressPosition) {
    engine::PointerEventData e;
    e.SetPosition(position);
    e.SetPressPosition(pressPosition);
    e.SetDelta(position - pressPosition);
    return e;
  }
  /// The finger goes down at position.
  void Press(glm::vec2 position = {200.0F, 400.0F}) {
    auto e = Pointer(position, position);
    refs.Input->OnPointerDown(e);
  }
  /// The finger lifts.
  void Release(glm::vec2 position = {200.0F, 400.0F}) {
    auto e = Pointer(position, position);
    refs.Input->OnPointerUp(e);
  }
  /// A touch: down, one frame, up.
  void Tap() {
    Press();
    world.Step();
    Release();
  }

  TempDir dir;
  TestWorld world;
  std::optional<engine::KeyValueStore> store;
  std::optional<engine::ObscuredStore> obscured;
  CpiTemplate::Game::Scripts::GameSceneRefs refs;
  CpiTemplate::Game::Scripts::QuendraLevelBehaviour* level = nullptr;
  std::string error;
};

}  // namespace quendra::test
