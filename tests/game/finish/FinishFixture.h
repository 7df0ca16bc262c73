#pragma once
// A level with a short straight track and a finish of a chosen number of
// zones, plus a recorder of the finish's class-wide events. Objects of the
// level are placed by hand (the stack does not run) so each scenario reaches
// the finish in a few frames.

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "game/finish/FinishBehaviour.h"
#include "game/finish/FinishController.h"
#include "game/finish/FinishMultiplierBehaviour.h"
#include "game/runner/CharacterBehaviour.h"
#include "game/runner/JointBehaviour.h"
#include "game/runner/LogBehaviour.h"
#include "game/runner/RunnerFixture.h"

namespace quendra::test {

class FinishFixture : public testing::Test {
 public:
  using FinishController = CpiTemplate::Game::Scripts::FinishController;
  using FinishBehaviour = CpiTemplate::Game::Scripts::FinishBehaviour;
  using FinishMultiplierBehaviour = CpiTemplate::Game::Scripts::FinishMultiplierBehaviour;
  using LogBehaviour = CpiTemplate::Game::Scripts::LogBehaviour;

  /// The finish's start point.
  static constexpr glm::vec3 kStart{0.0F, 0.0F, 150.0F};
  /// Distance from the start point to the first zone, so logs stacked at the start touch no zone.
  static constexpr float kZoneOffset = 10.0F;
  /// The zones' palette.
  static inline const std::vector<std::string> kPalette{"#ff0000", "#00ff00", "#0000ff"};

 protected:
  FinishFixture() {
    _completed = FinishController::FinishSequenceCompleted.Subscribe([this](int m) { completed.push_back(m); });
    _started = FinishController::FinishSequenceStarted.Subscribe([this] { ++started; });
    _reached = FinishBehaviour::OnPlayerReached.Subscribe([this] { ++playerReached; });
  }
  ~FinishFixture() override {
    FinishController::FinishSequenceCompleted.Unsubscribe(_completed);
    FinishController::FinishSequenceStarted.Unsubscribe(_started);
    FinishBehaviour::OnPlayerReached.Unsubscribe(_reached);
  }

  /// Loads the level with that many zones and active logs; the stack stays where it starts.
  void LoadLevel(int zones = 10, int logs = 1) {
    RunnerFixture::Data().SetFirstLevelCompleted(true);
    RunnerFixture::Data().SetLogUpgradeLevel(logs);
    using Json = RunnerFixture::Json;
    Json level;
    const Json points = Json::array({Json::array({0.0F, 0.0F, 0.0F}), Json::array({0.0F, 0.0F, 100.0F})});
    level["paths"] = Json::array({Json{{"points", points}}});
    level["stack"] = {{"path", 0}, {"distance", 10.0F}, {"logs", 20}};
    level["finish"] = {{"position", Json::array({kStart.x, kStart.y, kStart.z})},
                       {"zones", zones},
                       {"offset", kZoneOffset},
                       {"colors", kPalette}};
    ASSERT_NE(f.Load(level), nullptr) << f.error;
    f.world.Step();
  }

  FinishController& Finish() { return *f.level->Finish; }
  FinishBehaviour& Active() { return *Finish().ActiveFinish(); }
  FinishMultiplierBehaviour& Zone(std::size_t index) { return *Finish().Multipliers().at(index); }
  std::vector<LogBehaviour*> Logs() { return f.Stack().ActiveLogs(); }

  /// Cuts every log loose from the one ahead, as the stacking start does, with the logs' triggers
  /// on as on a reached finish, so they can be placed into zones by hand.
  void BreakJoints() {
    for (LogBehaviour* log : Logs()) log->Joint->Break();
    if (auto* stack = f.level->Player->Stack()) stack->ToggleLogTriggers(true);
  }
  /// Moves t (world position) to just above the middle of a zone.
  static void PutIntoZone(engine::Transform& t, FinishMultiplierBehaviour& zone) {
    t.SetPosition(zone.GetTransform().Position() + glm::vec3(0.0F, 1.0F, 0.0F));
  }

  RunnerFixture f;
  std::vector<int> completed;
  int started = 0;
  int playerReached = 0;

 private:
  engine::EventToken _completed;
  engine::EventToken _started;
  engine::EventToken _reached;
};

}  // namespace quendra::test
