// Particle emission, lifetime and the play/stop/clear cascade, stepped headless.

#include <array>

#include "RenderFixture.h"
#include "engine/camera/Camera.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/RenderScene.h"

namespace quendra::test {
namespace {

using engine::ParticleSystem;

// Steps particle systems on the null renderer and checks them through particle counts, play state
// and stored particle data. MakeSystem gives a system a one-second lifetime, no speed and no
// emission over time, and each test then switches on the emission it needs. Those settings are
// written after the component is added and before the world steps, because play on awake is
// decided at the first step. The tests of random numbers build a TestWorld of their own, since
// they need to choose its seed.
class ParticleTest : public HeadlessRenderTest {
 protected:
  /// A system at the origin that emits only what the test asks for.
  ParticleSystem& MakeSystem(const char* name = "Particles", engine::Transform* parent = nullptr) {
    engine::GameObject& go = world.Scene().CreateGameObject(name, parent);
    auto& ps = go.AddComponent<ParticleSystem>();
    ps.Main.StartLifetime = 1.0F;
    ps.Main.StartSpeed = 0.0F;
    ps.Emission.RateOverTime = 0.0F;
    return ps;
  }
};

TEST_F(ParticleTest, BurstsEmitTheirCountAtTheirTimes) {
  struct Case {
    const char* name;
    std::vector<engine::ParticleBurst> bursts;
    float seconds;
    int expected;
  };
  // The three cycles fire at 0, 0.1 and 0.2 s, so 0.35 s is past the last one and 3 × 10 = 30
  // particles exist. No case runs longer than the one-second lifetime, so the count equals what
  // was emitted.
  const std::array<Case, 4> cases{{
      {"one burst at the start", {{.Time = 0.0F, .Count = 25}}, 0.1F, 25},
      {"a later burst has not fired yet", {{.Time = 0.5F, .Count = 25}}, 0.4F, 0},
      {"a later burst has fired", {{.Time = 0.5F, .Count = 25}}, 0.6F, 25},
      {"three cycles", {{.Time = 0.0F, .Count = 10, .Cycles = 3, .Interval = 0.1F}}, 0.35F, 30},
  }};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case gets a new system in the same running world. Burst times therefore have to count
    // from the system's own start: the second case expects nothing at 0.4 s although the world is
    // already past 0.5 s by then.
    ParticleSystem& ps = MakeSystem();
    ps.Emission.Bursts = c.bursts;
    world.Seconds(c.seconds);
    EXPECT_EQ(ps.ParticleCount(), c.expected);
    world.Scene().Destroy(ps.GetGameObject());
    world.Step();
  }
}

TEST_F(ParticleTest, ParticlesDieAtTheEndOfTheirLifetime) {
  ParticleSystem& ps = MakeSystem();
  ps.Main.Looping = false;
  // Emission ends after 0.1 s while the particles live for 1 s, which separates the end of the
  // loop from the end of the system.
  ps.Main.Duration = 0.1F;
  ps.Emission.Bursts = {{.Time = 0.0F, .Count = 12}};
  world.Seconds(0.9F);
  EXPECT_EQ(ps.ParticleCount(), 12);
  // The loop is long over here, but a system still counts as playing while its particles are
  // alive.
  EXPECT_TRUE(ps.IsPlaying());
  world.Seconds(0.2F);
  EXPECT_EQ(ps.ParticleCount(), 0);
  EXPECT_FALSE(ps.IsPlaying()) << "a finished non-looping system stops by itself";
  EXPECT_FALSE(ps.IsAlive());
}

TEST_F(ParticleTest, ContinuousEmissionFollowsTheRateAndTheParticleCap) {
  ParticleSystem& ps = MakeSystem();
  // Nothing dies within the two seconds of the test, so the count is the total emitted.
  ps.Main.StartLifetime = 100.0F;
  ps.Emission.RateOverTime = 30.0F;
  world.Seconds(1.0F);
  EXPECT_NEAR(ps.ParticleCount(), 30, 1);
  // Another second at this rate would bring the total to about 60, so the cap of 40 has to cut it
  // off. The result is exact, unlike the count from the rate above.
  ps.Main.MaxParticles = 40;
  world.Seconds(1.0F);
  EXPECT_EQ(ps.ParticleCount(), 40);
}

TEST_F(ParticleTest, StopAndClearCascadeToChildSystems) {
  ParticleSystem& parent = MakeSystem("Parent");
  ParticleSystem& child = MakeSystem("Child", &parent.GetTransform());
  // The third level shows that the cascade reaches all descendants and not just direct children.
  ParticleSystem& grandChild = MakeSystem("GrandChild", &child.GetTransform());
  for (ParticleSystem* ps : {&parent, &child, &grandChild}) {
    // Ten seconds outlast the whole test, so a count can drop only through clearing, and the
    // equality check after Stop is exact.
    ps->Main.StartLifetime = 10.0F;
    ps->Emission.RateOverTime = 60.0F;
  }
  world.Seconds(0.5F);
  ASSERT_TRUE(grandChild.IsPlaying());

  parent.Stop();
  for (ParticleSystem* ps : {&parent, &child, &grandChild}) {
    EXPECT_FALSE(ps->IsPlaying());
    EXPECT_GT(ps->ParticleCount(), 0) << "stopping lets live particles finish";
  }
  const int before = grandChild.ParticleCount();
  world.Seconds(0.5F);
  EXPECT_EQ(grandChild.ParticleCount(), before) << "no emission after Stop";

  parent.Clear();
  for (ParticleSystem* ps : {&parent, &child, &grandChild}) EXPECT_EQ(ps->ParticleCount(), 0);

  parent.Play();
  world.Seconds(0.5F);
  for (ParticleSystem* ps : {&parent, &child, &grandChild}) EXPECT_GT(ps->ParticleCount(), 0);

  // The first argument keeps the call to this one system, and the behaviour drops its live
  // particles at once instead of letting them finish.
  parent.Stop(false, engine::ParticleStopBehavior::StopEmittingAndClear);
  EXPECT_EQ(parent.ParticleCount(), 0);
  EXPECT_TRUE(child.IsPlaying()) << "withChildren false leaves the children alone";
}

TEST_F(ParticleTest, PlayOnAwakeIsDecidedAtTheFirstStepSoSettingsAfterAddComponentCount) {
  ParticleSystem& waiting = MakeSystem("Waiting");
  // The component already exists at this point, so a decision taken inside AddComponent would have
  // missed this setting.
  waiting.Main.PlayOnAwake = false;
  ParticleSystem& eager = MakeSystem("Eager");
  world.Step();
  EXPECT_FALSE(waiting.IsPlaying());
  EXPECT_TRUE(eager.IsPlaying());
}

TEST_F(ParticleTest, DeactivatingTheObjectRemovesParticlesAndReactivatingPlaysAgain) {
  ParticleSystem& ps = MakeSystem();
  ps.Emission.RateOverTime = 60.0F;
  world.Seconds(0.5F);
  ASSERT_GT(ps.ParticleCount(), 0);
  ps.GetGameObject().SetActive(false);
  // No step runs between SetActive and these checks, so the particles must go within the call
  // itself.
  EXPECT_EQ(ps.ParticleCount(), 0);
  EXPECT_FALSE(ps.IsPlaying());
  ps.GetGameObject().SetActive(true);
  world.Seconds(0.5F);
  EXPECT_TRUE(ps.IsPlaying());
  EXPECT_GT(ps.ParticleCount(), 0);
}

TEST_F(ParticleTest, WorldSpaceParticlesStayBehindAndLocalOnesMoveWithTheEmitter) {
  ParticleSystem& worldSpace = MakeSystem("World");
  worldSpace.Main.SimulationSpace = engine::ParticleSimulationSpace::World;
  ParticleSystem& localSpace = MakeSystem("Local");
  for (ParticleSystem* ps : {&worldSpace, &localSpace}) {
    // Without a shape the particle starts exactly at the emitter, and with zero speed it stays
    // there, so positions can be compared exactly.
    ps->Shape.Enabled = false;
    ps->Emission.Bursts = {{.Time = 0.0F, .Count = 1}};
  }
  world.Step();
  for (ParticleSystem* ps : {&worldSpace, &localSpace}) ps->GetTransform().SetPosition({10, 0, 0});
  world.Step();
  // Both positions read zero for different reasons. The world-space one is still at the world
  // origin, 10 units from its emitter, while the local one is stored relative to the emitter and
  // so has moved with it.
  EXPECT_EQ(worldSpace.Particles().at(0).Position, glm::vec3(0.0F));
  EXPECT_EQ(localSpace.Particles().at(0).Position, glm::vec3(0.0F)) << "local: relative to the moved emitter";
}

TEST_F(ParticleTest, GravityPullsParticlesDownByTheModifier) {
  ParticleSystem& ps = MakeSystem();
  ps.Main.SimulationSpace = engine::ParticleSimulationSpace::World;
  ps.Main.GravityModifier = 2.0F;
  ps.Shape.Enabled = false;
  ps.Emission.Bursts = {{.Time = 0.0F, .Count = 1}};
  // This step fires the burst, and the 30 after it apply gravity: 2 × 9.81 × 0.5 = 9.81 downwards.
  // One step more or less would change the speed by about 0.33, far beyond the tolerance.
  world.Step();
  world.Frames(30);  // 0.5 s after the burst
  EXPECT_NEAR(ps.Particles().at(0).Velocity.y, -2.0F * 9.81F * 0.5F, 1e-3F);
}

TEST_F(ParticleTest, TheSameSeedGivesTheSameParticles) {
  auto run = [](std::uint64_t seed) {
    TestWorld w(engine::WorldOptions{.randomSeed = seed});
    engine::GameObject& go = w.Scene().CreateGameObject("Burst");
    auto& ps = go.AddComponent<ParticleSystem>();
    // The sphere and the speed range give the seed something to vary; a fixed start and speed
    // would make every seed look alike.
    ps.Shape.ShapeType = engine::ParticleShapeType::Sphere;
    ps.Main.StartSpeed = engine::FloatRange(1.0F, 5.0F);
    ps.Emission.Bursts = {{.Time = 0.0F, .Count = 5}};
    w.Frames(3);
    return ps.Particles().at(4).Position;
  };
  EXPECT_EQ(run(7), run(7));
  EXPECT_NE(run(7), run(8));
}

TEST_F(ParticleTest, EmissionDrawsNothingFromTheWorldsRandomSource) {
  auto next = [](bool emit) {
    TestWorld w(engine::WorldOptions{.randomSeed = 7});
    auto& ps = w.Scene().CreateGameObject("Trail").AddComponent<ParticleSystem>();
    ps.Main.StartSpeed = engine::FloatRange(1.0F, 5.0F);
    // At 200 per second, five frames emit about 16 particles in one run and none in the other,
    // from the same world seed.
    ps.Emission.RateOverTime = emit ? 200.0F : 0.0F;
    w.Frames(5);
    // A range this wide makes it very unlikely that two differently advanced generators return the
    // same number.
    return w.World().GetRandom().Range(0, 1 << 30);
  };
  EXPECT_EQ(next(true), next(false)) << "gameplay draws do not depend on how many particles were emitted";
}

TEST_F(ParticleTest, ACulledSystemBehindTheMainCameraIsNotSimulated) {
  engine::GameObject& eye = world.Scene().CreateGameObject("Main Camera");
  eye.SetTag("MainCamera");
  eye.AddComponent<engine::Camera>();  // at the origin, looking along +z
  struct Case {
    const char* name;
    float z;
    bool cull;
    bool expectParticles;
  };
  // The trail's particles reach 0.3 (shape) + 1 (flight) + 1 (size) from the emitter.
  const std::array<Case, 4> cases{{
      {"in front", 10.0F, true, true},
      {"just behind, within its particles' reach", -2.0F, true, true},
      {"far behind", -10.0F, true, false},
      {"far behind without culling", -10.0F, false, true},
  }};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ParticleSystem& ps = MakeSystem();
    ps.GetTransform().SetPosition({0.0F, 0.0F, c.z});
    ps.Main.SimulationSpace = engine::ParticleSimulationSpace::World;
    // One unit per second over a one-second life is the flight of 1 in the reach. The sum of 2.3
    // covers the emitter 2 units behind the camera but not the one 10 units behind.
    ps.Main.StartSpeed = 1.0F;
    ps.Shape.Radius = 0.3F;
    ps.Emission.RateOverTime = 50.0F;
    ps.Main.CullBehindCamera = c.cull;
    world.Seconds(0.5F);
    EXPECT_EQ(ps.ParticleCount() > 0, c.expectParticles);
    world.Scene().Destroy(ps.GetGameObject());
    world.Step();
  }
}

