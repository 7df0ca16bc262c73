// The press-and-release button, pressed through the input system and the
// event system as a player's finger or mouse presses it.

#include <gtest/gtest.h>

#include <glm/vec2.hpp>

#include "TestWorld.h"
#include "engine/core/GameObject.h"
#include "engine/input/Input.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiSystem.h"
#include "game/screens/common/ZelButton.h"

namespace {

using Game::ZelkorTemplates::UI::Common::Scripts::ZelButton;

// Members are public so the table of cases below can play them.
class ZelButtonTest : public testing::Test {
 public:
  // Builds the smallest scene that can be pressed: the input, event and UI systems, a canvas
  // filling a 1125 by 2436 screen and a 400 by 200 button anchored at its centre. The fixed point
  // outside, near a corner, is well clear of the button.
  ZelButtonTest()
      : input(w.World().AddSystem<engine::Input>()),
        events(w.World().AddSystem<engine::EventSystem>()),
        ui(w.World().AddSystem<engine::UiSystem>()) {
    w.World().GetApplication().SetScreenSize(1125, 2436);
    auto& canvasObj = w.Scene().CreateGameObject("Canvas");
    canvasObj.AddComponent<engine::Canvas>();
    engine::RectTransform::Require(canvasObj).StretchToParent();
    auto& obj = w.Scene().CreateGameObject("Button", &canvasObj.GetTransform());
    auto& rect = engine::RectTransform::Require(obj);
    rect.SetAnchors({0.5F, 0.5F}, {0.5F, 0.5F});
    rect.SetSizeDelta({400.0F, 200.0F});
    obj.AddComponent<engine::Image>();
    button = &obj.AddComponent<ZelButton>();
    clickToken = button->OnClick.Subscribe([this] { ++clicks; });
    // A frame runs before the screen rectangle is read, so inside is taken from a scene that has
    // been updated once.
    w.Step();
    inside = rect.ScreenRect().Center();
  }
  // The scene's objects are destroyed here, while the members that the click handler reaches
  // through this still exist.
  ~ZelButtonTest() override { w.Scene().Clear(); }

  void Mouse(bool down, glm::vec2 p) {
    // The move comes before the button change, so the pointer is already at p when the press or
    // release is handled in the same frame.
    input.InjectMouseMove(p);
    input.InjectMouseButton(0, down, p);
    w.Step();
  }
  void Finger(engine::TouchPhase phase, glm::vec2 p) {
    // The same first argument for every phase makes Began and Ended parts of one touch.
    input.InjectTouch(3, phase, p);
    w.Step();
  }
  float Scale() const { return button->GetTransform().LocalScale().x; }

  // Has to stay above the three references: members are initialised in the order they are
  // declared, and those come from this world.
  quendra::test::TestWorld w;
  engine::Input& input;
  engine::EventSystem& events;
  engine::UiSystem& ui;
  ZelButton* button = nullptr;
  engine::EventToken clickToken;
  int clicks = 0;
  glm::vec2 inside{};
  const glm::vec2 outside{50.0F, 50.0F};
};

TEST_F(ZelButtonTest, PressAndReleaseInsideClicksOnceOnTheRelease) {
  Mouse(true, inside);
  EXPECT_EQ(clicks, 0) << "nothing happens on the press";
  EXPECT_TRUE(button->isPressed);
  w.Seconds(0.3F);
  // The shrink is animated; 0.3 s is enough for it to reach its end value.
  EXPECT_FLOAT_EQ(Scale(), ZelButton::kPressedScale);

  Mouse(false, inside);
  EXPECT_EQ(clicks, 1);
  EXPECT_FALSE(button->isPressed);
  w.Seconds(0.3F);
  EXPECT_FLOAT_EQ(Scale(), 1.0F);
  // Counted again after more frames have run, so a second click that arrived late would show up
  // here.
  EXPECT_EQ(clicks, 1) << "the toolkit's own click adds nothing";
}

TEST_F(ZelButtonTest, AFingerTapClicksOnce) {
  Finger(engine::TouchPhase::Began, inside);
  Finger(engine::TouchPhase::Ended, inside);
  w.Seconds(0.3F);
  EXPECT_EQ(clicks, 1);
  EXPECT_FLOAT_EQ(Scale(), 1.0F);
}

TEST_F(ZelButtonTest, ReleasesThatDoNotEndOverTheButtonDoNotClick) {
  struct Case {
    const char* name;
    // A plain function pointer, so the lambdas below can capture nothing and get the fixture as
    // their argument.
    void (*play)(ZelButtonTest&);
  };
  const Case cases[] = {
      {"mouse pressed inside, released outside",
       [](ZelButtonTest& t) {
         t.Mouse(true, t.inside);
         t.Mouse(false, t.outside);
       }},
      {"mouse pressed inside, moved off, back on, released inside after leaving",
       [](ZelButtonTest& t) {
         t.Mouse(true, t.inside);
         // Each move gets a frame of its own, so the button sees the pointer leave before it
         // returns. Leaving drops the press, and coming back without a new press must not restore
         // it.
         t.input.InjectMouseMove(t.outside);
         t.w.Step();
         t.input.InjectMouseMove(t.inside);
         t.w.Step();
         t.Mouse(false, t.inside);
       }},
      {"mouse pressed outside, released inside",
       [](ZelButtonTest& t) {
         t.Mouse(true, t.outside);
         t.Mouse(false, t.inside);
       }},
      {"finger slid off and lifted in one frame",
       [](ZelButtonTest& t) {
         t.Finger(engine::TouchPhase::Began, t.inside);
         // No move is reported between the two phases, so the button has to judge by where the
         // finger ended and not wait to be told that it left.
         t.Finger(engine::TouchPhase::Ended, t.outside);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // One button plays all the cases. The count is reset here, and the checks at the end of each
    // turn make sure that the next case starts from a released button at full size.
    clicks = 0;
    c.play(*this);
    w.Seconds(0.3F);
    EXPECT_EQ(clicks, 0);
    EXPECT_FALSE(button->isPressed);
    EXPECT_FLOAT_EQ(Scale(), 1.0F) << "the button springs back";
  }
}

TEST_F(ZelButtonTest, AButtonThatIsNotInteractableNeitherShrinksNorClicks) {
  button->SetInteractable(false);
  Mouse(true, inside);
  w.Seconds(0.3F);
  EXPECT_FALSE(button->isPressed);
  EXPECT_FLOAT_EQ(Scale(), 1.0F);
  Mouse(false, inside);
  EXPECT_EQ(clicks, 0);

  // The same press now clicks, which shows that the flag blocked the earlier one and that the
  // ignored press left nothing behind.
  button->SetInteractable(true);
  Mouse(true, inside);
  Mouse(false, inside);
  EXPECT_EQ(clicks, 1);
}

TEST_F(ZelButtonTest, ThePressShrinksOnRealTimeWhileTheGameIsPaused) {
  // At scale zero game time stands still, so a shrink driven by it would stay at 1.0 and fail the
  // check below.
  w.Time().SetTimeScale(0.0F);
  Mouse(true, inside);
  w.Seconds(0.3F);
  EXPECT_FLOAT_EQ(Scale(), ZelButton::kPressedScale);
  Mouse(false, inside);
  EXPECT_EQ(clicks, 1);
}

}  // namespace
