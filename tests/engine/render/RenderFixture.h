#pragma once
// Fixtures of the renderer tests.
//
// HeadlessRenderTest: a test world with the null renderer (no GL, no SDL).
// PixelTest: a small offscreen window (SDL_VIDEODRIVER=offscreen, Mesa's
// llvmpipe), a Renderer without multisampling and a main camera at the
// origin looking along +z; Render() steps one frame and Pixel() reads the
// result. Skips the test when no GL context can be created. The GL driver is
// pinned in memory (see GraphicsDriverPin.h) so LeakSanitizer runs stay clean
// without suppressions.

#include <cstdlib>
#include <memory>

#include <gtest/gtest.h>

#include "GraphicsDriverPin.h"
#include "TestWorld.h"
#include "engine/camera/Camera.h"
#include "engine/core/Component.h"
#include "engine/render/Material.h"
#include "engine/render/MeshPrimitives.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/NullRenderer.h"
#include "engine/render/Renderer.h"
#include "engine/render/Window.h"
#include "engine/render/WindowSystem.h"

namespace quendra::test {

/// An object with a renderer of a shared primitive and its own material.
inline engine::MeshRenderer& AddPrimitive(engine::Scene& scene, engine::PrimitiveType type,
                                          std::shared_ptr<engine::Material> material, glm::vec3 position,
                                          glm::vec3 scale = glm::vec3(1.0F)) {
  engine::GameObject& go = scene.CreateGameObject("Primitive");
  go.GetTransform().SetPosition(position);
  go.GetTransform().SetLocalScale(scale);
  return go.AddComponent<engine::MeshRenderer>(engine::MeshPrimitives::Shared(type), std::move(material));
}

/// An unlit material of one colour (shading-independent pixel checks).
inline std::shared_ptr<engine::Material> Unlit(glm::vec4 color) {
  auto m = engine::Material::Create(engine::MaterialShader::Unlit, "Unlit");
  m->SetColor(color);
  return m;
}

class HeadlessRenderTest : public ::testing::Test {
 protected:
  HeadlessRenderTest() : renderer(world.World().AddSystem<engine::NullRenderer>(world.World())) {}

  TestWorld world;
  engine::NullRenderer& renderer;
};

class PixelTest : public ::testing::Test {
 protected:
  static constexpr int kWidth = 96;
  static constexpr int kHeight = 160;

  void SetUp() override {
    ::setenv("SDL_VIDEODRIVER", "offscreen", 1);
    engine::WindowOptions options;
    options.width = kWidth;
    options.height = kHeight;
    options.resizable = false;
    auto created = engine::Window::Create(options);
    if (!created) GTEST_SKIP() << "no GL context: " << created.ErrorMessage();
    PinGraphicsDriver();
    windowSystem = &world.World().AddSystem<engine::WindowSystem>(world.World(), std::move(created).Value());
    renderer = &world.World().AddSystem<engine::Renderer>(world.World(), windowSystem->GetWindow(), Options());
    ASSERT_TRUE(renderer->IsReady());
    engine::GameObject& cam = world.Scene().CreateGameObject("Main Camera");
    cam.SetTag("MainCamera");
    camera = &cam.AddComponent<engine::Camera>();
    camera->BackgroundColor = glm::vec4(0.0F, 0.0F, 0.0F, 1.0F);
  }

  /// Renderer settings of the test: no multisampling, so edges are exact.
  virtual engine::RendererOptions Options() const { return {.msaaSamples = 0}; }
  /// Steps one frame (the renderer draws in it).
  void Render() { world.Step(); }
  /// A pixel of the last frame, origin bottom-left.
  glm::ivec4 Pixel(int x, int y) const { return glm::ivec4(renderer->ReadPixel(x, y)); }
  /// The pixel at the centre of the frame.
  glm::ivec4 Centre() const { return Pixel(kWidth / 2, kHeight / 2); }

  TestWorld world;
  engine::WindowSystem* windowSystem = nullptr;
  engine::Renderer* renderer = nullptr;
  engine::Camera* camera = nullptr;
};

/// True when every channel of a is within tolerance of b (RGB only).
inline ::testing::AssertionResult RgbNear(const glm::ivec4& a, const glm::ivec3& b, int tolerance) {
  const glm::ivec3 d = glm::abs(glm::ivec3(a) - b);
  if (d.x <= tolerance && d.y <= tolerance && d.z <= tolerance) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "pixel (" << a.x << ", " << a.y << ", " << a.z << ") is not within "
                                       << tolerance << " of (" << b.x << ", " << b.y << ", " << b.z << ")";
}

}  // namespace quendra::test
