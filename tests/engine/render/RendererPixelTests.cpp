// What the GL renderer puts on screen, read back pixel by pixel.

#include <array>
#include <cmath>

#include <glm/gtc/matrix_transform.hpp>

#include "RenderFixture.h"
#include "engine/math/MathUtil.h"
#include "engine/render/BlobShadow.h"
#include "engine/render/Light.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/RenderSettings.h"
#include "engine/render/SpriteRenderer.h"

namespace quendra::test {
namespace {

using engine::Material;
using engine::MaterialShader;
using engine::PrimitiveType;

// Draws small scenes through the real renderer and compares single pixels or the frame's
// statistics with values worked out by hand. The fixture's camera sits at the origin looking along
// +z over a black background, so whatever lies on the z axis covers the centre pixel. Changes to
// objects, materials or the shared RenderSettings show up only after Render() has stepped a frame,
// which is why tests alternate between changing and rendering. The last tests turn to render
// resolution, the mapping of window points, multisampling and a window that can't be created.
TEST_F(PixelTest, RedBoxInFrontOfTheCameraIsRedAtTheScreenCentre) {
  AddPrimitive(world.Scene(), PrimitiveType::Cube, Unlit({1, 0, 0, 1}), {0, 0, 5});
  Render();
  EXPECT_TRUE(RgbNear(Centre(), {255, 0, 0}, 1));
  EXPECT_TRUE(RgbNear(Pixel(1, 1), {0, 0, 0}, 1)) << "the corner shows the camera's background";
}

// One quad and one material serve all cases, so each case sets both the rotation and the
// double-sided flag and depends on nothing left by the one before. A yaw of 180° turns the quad's
// outward side away from the camera; only the flag may then keep it visible.
TEST_F(PixelTest, OnlyTheOutwardSideOfATriangleIsDrawnUnlessDoubleSided) {
  struct Case {
    const char* name;
    float yawDegrees;
    bool doubleSided;
    bool visible;
  };
  const std::array<Case, 4> cases{{{"facing the camera", 0.0F, false, true},
                                   {"facing away", 180.0F, false, false},
                                   {"facing away, double-sided", 180.0F, true, true},
                                   {"facing the camera, double-sided", 0.0F, true, true}}};
  auto material = Unlit({0, 1, 0, 1});
  auto& quad = AddPrimitive(world.Scene(), PrimitiveType::Quad, material, {0, 0, 3}, glm::vec3(4.0F));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    quad.GetTransform().SetRotation(engine::math::Euler(0.0F, c.yawDegrees, 0.0F));
    material->SetDoubleSided(c.doubleSided);
    Render();
    EXPECT_TRUE(RgbNear(Centre(), c.visible ? glm::ivec3(0, 255, 0) : glm::ivec3(0, 0, 0), 1));
  }
}

TEST_F(PixelTest, LambertShadingFollowsTheAngleToTheLight) {
  engine::RenderSettings::Current().SetAmbientLight({0.2F, 0.2F, 0.2F, 1.0F});
  auto& light = world.Scene().CreateGameObject("Sun").AddComponent<engine::Light>();
  light.Color = glm::vec3(1.0F);
  light.Intensity = 0.5F;
  // A quad facing the camera; its normal points along -z, against the light shining along +z.
  AddPrimitive(world.Scene(), PrimitiveType::Quad, Material::CreateLit({1, 0, 0, 1}), {0, 0, 3}, glm::vec3(4.0F));
  // Yaw turns the light away from the quad's normal. The expected red is 255 × 0.7 = 178.5 at 0°,
  // 255 × 0.45 = 114.75 at 60° and 255 × 0.2 = 51 at 90°, where only ambient light is left.
  // Ambient and light together stay below 1, so clamping can't hide an error.
  const std::array<float, 3> angles{0.0F, 60.0F, 90.0F};
  for (const float degrees : angles) {
    SCOPED_TRACE(degrees);
    light.GetTransform().SetRotation(engine::math::Euler(0.0F, degrees, 0.0F));
    Render();
    const float expected = 255.0F * (0.2F + 0.5F * std::cos(glm::radians(degrees)));
    EXPECT_NEAR(Centre().r, expected, 3.0F);
    EXPECT_LE(Centre().g, 1);
  }
}

TEST_F(PixelTest, EmissionIsAddedToTheLitColour) {
  // A black base colour reflects nothing, so the pixel shows emission alone: 0.5 × 255 = 127.5,
  // read as about 128.
  auto material = Material::CreateLit({0, 0, 0, 1});
  auto& box = AddPrimitive(world.Scene(), PrimitiveType::Cube, material, {0, 0, 5});
  // GetMaterial() gives the renderer a material of its own to change. The last check of this test
  // relies on that: the material passed in must keep its black emission.
  box.GetMaterial().SetColor(Material::EmissionColor, {0.5F, 0.5F, 0.5F, 1.0F});
  Render();
  EXPECT_TRUE(RgbNear(Centre(), {128, 128, 128}, 2));
  box.GetMaterial().SetColor(Material::EmissionColor, {1, 1, 1, 1});
  Render();
  EXPECT_TRUE(RgbNear(Centre(), {255, 255, 255}, 1));
  EXPECT_EQ(material->GetColor(Material::EmissionColor), glm::vec4(0, 0, 0, 1)) << "the shared material is untouched";
}

TEST_F(PixelTest, FogTintsFarSurfacesTowardsTheFogColour) {
  struct Case {
    const char* name;
    bool fog;
    engine::FogMode mode;
    float distance;
    glm::ivec3 expected;
  };
  // Red surface, blue fog; linear fog from 0 to 100 units, exponential density 0.01 per unit.
  const std::array<Case, 4> cases{{
      {"fog off", false, engine::FogMode::Linear, 50.0F, {255, 0, 0}},
      {"linear, half way", true, engine::FogMode::Linear, 50.0F, {128, 0, 128}},
      {"linear, beyond the end", true, engine::FogMode::Linear, 150.0F, {0, 0, 255}},
      {"exponential", true, engine::FogMode::Exponential, 50.0F, {155, 0, 100}},
  }};
  auto& settings = engine::RenderSettings::Current();
  settings.SetFogColor({0, 0, 1, 1});
  settings.SetFogStartDistance(0.0F);
  settings.SetFogEndDistance(100.0F);
  settings.SetFogDensity(0.01F);
  // The quad is large enough to fill the view even at 150 units, so moving it changes only the
  // fog.
  auto& wall = AddPrimitive(world.Scene(), PrimitiveType::Quad, Unlit({1, 0, 0, 1}), {0, 0, 50}, glm::vec3(400.0F));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    settings.SetFog(c.fog);
    settings.SetFogMode(c.mode);
    wall.GetTransform().SetPosition({0, 0, c.distance});
    Render();
    EXPECT_TRUE(RgbNear(Centre(), c.expected, 2));
  }
}

