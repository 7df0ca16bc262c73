// A tiny game (a press adds logs, the level ends at a set frame) recorded and played back in-process.

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "TestWorld.h"
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/input/Input.h"
#include "game/flow/LevelBehaviour.h"
#include "game/replay/ReplaySession.h"
#include "game/runner/StackController.h"

namespace {

using CpiTemplate::Game::Scripts::BankedCoins;
using CpiTemplate::Game::Scripts::LevelBehaviour;
using CpiTemplate::Game::Scripts::ReplayFile;
using CpiTemplate::Game::Scripts::ReplaySession;
using CpiTemplate::Game::Scripts::StackController;

// Each press adds `step` logs; the level ends at frame `endFrame` and pays 10 coins a log a frame later.
class TinyGame : public engine::Component {
 public:
  // Both values are parameters so that a playback can run with a different rule than its recording
  // and be caught at it.
  TinyGame(int step, std::int64_t endFrame) : _step(step), _endFrame(endFrame) {}
  int logs = 0;
  std::optional<BankedCoins> coins;

 protected:
  // The journal is fed by the events raised here. A press announces the new total, so with a step
  // of 2 two presses announce 2 and then 4.
  void Update() override {
    auto& world = engine::World::Current();
    const std::int64_t frame = world.GetTime().FrameCount();
    if (world.GetSystem<engine::Input>()->GetMouseButtonDown(0)) {
      logs += _step;
      StackController::LogAdded.Raise(logs);
    }
    // The end is announced one frame before the coins exist, so a session has to wait past the end
    // event for the final amount.
    if (frame == _endFrame) LevelBehaviour::Completed.Raise(true, 3);
    if (frame == _endFrame + 1) coins = BankedCoins{logs * 10, logs * 10};
  }

 private:
  int _step;
  std::int64_t _endFrame;
};

// Holds copies, because the world and its session are gone once Play returns.
struct TinyRun {
  std::optional<std::string> divergence;
  bool finished = false;
  ReplayFile file;
};

// Plays the tiny game for at most frames frames: recording when replay is null, else playing it back.
TinyRun Play(int step, std::int64_t endFrame, const ReplayFile* replay, int frames = 40) {
  quendra::test::TestWorld w;
  auto& input = w.World().AddSystem<engine::Input>();
  auto& game = w.Scene().CreateGameObject("Game").AddComponent<TinyGame>(step, endFrame);
  ReplayFile file;
  file.GameVersion = "test";
  file.Level = "tiny";
  // A playback takes over the whole recorded file, including its version and level in place of the
  // two set above.
  if (replay != nullptr) file = *replay;
  auto& session = w.World().AddSystem<ReplaySession>(w.World(), input, file, replay != nullptr,
                                                      [&game] { return game.coins; });
  for (int f = 0; f < frames && !session.Finished(); ++f) {
    // Presses are injected by hand only while recording; in a playback they have to come from the
    // file. Both steps inject a press and its release, which makes four input events but two
    // presses.
    if (replay == nullptr && (f == 3 || f == 9)) {
      input.InjectMouseButton(0, true, {5, 5});
      input.InjectMouseButton(0, false, {5, 5});
    }
    w.Step();
  }
  // The results are copied and the session detached while the world, the input and the game
  // captured by the coin callback still exist.
  TinyRun run{session.Divergence(), session.Finished(), session.File()};
  session.Detach();
  return run;
}

// Two presses of 2 logs give 4 logs, and at 10 coins each the run ends with 40 coins. The
// multiplier 3 is the one passed with the end event.
TEST(ReplaySession, ARecordedRunPlaysBackToTheSameEndState) {
  const TinyRun recorded = Play(2, 20, nullptr);
  ASSERT_TRUE(recorded.finished);
  EXPECT_EQ(recorded.file.Inputs.size(), 4U);
  EXPECT_EQ(recorded.file.End.Multiplier, 3);
  EXPECT_EQ(recorded.file.End.Logs, 0) << "no stack in this game";
  EXPECT_EQ(recorded.file.End.Coins, 40);
  ASSERT_GE(recorded.file.Journal.size(), 3U);
  EXPECT_EQ(recorded.file.Journal[0].Text, "log+ 2");

  // Through the file's text, as a kept replay goes.
  auto parsed = ReplayFile::Parse(recorded.file.Write(), "tiny.replay", "test");
  ASSERT_TRUE(parsed) << parsed.ErrorMessage();
  const TinyRun replayed = Play(2, 20, &parsed.Value());
  EXPECT_TRUE(replayed.finished);
  EXPECT_FALSE(replayed.divergence) << *replayed.divergence;
}

// Three altered games play back the same recording: one differs at a press, one ends late and one
// does not end within the frames it gets.
TEST(ReplaySession, AChangedSimulationPartsAtTheFrameOfTheFirstDifference) {
  const TinyRun recorded = Play(2, 20, nullptr);
  // Taken from the recording, so the test does not depend on how loop steps map to frame numbers.
  const std::int64_t firstPress = recorded.file.Journal[0].Frame;

  // The first press now announces 3 where the recording holds 2, so the runs part at that press
  // and not at the end.
  const TinyRun moreLogs = Play(3, 20, &recorded.file);
  ASSERT_TRUE(moreLogs.divergence);
  EXPECT_NE(moreLogs.divergence->find("parts from the recording at frame " + std::to_string(firstPress) +
                                      ": the recording logs 'log+ 2'"),
            std::string::npos)
      << *moreLogs.divergence;

  // The level ends 5 frames late, yet the report has to name frame 20, where the recording has its
  // end, and not frame 25.
  const TinyRun endsLater = Play(2, 25, &recorded.file);
  ASSERT_TRUE(endsLater.divergence);
  EXPECT_NE(endsLater.divergence->find("at frame 20:"), std::string::npos) << *endsLater.divergence;

  // The default of 40 frames is replaced by the recorded end at 20, one frame for the coins, the
  // allowed overrun and 5 to spare, so the session has room to give up by itself before the loop
  // stops.
  const TinyRun neverEnds = Play(2, 100000, &recorded.file, 20 + 1 + static_cast<int>(ReplaySession::kOverrunFrames) + 5);
  ASSERT_TRUE(neverEnds.divergence);
  EXPECT_NE(neverEnds.divergence->find("had not ended"), std::string::npos) << *neverEnds.divergence;
}

}  // namespace
