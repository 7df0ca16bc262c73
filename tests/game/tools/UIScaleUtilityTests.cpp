/*
 * An element, or a child chosen as its content, is scaled by how wide the screen is compared with
 * a reference shape. Each test sets a screen size, makes a disabled element, adjusts its settings
 * and then enables it, because enabling is what applies the scale. Disabling or deactivating puts
 * the first scale back, so repeated cycles must not add up.
 */
#include <gtest/gtest.h>

#include <glm/vec3.hpp>

#include "TestWorld.h"
#include "game/tools/UIScaleUtility.h"

namespace {

using Game::Scripts::Tools::UIScaleUtility;
using quendra::test::TestWorld;

class UIScaleUtilityTest : public testing::Test {
 protected:
  void Screen(int width, int height) { w.World().GetApplication().SetScreenSize(width, height); }
  /// An element with the component disabled, so settings can be made before it scales.
  UIScaleUtility& MakeElement(glm::vec3 scale = glm::vec3(1.0F)) {
    engine::GameObject& obj = w.Scene().CreateGameObject("Element");
    obj.GetTransform().SetLocalScale(scale);
    UIScaleUtility& util = obj.AddComponent<UIScaleUtility>();
    util.SetEnabled(false);
    // The scale is written again once the component is off, so the element starts from exactly
    // this value whatever adding and disabling the component did to it.
    obj.GetTransform().SetLocalScale(scale);
    return util;
  }

  TestWorld w;
};

struct ScaleCase {
  const char* name;
  int width;
  int height;
  float clamp;
  float factor;
};

TEST_F(UIScaleUtilityTest, TheFactorIsTheAspectRatioAgainstTheReferenceClampedToHalfAndTheLimit) {
  // The factor is the screen's width over height divided by 1125 / 2436. At height 2436 that is
  // simply width / 1125: 1350 gives 1.2, 2250 gives 2 and is cut to the limit of 1.7, and 400
  // gives about 0.36 and is raised to 0.5. Size alone has no effect, and a screen of 0 by 0 leaves
  // the scale as it is.
  const ScaleCase cases[] = {
      {"reference shape", 1125, 2436, 1.7F, 1.0F},
      {"reference shape, a third of the size", 375, 812, 1.7F, 1.0F},
      {"twice as wide", 2250, 2436, 1.7F, 1.7F},
      {"twice as wide, higher limit", 2250, 2436, 3.0F, 2.0F},
      {"a fifth wider", 1350, 2436, 1.7F, 1.2F},
      {"far narrower", 400, 2436, 1.7F, 0.5F},
      {"no screen", 0, 0, 1.7F, 1.0F},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Screen(c.width, c.height);
    UIScaleUtility& util = MakeElement(glm::vec3(2.0F));
    util.SetClampScale(c.clamp);
    util.SetEnabled(true);
    const glm::vec3 scaled = util.GetTransform().LocalScale();
    EXPECT_NEAR(scaled.x, 2.0F * c.factor, 1e-5F);
    EXPECT_EQ(scaled.x, scaled.y);
    EXPECT_EQ(scaled.x, scaled.z);
    util.SetEnabled(false);
    // Compared exactly, unlike the scaled value: the old scale must be put back as it was, not
    // worked out by dividing by the factor.
    EXPECT_EQ(util.GetTransform().LocalScale(), glm::vec3(2.0F));
  }
}

TEST_F(UIScaleUtilityTest, EnablingAgainRestartsFromTheFirstScale) {
  Screen(2250, 2436);
  UIScaleUtility& util = MakeElement(glm::vec3(1.0F, 2.0F, 1.0F));
  // Were the scale not restored between rounds, the second would already give 1.7 × 1.7 = 2.89.
  for (int i = 0; i < 3; ++i) {
    util.SetEnabled(true);
    EXPECT_EQ(util.GetTransform().LocalScale(), glm::vec3(1.7F, 3.4F, 1.7F));
    util.SetEnabled(false);
  }
  util.GetGameObject().SetActive(true);
  util.SetEnabled(true);
  // The component stays enabled while its object goes off and on, so this cycle must restore and
  // scale again just as SetEnabled does.
  util.GetGameObject().SetActive(false);
  util.GetGameObject().SetActive(true);
  EXPECT_EQ(util.GetTransform().LocalScale(), glm::vec3(1.7F, 3.4F, 1.7F)) << "deactivating restores too";
}

TEST_F(UIScaleUtilityTest, ContentScalingTakesTheGivenChildOrTheFirstOne) {
  Screen(1350, 2436);
  UIScaleUtility& util = MakeElement();
  util.SetScaleContent(true);
  engine::GameObject& first = w.Scene().CreateGameObject("First", &util.GetTransform());
  engine::GameObject& second = w.Scene().CreateGameObject("Second", &util.GetTransform());

  // No content has been set yet, so the first child is taken.
  util.SetEnabled(true);
  EXPECT_NEAR(first.GetTransform().LocalScale().x, 1.2F, 1e-5F);
  EXPECT_EQ(util.GetTransform().LocalScale(), glm::vec3(1.0F)) << "the element itself keeps its scale";
  util.SetEnabled(false);
  EXPECT_EQ(first.GetTransform().LocalScale(), glm::vec3(1.0F));

  util.SetContent(&second);
  util.SetEnabled(true);
  EXPECT_NEAR(second.GetTransform().LocalScale().x, 1.2F, 1e-5F);
  EXPECT_EQ(first.GetTransform().LocalScale(), glm::vec3(1.0F));
  // The content is swapped while second is still scaled. Disabling must undo the object that was
  // changed, not the one now set, or second would stay enlarged.
  util.SetContent(&first);
  util.SetEnabled(false);
  EXPECT_EQ(second.GetTransform().LocalScale(), glm::vec3(1.0F)) << "the object scaled at enable is restored";
}

TEST_F(UIScaleUtilityTest, MissingContentAndBadSettingsAreReportedAndHarmless) {
  Screen(2250, 2436);
  UIScaleUtility& util = MakeElement();
  // The element has no child and no content set, so enabling logs a warning and leaves its own
  // scale alone.
  util.SetScaleContent(true);
  util.SetEnabled(true);
  EXPECT_TRUE(w.Log().Contains(engine::LogChannel::Warning, "no content to scale"));
  util.SetEnabled(false);
  EXPECT_EQ(util.GetTransform().LocalScale(), glm::vec3(1.0F));

  util.SetClampScale(0.1F);
  EXPECT_EQ(util.ClampScale(), UIScaleUtility::kMinScale);
  // A reference height of zero would make the aspect ratio impossible to compute, so the setting
  // is refused and 2436 stays.
  util.SetReferenceResolution({1125.0F, 0.0F});
  EXPECT_EQ(util.ReferenceResolution(), glm::vec2(1125.0F, 2436.0F));
  // This screen would give a factor of 2, but the limit was just raised from 0.1 to the floor, so
  // both bounds meet at 0.5.
  EXPECT_FLOAT_EQ(util.ScaleFactor({2250.0F, 2436.0F}), 0.5F) << "the limit cannot fall below the floor";
}

}  // namespace