// The three colours are top, horizon and bottom. With an exponent of 1 the blend follows the sine
// of the view angle, so the top row is half white and half blue, (128, 128, 255), and the bottom
// row half white and half green. The box must be in view to be drawn at all, yet stay clear of the
// centre column where the sky is read.
TEST_F(PixelTest, GradientSkyRunsFromHorizonToTopAndBottom) {
  engine::RenderSettings::Current().SetSkybox(
      Material::CreateGradientSky({0, 0, 1, 1}, {1, 1, 1, 1}, {0, 1, 0, 1}, 1.0F));
  // A box off to the side leaves face culling on after the first frame; the sky must not depend on it.
  AddPrimitive(world.Scene(), PrimitiveType::Cube, Unlit({1, 0, 0, 1}), {1.5F, 0, 5}, glm::vec3(0.3F));
  Render();
  Render();
  // Looking level: the centre row is the horizon; the top row looks up by half the field of view (sin 30° = 0.5).
  EXPECT_TRUE(RgbNear(Centre(), {255, 255, 255}, 3));
  const glm::ivec4 top = Pixel(kWidth / 2, kHeight - 1);
  EXPECT_TRUE(RgbNear(top, {128, 128, 255}, 6));
  const glm::ivec4 bottom = Pixel(kWidth / 2, 0);
  EXPECT_TRUE(RgbNear(bottom, {128, 255, 128}, 6));
}

