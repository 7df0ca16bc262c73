// The whole game around a run, as the executable assembles it: the GM client
// started offline (it gives up at once), the loading panel, the fade, the
// level built under it, the in-game panel, the end of the level, the
// game-over panel whose claim button is tapped through the input system,
// and the next level built under the fade again.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/input/Input.h"
#include "engine/render/ParticleSystem.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "game/flow/ConfettiBehaviour.h"
#include "game/flow/CrossfadeBehaviour.h"
#include "game/flow/GameController.h"
#include "game/flow/InGameController.h"
#include "game/flow/LevelBehaviour.h"
#include "game/level/LevelBot.h"
#include "game/runner/RunnerFixture.h"
#include "game/screens/gameover/GameOverPanel.h"
#include "game/screens/gameover/MovingCoinAnimator.h"
#include "game/screens/ingame/GameScreens.h"
#include "gm/GmSettings.h"
#include "gm/RemoteSettings/ZelGmRemoteSettings.h"
#include "gm/ZelGm.h"
#include "gm/ZelGmController.h"
#include "gm/ZelGmControllerBase.h"
#include "navigation/Nav.h"
#include "navigation/PanelManager.h"
#include "utils/InternetConnectionController.h"

namespace {

using namespace CpiTemplate::Game::Scripts;
using quendra::test::RunnerFixture;

// Assembles the screens, the GM client and both controllers in a runner world, and watches the
// current level while frames are stepped. The tests drive it through StepUntil and Claim; the
// counters of level changes are filled along the way and judged at the end.
class GameFlowTest : public testing::Test {
 protected:
  // The order matters: the level files and the asset folder come first, then the reset of the GM
  // state, the screens and the client, and the game controller last, when everything set up here
  // already exists.
  GameFlowTest() {
    // The shipped first two levels, a corrupt file and an empty one, in assets of the test's own.
    const std::filesystem::path shipped = LevelTemplate::AssetsRoot() / "Levels";
    std::filesystem::create_directories(f.dir / "assets/Levels");
    for (const char* name : {"Level_01.json", "Level_02.json"}) {
      std::filesystem::copy_file(shipped / name, f.dir / ("assets/Levels/" + std::string(name)));
    }
    // An array that is never closed, so the file exists but does not parse. The stream is a
    // temporary, so the file is written and closed by the end of the statement.
    std::ofstream(f.dir / "assets/Levels/Level_bad.json") << "{\"paths\": [";
    // Creates a file of length zero, a second way for a level to be unusable.
    std::ofstream(f.dir / "assets/Levels/Level_empty.json") << "";
    // Set after the shipped folder was looked up and its files copied, and before any controller
    // exists. The final 1 replaces a value that may already be in the environment.
    setenv("QUENDRA_ASSETS", (f.dir / "assets").c_str(), 1);

    f.world.World().GetApplication().SetScreenSize(1125, 2436);
    // The GM state belongs to classes and outlives a test, so it is reset before the new client is
    // created as well as after the test.
    ResetGm();
    screens = UI::GameScreens::Build(f.world.Scene(), f.refs.Canvas->GetGameObject());
    auto& gm = f.world.Scene().CreateGameObject("ZelGmController");
    gm.AddComponent<ZelkorGames::ZelGmController>(ZelkorGM::GmSettings{}, ZelkorGM::GameSettings{});
    // As the executable does for an unconfigured client: it gives up at once.
    dynamic_cast<ZelkorGM::RemoteSettings::ZelGmRemoteSettings&>(ZelkorGM::ZelGm::RemoteSettings()).InitializeInOfflineMode();

    auto& inGameObj = f.world.Scene().CreateGameObject("InGameController");
    // The object stays off while the component is added and its list replaced, so the controller
    // becomes active with the four test levels already in place.
    inGameObj.SetActive(false);
    inGame = &inGameObj.AddComponent<InGameController>();
    inGame->_levelList = {"01", "bad", "empty", "02"};
    inGameObj.SetActive(true);
    game = &f.world.Scene().CreateGameObject("GameController").AddComponent<GameController>();
  }
  ~GameFlowTest() override {
    // The scene is emptied by hand because the world itself is destroyed only after this body; its
    // objects are gone before the class-wide state is reset.
    f.world.Scene().Clear();
    unsetenv("QUENDRA_ASSETS");
    ResetGm();
  }
  static void ResetGm() {
    ZelkorGM::ZelGm::Reset();
    ZelkorGM::ZelGmControllerBase::Reset();
    ZelkorUtils::InternetConnectionController::Reset();
  }

