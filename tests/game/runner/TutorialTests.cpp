// The tap hint of the game scene: one hint at a time, its text, and stopping
// it when none shows.

#include <gtest/gtest.h>

#include "RunnerFixture.h"
#include "engine/core/GameObject.h"
#include "engine/ui/Text.h"
#include "game/tutorial/TutorialController.h"
#include "runtime/ZelLog.h"

namespace {

using namespace CpiTemplate::Game::Scripts;
using quendra::test::RunnerFixture;

// Each test plays the tap hint in a fresh game scene, with debug mode on while it runs because two
// of the tests look for logged messages.
class TutorialTest : public testing::Test, protected RunnerFixture {
 protected:
  // The flag is static and outlives the test, so the destructor has to switch it off again for the
  // tests that follow.
  TutorialTest() { ZelkorLog::ZelLog::IsDebugModeOn = true; }
  ~TutorialTest() override { ZelkorLog::ZelLog::IsDebugModeOn = false; }
  TutorialController& Tutorials() { return *refs.Tutorials; }
  // The hint starts as null, so a failed lookup reaches Need as null and ends the program there.
  TutorialBase& TapHint() {
    TutorialBase* hint = nullptr;
    Tutorials()._tutorialDictionary.TryGetValue(TutorialType::Tap, hint);
    return Need<TutorialBase>(hint);
  }
};

TEST_F(TutorialTest, ASecondHintWhileOneShowsIsRefusedAndOnlyTheFirstCompletes) {
  int first = 0;
  int second = 0;
  Tutorials().Play(TutorialType::Tap, [&] { ++first; }, "FIRST", 1.0F);
  // The refused call leaves an error in the log and changes nothing else: the text stays "FIRST"
  // and its callback is dropped, not queued, as the single tap below shows.
  Tutorials().Play(TutorialType::Tap, [&] { ++second; }, "SECOND", 1.0F);
  EXPECT_TRUE(world.Log().Contains(engine::LogChannel::Error, "There is a tutorial which is currently running!"));
  EXPECT_EQ(TapHint().Text->GetText(), "FIRST");

  Tap();
  EXPECT_EQ(first, 1);
  EXPECT_EQ(second, 0);
  EXPECT_EQ(Tutorials().ActiveTutorial(), nullptr);
}

TEST_F(TutorialTest, AHintWithoutAHandStillEndsAtTheTouch) {
  // Taken away before Play, so the hint has to start, run a frame and finish without an image to
  // pulse.
  TapHint().HandImage = nullptr;
  int completed = 0;
  Tutorials().Play(TutorialType::Tap, [&] { ++completed; }, "TAP", 1.0F);
  Tap();
  EXPECT_EQ(completed, 1);
  EXPECT_EQ(Tutorials().ActiveTutorial(), nullptr);
}

TEST_F(TutorialTest, AnEmptyTextKeepsTheTextSetInTheScene) {
  TapHint().Text->SetText("TAP TO START");
  // Neither a callback nor a text is given; the hint must still become active.
  Tutorials().Play(TutorialType::Tap, nullptr, "", 1.0F);
  EXPECT_EQ(TapHint().Text->GetText(), "TAP TO START");
  EXPECT_TRUE(TapHint().GetGameObject().ActiveSelf());
}

TEST_F(TutorialTest, StoppingWithNothingShowingOnlyWarns) {
  Tutorials().StopActiveTutorial();
  EXPECT_TRUE(world.Log().Contains(engine::LogChannel::Warning, "There is not an active tutorial!"));
  EXPECT_FALSE(TapHint().GetGameObject().ActiveSelf());
}

}  // namespace