TEST_F(PixelTest, RenderersSharingAMeshDrawInOneInstancedCallWithTheirOwnColours) {
  auto shared = Material::CreateLit({1, 1, 1, 1}, "Log");
  std::vector<engine::MeshRenderer*> logs;
  for (int i = 0; i < 200; ++i) {
    // Twenty rows of ten cubes, one unit apart and centred on the view axis. Integer division
    // picks the row: i = 0 is at (-4.5, -9.5) and i = 199 at (4.5, 9.5). The scale of 0.8 leaves
    // gaps, so no cube hides another's centre.
    const glm::vec3 p(static_cast<float>(i % 10) - 4.5F, static_cast<float>(i / 10) - 9.5F, 30.0F);
    logs.push_back(&AddPrimitive(world.Scene(), PrimitiveType::Cube, shared, p, glm::vec3(0.8F)));
    // The hue runs from pure blue at i = 0 to pure red at i = 199, so the two ends can be told
    // apart on screen.
    const float t = static_cast<float>(i) / 199.0F;
    logs.back()->GetMaterial().SetColor({t, 0.0F, 1.0F - t, 1.0F});
    logs.back()->GetMaterial().SetColor(Material::EmissionColor, {t, 0.0F, 1.0F - t, 1.0F});
  }
  Render();
  const engine::RenderStats& stats = renderer->LastFrameStats();
  // The upper limit leaves room for draws other than the cubes. The two checks below are the
  // strict ones: 200 materials of their own must not split the batch.
  EXPECT_LE(stats.DrawCalls, 5);
  EXPECT_EQ(stats.MeshBatches, 1);
  EXPECT_EQ(stats.MeshInstances, 200);

  // Strong emission saturates the lit colour, so each box shows its own hue whatever the light.
  for (const int i : {0, 199}) {
    const glm::vec3 screen = camera->WorldToScreenPoint(logs[static_cast<std::size_t>(i)]->GetTransform().Position(),
                                                        kWidth, kHeight);
    const glm::ivec4 px = Pixel(static_cast<int>(screen.x), static_cast<int>(screen.y));
    SCOPED_TRACE(i);
    // The first cube must be mainly blue and the last mainly red; swapped instance colours would
    // fail both.
    EXPECT_TRUE(i == 0 ? px.b > 200 && px.r < 60 : px.r > 200 && px.b < 60);
  }
}

TEST_F(PixelTest, SpriteColourTintsOnlyThatSpriteOverWhatIsBehind) {
  AddPrimitive(world.Scene(), PrimitiveType::Quad, Unlit({0, 0, 1, 1}), {0, 0, 6}, glm::vec3(10.0F));
  std::array<engine::SpriteRenderer*, 2> sprites{};
  for (std::size_t i = 0; i < sprites.size(); ++i) {
    engine::GameObject& go = world.Scene().CreateGameObject("Sprite");
    go.GetTransform().SetPosition({i == 0 ? -0.6F : 0.6F, 0, 3});
    sprites[i] = &go.AddComponent<engine::SpriteRenderer>();
  }
  // Only the first sprite gets a colour. At alpha 0.5 its red and the blue quad behind each give
  // 0.5 × 255 ≈ 128, which also needs the quad to be drawn before the sprite.
  sprites[0]->SetColor({1, 0, 0, 0.5F});
  Render();
  auto at = [&](const engine::SpriteRenderer* sprite) {
    const glm::vec3 s = camera->WorldToScreenPoint(sprite->GetTransform().Position(), kWidth, kHeight);
    return Pixel(static_cast<int>(s.x), static_cast<int>(s.y));
  };
  EXPECT_TRUE(RgbNear(at(sprites[0]), {128, 0, 128}, 2)) << "half-transparent red over blue";
  EXPECT_TRUE(RgbNear(at(sprites[1]), {255, 255, 255}, 1)) << "the other sprite keeps its white";
}