  static bool PanelIs(std::string_view type) { return ZelkorNavigation::Nav::Panel()->CompareActiveContentType(type); }
  engine::Image& Fade() { return *CrossfadeBehaviour::Instance()->Image(); }
  bool FadeShown() { return CrossfadeBehaviour::Instance()->GetGameObject().ActiveSelf(); }
  UI::GameOverPanel& GameOver() { return *screens.GameOver; }

  /// Steps frames until done(); every frame a level root appears or goes, the fade must cover the screen.
  bool StepUntil(const std::function<bool()>& done, int maxFrames = 3000) {
    // The condition is tested before the step, so one that already holds costs no frame. After the
    // last allowed step it is tested once more below.
    for (int i = 0; i < maxFrames; ++i) {
      if (done()) return true;
      f.world.Step();
      LevelBehaviour* now = inGame->CurrentLevel();
      // Levels are compared by address, so going from a level to none and from none to a level
      // both count. TapAt and the bot step the world themselves; a change during their frames is
      // noticed only after the next step made here.
      if (now != lastLevel) {
        ++levelChanges;
        // The fade object must be active and its image practically opaque. The limit of 0.999
        // leaves room for rounding in the alpha value.
        if (!FadeShown() || Fade().Color().a < 0.999F) ++uncoveredChanges;
        lastLevel = now;
      }
    }
    return done();
  }
  /// Taps the claim button's middle through the input system once it can be pressed.
  bool Claim() {
    engine::Button* claim = GameOver().ClaimButton();
    // The button has to accept input and be visible in an active object before a tap can work. If
    // that does not happen within the default number of frames, no tap is made and the caller gets
    // false.
    if (!StepUntil([&] { return claim != nullptr && claim->IsInteractable() && claim->IsActiveAndEnabled(); })) return false;
    // Kept in a member so that a test can tap the same spot again after the button has gone.
    claimPoint = claim->GetComponent<engine::RectTransform>()->ScreenRect().Center();
    TapAt(claimPoint);
    return true;
  }
  // Press and release are injected in separate frames, so the input system sees the finger down
  // for one frame before it is lifted. Both events must carry the same finger number to form one
  // tap.
  void TapAt(glm::vec2 p) {
    auto* input = f.world.World().GetSystem<engine::Input>();
    input->InjectTouch(2, engine::TouchPhase::Began, p);
    f.world.Step();
    input->InjectTouch(2, engine::TouchPhase::Ended, p);
    f.world.Step();
  }
  // Counts the payouts by their log lines, as evidence independent of the currency total.
  int Credits() {
    int n = 0;
    for (const auto& line : f.world.Log().Lines()) n += line.text.find("Coins credited") != std::string::npos ? 1 : 0;
    return n;
  }