TEST_F(ParticleTest, EmitAddsParticlesEvenWhenStopped) {
  ParticleSystem& ps = MakeSystem();
  ps.Main.PlayOnAwake = false;
  // Emit takes effect at once, before the world has stepped.
  ps.Emit(7);
  EXPECT_EQ(ps.ParticleCount(), 7);
  EXPECT_FALSE(ps.IsPlaying());
  // Alive and playing are separate states: live particles are enough for the first, even when the
  // system never played.
  EXPECT_TRUE(ps.IsAlive());
  world.Seconds(0.5F);
  EXPECT_EQ(ps.ParticleCount(), 7) << "emitted particles live on a stopped system";
}

TEST_F(ParticleTest, WithParticlesOffSystemsKeepTheirTimingButHoldNoParticles) {
  engine::RenderScene& scene = engine::RenderScene::Of(world.World());
  ParticleSystem& burst = MakeSystem("Burst");
  burst.Main.Looping = false;
  burst.Main.Duration = 0.5F;
  burst.Emission.Bursts = {{.Time = 0.0F, .Count = 12}};
  ParticleSystem& trail = MakeSystem("Trail");
  trail.Emission.RateOverDistance = 10.0F;
  engine::GameObject& eye = world.Scene().CreateGameObject("Main Camera");
  eye.SetTag("MainCamera");
  eye.AddComponent<engine::Camera>();  // at the origin, looking along +z
  ParticleSystem& behind = MakeSystem("Behind");
  behind.GetTransform().SetPosition({0.0F, 0.0F, 10.0F});
  behind.Main.CullBehindCamera = true;
  behind.Main.Looping = false;
  behind.Main.Duration = 0.5F;
  world.Step();
  EXPECT_EQ(burst.ParticleCount(), 12);
  scene.SetParticlesSimulated(false);
  EXPECT_EQ(burst.ParticleCount(), 0) << "turning them off drops what is alive";
  // A move of 5 units at 10 per unit would emit 50 particles if distance still counted.
  trail.GetTransform().SetPosition({5.0F, 0.0F, 0.0F});
  behind.GetTransform().SetPosition({0.0F, 0.0F, -50.0F});  // drawn, it would wait there, culled, in its loop
  burst.Emit(3);
  world.Seconds(0.3F);
  EXPECT_EQ(burst.ParticleCount() + trail.ParticleCount(), 0) << "nothing is emitted, by time, distance or Emit";
  EXPECT_TRUE(burst.IsPlaying()) << "the loop still runs";
  // Together with the 0.3 s above this passes the 0.5 s duration, so both non-looping systems
  // reach their end.
  world.Seconds(0.3F);
  EXPECT_FALSE(burst.IsPlaying()) << "a non-looping system stops at the end of its loop";
  EXPECT_FALSE(behind.IsPlaying()) << "behind the camera too: without particles nothing is culled";
  EXPECT_TRUE(trail.IsPlaying());

  scene.SetParticlesSimulated(true);
  world.Step();
  EXPECT_EQ(trail.ParticleCount(), 0) << "back on, distance counts from where the emitter is, not where it was";
  // Only y changes, by 1 unit, which gives 1 × 10 = 10 particles.
  trail.GetTransform().SetPosition({5.0F, 1.0F, 0.0F});
  world.Step();
  EXPECT_EQ(trail.ParticleCount(), 10);
}

TEST_F(ParticleTest, PausedSystemsFreezeUntilPlayed) {
  ParticleSystem& ps = MakeSystem();
  ps.Emission.Bursts = {{.Time = 0.0F, .Count = 3}};
  world.Seconds(0.5F);
  ps.Pause();
  world.Seconds(1.0F);
  EXPECT_EQ(ps.ParticleCount(), 3) << "no ageing while paused";
  // The particles were 0.5 s old when paused, so 0.6 s more takes them past their one-second life.
  // A count of zero also shows that Play resumes the clock, as a restart would fire the burst at
  // time zero again.
  ps.Play();
  world.Seconds(0.6F);
  EXPECT_EQ(ps.ParticleCount(), 0);
}

}  // namespace
}  // namespace quendra::test