TEST_F(PixelTest, DisabledRenderersAreNotDrawn) {
  auto& box = AddPrimitive(world.Scene(), PrimitiveType::Cube, Unlit({1, 0, 0, 1}), {0, 0, 5});
  // The same renderer is switched off and on again, so the second frame proves that enabling
  // brings it back, not just that a box can be drawn.
  box.SetEnabled(false);
  Render();
  EXPECT_TRUE(RgbNear(Centre(), {0, 0, 0}, 1));
  box.SetEnabled(true);
  Render();
  EXPECT_TRUE(RgbNear(Centre(), {255, 0, 0}, 1));
}

TEST_F(PixelTest, BlobShadowDarkensTheGroundWithARadialFade) {
  // Looking straight down from 5 units onto a white ground.
  camera->GetTransform().SetPosition({0, 5, 0});
  // A pitch of 90° turns the view from +z to straight down, so world x still runs across the
  // screen and the sample points below differ only in x.
  camera->GetTransform().SetRotation(engine::math::Euler(90.0F, 0.0F, 0.0F));
  AddPrimitive(world.Scene(), PrimitiveType::Plane, Unlit({1, 1, 1, 1}), {0, 0, 0});
  engine::GameObject& shadowObject = world.Scene().CreateGameObject("Shadow");
  // The shadow's forward axis points up from the ground, and it lies at the same height as the
  // plane.
  shadowObject.GetTransform().SetRotation(engine::math::LookRotation({0, 1, 0}, {0, 0, 1}));
  auto& shadow = shadowObject.AddComponent<engine::BlobShadow>();
  shadow.Radius = 1.0F;
  shadow.Opacity = 0.5F;
  // With radius 1 and softness 0.5 the solid core ends at 0.5 and the fade at 1. Darkening is 0.5
  // in the core, 255 × 0.5 ≈ 128, and half of that at 0.75, 255 × 0.75 ≈ 191.
  shadow.Softness = 0.5F;
  Render();
  auto at = [&](glm::vec3 point) {
    const glm::vec3 s = camera->WorldToScreenPoint(point, kWidth, kHeight);
    return Pixel(static_cast<int>(s.x), static_cast<int>(s.y));
  };
  EXPECT_TRUE(RgbNear(at({0, 0, 0}), {128, 128, 128}, 3)) << "full opacity inside the solid core";
  EXPECT_TRUE(RgbNear(at({0.75F, 0, 0}), {191, 191, 191}, 6)) << "half way through the fade";
  EXPECT_TRUE(RgbNear(at({1.3F, 0, 0}), {255, 255, 255}, 1)) << "no shadow outside the radius";
  EXPECT_EQ(renderer->LastFrameStats().Shadows, 1);
}

TEST_F(PixelTest, ParticleSystemDrawsItsParticlesInOneCall) {
  engine::GameObject& go = world.Scene().CreateGameObject("Burst");
  go.GetTransform().SetPosition({0, 0, 5});
  auto& ps = go.AddComponent<engine::ParticleSystem>();
  ps.Main.StartSpeed = 0.0F;
  ps.Main.StartSize = 3.0F;
  ps.Main.StartLifetime = 10.0F;
  ps.Main.StartColor = glm::vec4(0, 1, 0, 1);
  // Without a shape or speed all 40 particles sit on one point, at the centre of the view. Opaque
  // blending keeps the colour exact however many overlap.
  ps.Shape.Enabled = false;
  ps.Emission.RateOverTime = 0.0F;
  ps.Emission.Bursts = {{.Time = 0.0F, .Count = 40}};
  ps.Render.Sprite = engine::ParticleSprite::Square;
  ps.Render.Material = Material::Create(MaterialShader::Particle);
  ps.Render.Material->SetBlend(engine::MaterialBlend::Opaque);
  // A single frame is enough: the burst at time 0 is emitted and drawn in the same step. Nothing
  // else is in the scene, so exactly one draw call is left for the particles.
  Render();
  EXPECT_TRUE(RgbNear(Centre(), {0, 255, 0}, 1));
  EXPECT_EQ(renderer->LastFrameStats().Particles, 40);
  EXPECT_EQ(renderer->LastFrameStats().DrawCalls, 1);
}