  RunnerFixture f;
  UI::GameScreensRefs screens;
  InGameController* inGame = nullptr;
  GameController* game = nullptr;
  // Starts as null, so the appearance of the first level already counts as a change.
  LevelBehaviour* lastLevel = nullptr;
  int levelChanges = 0;
  int uncoveredChanges = 0;
  glm::vec2 claimPoint{0.0F};
};

// Follows one player through a loss and a win. The loss leaves the player level at 1, so entry
// "01" is played again. The win raises it to 2, which points at "bad"; that entry and "empty" are
// passed over and "02" is built. The player level stays 2 although "02" is the fourth entry, so
// skipping an entry does not count as completing it.
TEST_F(GameFlowTest, ALostFirstLevelPays300AndReplaysAWinMovesOnPastBrokenLevels) {
  auto& data = RunnerFixture::Data();
  ASSERT_TRUE(PanelIs("LoadingPanel")) << "the loading panel opens first";
  ASSERT_TRUE(StepUntil([&] { return inGame->CurrentLevel() != nullptr; }, 120)) << "the GM client gave up";
  EXPECT_TRUE(game->IsInitialized());
  EXPECT_EQ(inGame->CurrentLevelName(), "01");
  ASSERT_TRUE(StepUntil([&] { return !FadeShown(); }, 120)) << "the fade uncovers the level";
  EXPECT_TRUE(PanelIs("InGamePanel"));

  // Lost: the stack loses every log; the panel opens 1 s later with the first level's floor of 300.
  auto* first = dynamic_cast<QuendraLevelBehaviour*>(inGame->CurrentLevel());
  ASSERT_NE(first, nullptr);
  first->Player->StartGame();
  // Far more logs than the stack holds, so it ends up empty whatever the starting number; the
  // result below confirms a log count of 0.
  first->Player->Stack()->RemoveLog(1000);
  ASSERT_TRUE(StepUntil([&] { return PanelIs("GameOverPanel"); }, 120));
  EXPECT_FALSE(GameOver().CurrentParams()->IsSuccess);
  EXPECT_EQ(GameOver().CurrentParams()->EarnedCoin, 300);
  ASSERT_TRUE(inGame->LastResult().has_value());
  EXPECT_EQ(inGame->LastResult()->EarnedCoin, 300);
  EXPECT_EQ(inGame->LastResult()->LogCount, 0);
  ASSERT_TRUE(Claim());
  ASSERT_TRUE(StepUntil([&] { return game->LevelsEnded() == 1; }, 400)) << [&] {
    std::string all;
    for (const auto& line : f.world.Log().Lines()) all += line.text + "\n";
    return all;
  }();
  EXPECT_EQ(data.CurrencyAmount(), 300);
  EXPECT_TRUE(data.FirstLevelCompleted()) << "a lost first level counts as the first completed";
  EXPECT_EQ(data.PlayerLevel(), 1);
  // The earlier level is used here only as an address to compare with, since it may already have
  // been destroyed.
  ASSERT_TRUE(StepUntil([&] { return inGame->CurrentLevel() != nullptr && inGame->CurrentLevel() != first; }, 200));
  EXPECT_EQ(inGame->CurrentLevelName(), "01") << "a lost level is played again";

  // Won: the next entries of the list are broken and are passed over with an error each.
  ASSERT_TRUE(StepUntil([&] { return !FadeShown(); }, 120));
  LevelBehaviour* replay = inGame->CurrentLevel();
  const BotResult won = LevelBot::Play(f.world.World(), *dynamic_cast<QuendraLevelBehaviour*>(inGame->CurrentLevel()), BotStyle::Diver, 90.0F);
  ASSERT_TRUE(won.Finished) << won.Reason;
  ASSERT_TRUE(StepUntil([&] { return PanelIs("GameOverPanel"); }, 300));
  EXPECT_TRUE(GameOver().CurrentParams()->IsSuccess);
  const int earned = GameOver().CurrentParams()->EarnedCoin;
  // The player level is still 1, so the floor of 300 applies to the win as well. A higher
  // multiplier can pay more, which is why the actual amount is kept for the check of the total.
  EXPECT_GE(earned, 300);
  ASSERT_TRUE(Claim());
  TapAt(claimPoint);  // a second tap where the button was finds it gone
  ASSERT_TRUE(StepUntil([&] { return inGame->CurrentLevel() != nullptr && inGame->CurrentLevel() != replay; }, 600));
  EXPECT_EQ(game->LevelsEnded(), 2);
  EXPECT_EQ(data.PlayerLevel(), 2);
  // The total is the 300 from the lost level plus one payment for the win; a payment for the
  // second tap would have added the same amount again.
  EXPECT_EQ(data.CurrencyAmount(), 300 + earned) << "credited once";
  EXPECT_EQ(Credits(), 2);
  EXPECT_EQ(inGame->CurrentLevelName(), "02");
  EXPECT_TRUE(f.world.Log().Contains("Level bad cannot be played and is skipped"));
  EXPECT_TRUE(f.world.Log().Contains("Level empty cannot be played and is skipped"));
  EXPECT_EQ(uncoveredChanges, 0) << "every level change happened under the fade (" << levelChanges << " changes)";
  // Gives the zero above its meaning: without level changes being seen, none could have been
  // uncovered.
  EXPECT_GE(levelChanges, 4);
}

TEST_F(GameFlowTest, WaitersOnTheGameRunOnceWhenItIsReadyAndAtOnceAfterwards) {
  int early = 0;
  int late = 0;
  GameController::DoAfterInitialized([&] { ++early; });
  // The game is not ready yet, so the callback is kept and must not run within the call.
  EXPECT_EQ(early, 0);
  ASSERT_TRUE(StepUntil([&] { return game->IsInitialized(); }, 120));
  EXPECT_EQ(early, 1);
  GameController::DoAfterInitialized([&] { ++late; });
  // No frame is stepped between the request and this check, so a callback given to a ready game
  // has to run inside the call itself.
  EXPECT_EQ(late, 1);
  // Lowering and raising the flag repeats the moment of becoming ready. The counts stay at 1 only
  // if callbacks that have run are no longer waiting.
  game->SetIsInitialized(false);
  game->SetIsInitialized(true);
  EXPECT_EQ(early, 1) << "a waiter runs once";
  EXPECT_EQ(late, 1);
}

// The amount is rolled at random, so every case is repeated 400 times and only the extremes are
// compared with the allowed range. The test does not demand that the limits themselves are
// reached.
TEST(InGameControllerCoins, RollsStayInsideTheirRanges) {
  quendra::test::TestWorld w;
  struct Case {
    const char* name;
    int multiplier, income, playerLevel, low, high;
  };
  // With income 20 the base is 480 to 579. At x10 on level 1 it is paid in full, above the floor
  // of 300. At x1 on level 2 a tenth is paid, 48 to 57.9, so 58 is the upper limit. The floor
  // belongs to player level 1 alone: the same x1 at income 1 pays 300 there but 10 to 20 on level
  // 2.
  const Case cases[] = {
      {"level 1 won x1 pays the floor", 1, 1, 1, 300, 300},
      {"level 1 lost (x1) pays the floor too", 1, 1, 1, 300, 300},
      {"level 2 x1 at income 1 pays 10 to 20", 1, 1, 2, 10, 20},
      {"x0 pays as x1", 0, 1, 2, 10, 20},
      {"income 20: base 480 to 579", 1, 20, 2, 48, 58},
      {"x10 on level 1 beats the floor", 10, 20, 1, 480, 579},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The lowest value starts far above any expected payment and the highest at 0, so the first
    // roll replaces both.
    int seenLow = 1 << 30, seenHigh = 0;
    for (int i = 0; i < 400; ++i) {
      const int coins = InGameController::RollEarnedCoins(c.multiplier, c.income, c.playerLevel);
      seenLow = std::min(seenLow, coins);
      seenHigh = std::max(seenHigh, coins);
    }
    EXPECT_GE(seenLow, c.low);
    EXPECT_LE(seenHigh, c.high);
  }
}

// Player levels count from 1 while list positions count from 0, so level 4 of a three-entry list
// gives (4 - 1) % 3 = 0, the first entry again. The object stays inactive because only the choice
// of a name is tested.
TEST(InGameControllerLevels, TheListCyclesAndAFixedLevelAlwaysPlays) {
  quendra::test::TestWorld w;
  auto& obj = w.Scene().CreateGameObject("InGame");
  obj.SetActive(false);
  auto& controller = obj.AddComponent<InGameController>();
  controller._levelList = {"a", "b", "c"};
  const std::vector<std::string> expected = {"a", "b", "c", "a", "b", "c", "a"};
  for (int level = 1; level <= 7; ++level) EXPECT_EQ(controller.GetLevelToLoad(level), expected[static_cast<std::size_t>(level - 1)]) << level;
  // By the list, level 5 would give position 1, which is "b"; getting "x" shows that the fixed
  // level comes first.
  controller._fixedLevel = "x";
  EXPECT_EQ(controller.GetLevelToLoad(5), "x");
}

TEST(CrossfadeBehaviourTest, AFadeOutFromHalfCoverTakesHalfTheTime) {
  quendra::test::TestWorld w;
  auto& obj = w.Scene().CreateGameObject("Fade");
  obj.AddComponent<engine::Image>().SetColor({0.0F, 0.0F, 0.0F, 1.0F});
  auto& fade = obj.AddComponent<CrossfadeBehaviour>();
  fade.CrossfadeIn = 1.0F;
  fade.CrossfadeOut = 1.0F;
  EXPECT_FALSE(obj.ActiveSelf()) << "hidden until the first transition";
  bool covered = false;
  // The image was given full alpha above, yet about 0.5 is expected after half of the one-second
  // fade, so the transition has to begin from a clear image.
  fade.BeginTransition([&] { covered = true; });
  EXPECT_TRUE(obj.ActiveSelf());
  w.Time().SetTimeScale(0.0F);  // fades run on real time
  w.Seconds(0.5F);
  EXPECT_FALSE(covered);
  EXPECT_NEAR(fade.Image()->Color().a, 0.5F, 0.03F);
  // Brings the total to 1.05 s, a little past the full second, so that the end of the fade does
  // not depend on frame rounding.
  w.Seconds(0.55F);
  ASSERT_TRUE(covered);
  EXPECT_FLOAT_EQ(fade.Image()->Color().a, 1.0F);

  // Sets half cover by hand. Clearing 0.5 of alpha at a rate of one per second takes 0.5 s, so the
  // fade must still be running after 0.4 s and be finished after 0.55 s.
  fade.Image()->SetColor({0.0F, 0.0F, 0.0F, 0.5F});
  bool uncovered = false;
  fade.EndTransition([&] { uncovered = true; });
  w.Seconds(0.4F);
  EXPECT_FALSE(uncovered);
  w.Seconds(0.15F);
  EXPECT_TRUE(uncovered);
  EXPECT_FALSE(obj.ActiveSelf());
}

}  // namespace

