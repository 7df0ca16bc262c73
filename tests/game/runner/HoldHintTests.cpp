// The first level teaches: its tap hint starts the run, and after the first flight has come down, the next
// flight over a downhill freezes the game under the hold hint, which a touch ends with the stack diving.
// Hint texts fit the screen's width on one line, above the rider.

#include <gtest/gtest.h>

#include "RunnerFixture.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/runner/AirMovementBehaviour.h"
#include "game/tutorial/HoldHintBehaviour.h"
#include "game/tutorial/TutorialController.h"

namespace {

using namespace CpiTemplate::Game::Scripts;
using quendra::test::RunnerFixture;
using Json = RunnerFixture::Json;

class HoldHintTest : public testing::Test, protected RunnerFixture {
 protected:
  /// A short flat run with a jump onto more flat track, then a climb to a crest with a jump over a long
  /// downhill.
  static Json FirstFlightThenDownhill() {
    Json json = StraightLevel();
    json["paths"] = Json::array({Json{{"points", Json::array({Json::array({0, 0, 0}), Json::array({0, 0, 150}),
                                                              Json::array({0, 0, 300}), Json::array({0, 30, 420}),
                                                              Json::array({0, -60, 700}), Json::array({0, -80, 900})})}}});
    json["jumpPoints"] = Json::array({Json{{"path", 0}, {"distance", 40.0F}}, Json{{"path", 0}, {"distance", 400.0F}}});
    json["finish"]["position"] = Json::array({0.0F, -150.0F, 1400.0F});
    return json;
  }
};

TEST_F(HoldHintTest, TheTapHintStartsTheRunAndTheHoldHintFreezesTheSecondFlightUntilATouch) {
  Data().SetFirstLevelCompleted(false);
  Data().SetDiveTutorialShown(true);
  ASSERT_NE(Load(FirstFlightThenDownhill()), nullptr) << error;
  world.Step(0.02F);
  ASSERT_NE(refs.Tutorials->ActiveTutorial(), nullptr) << "the first level waits under its tap hint";
  EXPECT_FALSE(Stack().Mover->Active);
  Tap();
  world.Frames(3);
  EXPECT_EQ(refs.Tutorials->ActiveTutorial(), nullptr);
  EXPECT_TRUE(Stack().Mover->Active) << "the tap that ends the hint starts the run";

  // The first flight (from the flat) shows nothing; the flight over the downhill freezes under the hint.
  ASSERT_TRUE(world.StepUntil([&] { return refs.Tutorials->ActiveTutorial() != nullptr; }, 1500));
  EXPECT_EQ(Stack().Mover, Stack().AirMovement());
  EXPECT_GT(Leader().GetTransform().Position().z, 400.0F) << "not before the second launch";
  EXPECT_EQ(world.Time().TimeScale(), 0.0F);
  TutorialBase* hint = refs.Tutorials->ActiveTutorial();
  EXPECT_EQ(hint->Text->GetText(), HoldHintBehaviour::Text);

  Press();
  world.Step();
  EXPECT_EQ(world.Time().TimeScale(), 1.0F);
  EXPECT_EQ(refs.Tutorials->ActiveTutorial(), nullptr);
  EXPECT_TRUE(Stack().AirMovement()->PointerIsDown()) << "the touch that ends the hint dives";
  Release();
  world.Frames(200);
  EXPECT_EQ(refs.Tutorials->ActiveTutorial(), nullptr) << "shown once a level";
}

// Each hint's text, on the reference canvas, is laid out on one line no wider than its rect (a long text
// shrinks instead of breaking a word), and the rect lies in the upper part of the screen, above the rider
// (the follow camera frames the rider a little below the middle).
TEST_F(HoldHintTest, HintTextsFitTheWidthOnOneLineAboveTheRider) {
  world.Step();
  for (TutorialType type : {TutorialType::Tap, TutorialType::Hold}) {
    TutorialBase* hint = nullptr;
    ASSERT_TRUE(refs.Tutorials->_tutorialDictionary.TryGetValue(type, hint));
    hint->GetGameObject().SetActive(true);
    for (const char* text : {"RELEASE TO FLY", HoldHintBehaviour::Text, "HOLD THE SCREEN TO DIVE DOWN THE HILL"}) {
      SCOPED_TRACE(text);
      hint->Text->SetText(text);
      world.Step();
      auto& rect = engine::RectTransform::Require(hint->Text->GetGameObject());
      EXPECT_EQ(hint->Text->LineCount(), 1);
      // The preferred width is measured at the font size asked for; the text is drawn at the fitted one.
      const float drawn = hint->Text->PreferredWidth() * hint->Text->AppliedFontSize() / hint->Text->FontSize();
      EXPECT_LE(drawn, rect.GetRect().Width + 1.0F);
      EXPECT_GE(rect.AnchorMin().y, 0.55F);
    }
    hint->GetGameObject().SetActive(false);
  }
}

}  // namespace