TEST_F(PixelTest, ResolutionRequestChangesTheRenderResolution) {
  world.World().GetApplication().SetResolution(48, 80, true);
  Render();
  EXPECT_EQ(renderer->RenderSize(), glm::ivec2(48, 80));
  EXPECT_EQ(world.World().GetApplication().ScreenWidth(), 48);
  EXPECT_EQ(world.World().GetApplication().ScreenHeight(), 80);
  EXPECT_FALSE(windowSystem->GetWindow().IsFullscreen()) << "desktop windows keep their mode by default";
}

TEST_F(PixelTest, WindowPointsMapToScreenPixelsWithTheOriginBottomLeft) {
  engine::Window& window = windowSystem->GetWindow();
  struct Case {
    glm::vec2 window;
    glm::vec2 screen;
  };
  // Window points count y from the top, screen pixels from the bottom, so y becomes 160 - y: (24,
  // 40) maps to (24, 120).
  const std::array<Case, 3> cases{{{{0, 0}, {0, kHeight}}, {{kWidth, kHeight}, {kWidth, 0}}, {{24, 40}, {24, 120}}}};
  for (const Case& c : cases) EXPECT_EQ(window.WindowToScreen(c.window), c.screen);
  // Halving the render size scales the result after the flip: 24 × 0.5 = 12 and (160 - 40) × 0.5 =
  // 60. The window itself keeps its size.
  window.SetRenderSize({kWidth / 2, kHeight / 2});
  EXPECT_EQ(window.WindowToScreen({24, 40}), glm::vec2(12, 60)) << "pointer pixels follow the render resolution";
}

// Runs the same fixture with four samples per pixel. The base SetUp asks for Options() after
// construction, so the call reaches this override when the renderer is created.
class MultisampledPixelTest : public PixelTest {
 protected:
  engine::RendererOptions Options() const override { return {.msaaSamples = 4}; }
};

TEST_F(MultisampledPixelTest, MultisampledFramesAreResolvedBeforeTheyAreRead) {
  AddPrimitive(world.Scene(), PrimitiveType::Cube, Unlit({1, 0, 0, 1}), {0, 0, 5});
  Render();
  EXPECT_TRUE(RgbNear(Centre(), {255, 0, 0}, 1));
  // An edge pixel of the box mixes box and background: the samples were averaged.
  bool blended = false;
  // The row lies a little above the centre, still within the box, so the scan crosses its left
  // edge. Whole pixels read 0 or 255; one partly covered by four samples falls in between, for
  // example 128 with two of them red.
  for (int x = 0; x < kWidth && !blended; ++x) {
    const glm::ivec4 p = Pixel(x, kHeight / 2 + 7);
    blended = p.r > 20 && p.r < 235;
  }
  EXPECT_TRUE(blended);
}

// A plain TEST, because PixelTest would select the offscreen driver and open a window first. The
// world is there for its log, which must hold the error as well as the returned result.
TEST(WindowTest, WithoutAUsableVideoDriverCreateExplainsHowToRunWithoutADisplay) {
  TestWorld world;
  ::setenv("SDL_VIDEODRIVER", "no-such-driver", 1);
  // The environment variable belongs to the whole process. It is set back directly after this call
  // and before the assertions, since a failing ASSERT leaves the test early and later tests need
  // the offscreen driver.
  const auto window = engine::Window::Create({});
  ::setenv("SDL_VIDEODRIVER", "offscreen", 1);
  ASSERT_FALSE(window.Ok());
  EXPECT_NE(window.ErrorMessage().find("--headless"), std::string::npos);
  EXPECT_NE(window.ErrorMessage().find("SDL_VIDEODRIVER=offscreen"), std::string::npos);
  EXPECT_TRUE(world.Log().Contains(engine::LogChannel::Error, "--headless"));
}

}  // namespace
}  // namespace quendra::test