namespace {

using namespace CpiTemplate::Game::Scripts;

// Two batches: the first (delay 0.01, counted as none) plays at once, the second after its 0.5 s;
// LaunchEnd follows the sequence's own delay. A lost level launches nothing.
TEST(ConfettiBehaviourTest, BatchesPlayInTurnAndOnlyAWonLevelLaunchesThem) {
  quendra::test::TestWorld w;
  auto& obj = w.Scene().CreateGameObject("Confetti");
  // Kept inactive until the batches and the delay are set, so the component does not become active
  // with an empty setup.
  obj.SetActive(false);
  auto& confetti = obj.AddComponent<ConfettiBehaviour>();
  auto& first = w.Scene().CreateGameObject("First").AddComponent<engine::ParticleSystem>();
  auto& second = w.Scene().CreateGameObject("Second").AddComponent<engine::ParticleSystem>();
  // Both systems are stopped first, so that one found playing later was started by a batch.
  first.Stop();
  second.Stop();
  confetti._batches = {ConfettiBatch{{&first}, 0.01F}, ConfettiBatch{{&second}, 0.5F}};
  confetti._delayAfterSequence = 0.3F;
  obj.SetActive(true);
  int ends = 0;
  const engine::EventToken token = ConfettiBehaviour::LaunchEnd.Subscribe([&] { ++ends; });
  auto& levelObj = w.Scene().CreateGameObject("Level");
  auto& level = levelObj.AddComponent<LevelBehaviour>();

  // The lost level comes first, while nothing has been launched yet, so a batch started by mistake
  // would show at once.
  level.Complete(false, 1, 0.0F);
  w.Step();
  EXPECT_FALSE(first.IsPlaying());
  EXPECT_FALSE(second.IsPlaying());

  level.Complete(true, 3, 0.0F);
  w.Step();
  EXPECT_TRUE(first.IsPlaying());
  EXPECT_FALSE(second.IsPlaying());
  // Passes the second batch's 0.5 s. The closing delay of 0.3 s only begins then, so the end is
  // due at about 0.8 s: not yet reported here, but reported after the next 0.3 s, at about 0.85 s.
  w.Seconds(0.55F);
  EXPECT_TRUE(second.IsPlaying());
  EXPECT_EQ(ends, 0);
  w.Seconds(0.3F);
  EXPECT_EQ(ends, 1);
  // The event is class-wide and the handler refers to a local counter, so it must not outlive this
  // test.
  ConfettiBehaviour::LaunchEnd.Unsubscribe(token);
}

}  // namespace
