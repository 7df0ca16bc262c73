/*
 * Covers what a finish zone does to itself and to whatever touches it. One test builds zones by
 * hand and calls Initialize directly to check number, label, colour and material. The others load
 * a level, place logs or the character just above a zone and step the world until the contact
 * registers, then follow the flash, the particles or the class-wide Finished event. Logs have
 * their joints broken first so they can be placed one at a time.
 */
#include <gtest/gtest.h>

#include "FinishFixture.h"
#include "TestWorld.h"
#include "engine/render/Material.h"
#include "engine/render/MeshPrimitives.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/text/WorldText.h"
#include "engine/tween/TweenSystem.h"

namespace {

using namespace CpiTemplate::Game::Scripts;
using quendra::test::FinishFixture;
using quendra::test::TestWorld;

// --- Initialize on a zone built by hand ----------------------------------------------

struct ZoneCase {
  const char* name;
  // When set, the zone keeps the multiplier and colour already stored in it and ignores the ones
  // passed to Initialize.
  bool manual;
  int expectedMultiplier;
  glm::vec4 expectedColor;
};

// Expected colours are the source colour with alpha raised to 1: the numbered zone takes the
// argument's red (0.3 becomes 1), the manual one its own template colour (0.5 becomes 1).
TEST(FinishMultiplier, InitializeTintsItsOwnCopyAndLabelsTheZone) {
  const glm::vec4 templateColor(0.2F, 0.4F, 0.6F, 0.5F);
  const glm::vec4 given(1.0F, 0.0F, 0.0F, 0.3F);
  const ZoneCase cases[] = {
      {"numbered", false, 3, glm::vec4(1.0F, 0.0F, 0.0F, 1.0F)},
      {"manual", true, 7, glm::vec4(0.2F, 0.4F, 0.6F, 1.0F)},
  };
  TestWorld w;
  auto frame = engine::Material::CreateLit(glm::vec4(0.5F));
  auto top = engine::Material::CreateLit(glm::vec4(1.0F));
  for (const ZoneCase& c : cases) {
    SCOPED_TRACE(c.name);
    auto& obj = w.Scene().CreateGameObject(c.name);
    auto& renderer = w.Scene().CreateGameObject("Platform", &obj.GetTransform()).AddComponent<engine::MeshRenderer>();
    renderer.SetMesh(engine::MeshPrimitives::Shared(engine::PrimitiveType::Cube));
    // Both cases share these two materials, so tinting one in place would leak into the next zone;
    // slot 1 must get a copy while slot 0 keeps the original.
    renderer.SetSharedMaterials({frame, top});
    auto& label = w.Scene().CreateGameObject("Label", &obj.GetTransform()).AddComponent<engine::WorldText>();
    auto& zone = obj.AddComponent<FinishMultiplierBehaviour>();
    zone._manuel = c.manual;
    zone._multiplier = 7;
    zone._color = templateColor;
    zone._platformRenderer = &renderer;
    zone._textField = &label;

    zone.Initialize(3, given);

    EXPECT_EQ(zone.Multiplier(), c.expectedMultiplier);
    EXPECT_EQ(zone.Color(), c.expectedColor);
    EXPECT_EQ(label.GetText(), "x" + std::to_string(c.expectedMultiplier));
    ASSERT_NE(zone.ColoredMaterial(), nullptr);
    EXPECT_NE(zone.ColoredMaterial(), top.get());
    EXPECT_EQ(renderer.SharedMaterials()[0], frame);
    EXPECT_EQ(renderer.SharedMaterials()[1].get(), zone.ColoredMaterial());
    EXPECT_EQ(zone.ColoredMaterial()->GetColor(), c.expectedColor);
    EXPECT_EQ(top->GetColor(), glm::vec4(1.0F)) << "the shared material stays untouched";
  }
}

// --- contacts in a level ------------------------------------------------------------------

using FinishZoneTest = FinishFixture;

TEST_F(FinishZoneTest, ThreeLogsIntoOneZoneFlashAndBurstOnce) {
  constexpr float kDt = 0.005F;
  LoadLevel(10, 3);
  BreakJoints();
  FinishMultiplierBehaviour& zone = Zone(3);
  engine::ParticleSystem& burst = *zone._interactionParticles.at(0);
  const auto logs = Logs();
  ASSERT_EQ(logs.size(), 3U);

  PutIntoZone(logs[0]->GetTransform(), zone);
  // Stops at the step where the zone is first seen highlighted, so t below starts close to the
  // start of the flash.
  ASSERT_TRUE(f.world.StepUntil([&] { return zone.Highlighted(); }, 100, kDt));
  engine::Material& material = *zone.ColoredMaterial();
  EXPECT_TRUE(zone.ParticlePlayed());
  EXPECT_TRUE(burst.IsPlaying());
  EXPECT_FALSE(logs[0]->MeshRenderer()->Enabled());

  // The flash: black, white at 0.05 s, black again at 0.1 s. The other two logs arrive during it.
  float brightest = 0.0F;
  float t = 0.0F;
  while (engine::Tweens::IsTweening(&material) && t < 1.0F) {
    // A window one step wide, so the other two logs are placed about 20 ms into the flash and then
    // left alone.
    if (t >= 0.02F && t < 0.02F + kDt) {
      PutIntoZone(logs[1]->GetTransform(), zone);
      PutIntoZone(logs[2]->GetTransform(), zone);
    }
    f.world.Step(kDt);
    t += kDt;
    // Sampled after each 5 ms step, since the flash ends on black and its peak would otherwise be
    // lost.
    brightest = std::max(brightest, material.GetColor("_EmissionColor").r);
  }
  EXPECT_NEAR(t, 0.1F, 0.02F) << "the flash was not restarted by the later logs";
  EXPECT_GT(brightest, 0.95F);
  EXPECT_EQ(material.GetColor("_EmissionColor"), glm::vec4(0.0F, 0.0F, 0.0F, 1.0F));
  for (LogBehaviour* log : logs) EXPECT_FALSE(log->MeshRenderer()->Enabled());

  const int particles = burst.ParticleCount();
  EXPECT_GT(particles, 0);
  EXPECT_LE(particles, burst.Emission.Bursts.at(0).Count) << "one burst only";
}

TEST_F(FinishZoneTest, AZoneWithoutParticlesStillFlashes) {
  LoadLevel(10, 1);
  FinishMultiplierBehaviour& zone = Zone(1);
  zone._interactionParticles.clear();
  BreakJoints();
  PutIntoZone(Logs().at(0)->GetTransform(), zone);
  ASSERT_TRUE(f.world.StepUntil([&] { return zone.Highlighted(); }, 100));
  // The flag turns true with no particle system to play, so it marks the contact as handled and
  // does not prove that a burst ran.
  EXPECT_TRUE(zone.ParticlePlayed());
  EXPECT_TRUE(engine::Tweens::IsTweening(zone.ColoredMaterial()));
}

class RiderTouchingAZone : public FinishFixture, public testing::WithParamInterface<bool> {};

TEST_P(RiderTouchingAZone, CountsOnlyWhileTheRunIsOn) {
  const bool failedFirst = GetParam();
  LoadLevel(10, 1);
  int finished = 0;
  const engine::EventToken token =
      FinishMultiplierBehaviour::Finished.Subscribe([&](FinishMultiplierBehaviour*) { ++finished; });
  if (failedFirst) f.Stack().RemoveLog(1);  // the last log goes: the run fails
  CharacterBehaviour& character = f.Character();
  ASSERT_EQ(character.GameEnded(), failedFirst);
  // The character is put back before each step, for at most ten steps, so it has several chances
  // to touch the zone; the loop ends at the first Finished event.
  for (int i = 0; i < 10 && finished == 0; ++i) {
    PutIntoZone(character.GetTransform(), Zone(2));
    f.world.Step();
  }
  FinishMultiplierBehaviour::Finished.Unsubscribe(token);
  if (failedFirst) {
    EXPECT_EQ(finished, 0);
    EXPECT_TRUE(completed.empty());
    EXPECT_EQ(Active().CurrentFinishMultiplier, nullptr);
  } else {
    EXPECT_EQ(finished, 1);
    EXPECT_EQ(completed, std::vector<int>{3});
  }
}

INSTANTIATE_TEST_SUITE_P(Finish, RiderTouchingAZone, testing::Values(false, true),
                         [](const testing::TestParamInfo<bool>& p) { return p.param ? "AfterFailing" : "Running"; });

}  // namespace
