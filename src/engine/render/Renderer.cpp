/*
 * Draws one World through OpenGL into an offscreen target, copies that picture into the window and
 * keeps figures about the last frame. The work sits in a private Impl: Initialize builds the
 * programs, buffers and target once, and Render then runs per frame, with the build, submit and
 * present phases timed separately. The frame builder turns the scene into sorted batches plus flat
 * instance arrays, which are uploaded once and then drawn as sky, opaque meshes, blob shadows,
 * transparent meshes and particles, with UI and overlay on top. The passes share GL state such as
 * the depth mask and the bound program, so their order matters. The calls need a current GL
 * context, and the World and Window are held by plain pointer, so both must outlive the renderer.
 */
#include "engine/render/Renderer.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <chrono>
#include <string>

#include "engine/camera/Camera.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/render/Light.h"
#include "engine/render/Material.h"
#include "engine/render/MeshPrimitives.h"
#include "engine/render/RenderScene.h"
#include "engine/render/Window.h"
#include "engine/render/detail/FrameBuilder.h"
#include "engine/render/detail/GlMeshCache.h"
#include "engine/render/detail/GlProgram.h"
#include "engine/render/detail/GlRenderTarget.h"
#include "engine/render/detail/GlShaders.h"
#include "engine/render/detail/GlStreamBuffer.h"
#include "engine/render/detail/GlUiPass.h"
#include "engine/render/detail/PngWriter.h"

namespace engine {
namespace {

using Clock = std::chrono::steady_clock;

float MillisecondsSince(Clock::time_point start) {
  return std::chrono::duration<float, std::milli>(Clock::now() - start).count();
}

// With a buffer bound, GL reads its pointer argument as a byte offset into that buffer, which is
// why a number is cast to a pointer here.
const void* Offset(std::size_t bytes) { return reinterpret_cast<const void*>(bytes); }

// Writes this frame's records into the next of buffer's GL buffers, bound as the array buffer.
template <class T>
void Stream(detail::GlStreamBuffer& buffer, const std::vector<T>& data) {
  buffer.Upload(GL_ARRAY_BUFFER, data.data(), data.size() * sizeof(T));
}

// Colour and alpha are blended separately. Transparent accumulates coverage in alpha: a source
// alpha of 0.5 over a target alpha of 1 gives 0.5 + 1 × 0.5 = 1, so an opaque target stays opaque.
// Additive scales the source colour by its alpha, adds it to the target and leaves the target's
// alpha as it was. Opaque only switches blending off and keeps the last blend function.
void SetBlend(MaterialBlend blend) {
  switch (blend) {
    case MaterialBlend::Opaque: glDisable(GL_BLEND); break;
    case MaterialBlend::Transparent:
      glEnable(GL_BLEND);
      glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
      break;
    case MaterialBlend::Additive:
      glEnable(GL_BLEND);
      glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE, GL_ZERO, GL_ONE);
      break;
  }
}

// Uniforms shared by the programs that apply fog.
struct FogUniforms {
  // GL silently ignores writes to location -1, so Set before Find changes nothing.
  GLint mode = -1;
  GLint color = -1;
  GLint params = -1;
  void Find(detail::GlProgram& p) {
    mode = p.Uniform("uFogMode");
    color = p.Uniform("uFogColor");
    params = p.Uniform("uFogParams");
  }
  // Writes to whichever program is in use, so the owning program's Use() has to come first.
  void Set(const RenderSettings& s) const {
    // Mode 0 means no fog. It cannot clash with a FogMode value because that enum starts at 1, so
    // Linear fog sends 1 when on and 0 when off.
    glUniform1i(mode, s.Fog() ? static_cast<int>(s.GetFogMode()) : 0);
    glUniform3f(color, s.FogColor().r, s.FogColor().g, s.FogColor().b);
    glUniform3f(params, s.FogStartDistance(), s.FogEndDistance(), s.FogDensity());
  }
};

}  // namespace

struct Renderer::Impl {
  World* world = nullptr;
  Window* window = nullptr;
  RendererOptions options;
  bool ready = false;
  bool presented = false;
  // Set after the first logged GL error, so a fault that repeats in each frame does not flood the
  // log.
  bool reportedGlError = false;
  std::function<const UiDrawData*()> uiProvider;
  std::function<void()> overlayDrawer;
  RenderStats stats;

  detail::GlProgram meshProgram;
  detail::GlProgram skyProgram;
  detail::GlProgram shadowProgram;
  detail::GlProgram particleProgram;
  struct {
    GLint viewProjection, lit, flat, lightDirection, lightColor, ambientSky, ambientGround, cameraPosition;
    FogUniforms fog;
  } mesh{};
  struct {
    GLint inverseViewProjection, cameraPosition, top, horizon, bottom, exponent;
  } sky{};
  struct {
    GLint viewProjection, cameraPosition;
    FogUniforms fog;
  } shadow{};
  struct {
    GLint viewProjection, cameraRight, cameraUp, tint, cameraPosition, alphaTest, additive;
    FogUniforms fog;
  } particle{};

  // Holds the records of opaque meshes, transparent meshes and blob shadows together; a batch
  // finds its part through its first index.
  detail::GlStreamBuffer instanceBuffer;
  detail::GlStreamBuffer particleBuffer;
  GLuint particleVao = 0;
  GLuint emptyVao = 0;
  std::shared_ptr<Mesh> shadowQuad = MeshPrimitives::Quad(1.0F, 1.0F);

  std::unique_ptr<detail::GlMeshCache> meshes;
  detail::GlRenderTarget target;
  detail::GlUiPass ui;
  detail::FrameBuilder frame;

  // Deletes GL objects, so the context must still be current. The mesh cache exists and the names
  // are non-zero only if Initialize got far enough to create them.
  ~Impl() {
    meshes.reset();
    if (particleVao != 0) glDeleteVertexArrays(1, &particleVao);
    if (emptyVao != 0) glDeleteVertexArrays(1, &emptyVao);
  }

  // Stops at the first program or UI pass that fails, which leaves the mesh cache null and both
  // vertex arrays 0. Returning false keeps ready false, and Render then does nothing.
  bool Initialize() {
    namespace sh = detail::shaders;
    if (!meshProgram.Build("mesh", sh::kMeshVertex, sh::kMeshFragment) ||
        !skyProgram.Build("sky", sh::kSkyVertex, sh::kSkyFragment) ||
        !shadowProgram.Build("blob shadow", sh::kShadowVertex, sh::kShadowFragment) ||
        !particleProgram.Build("particle", sh::kParticleVertex, sh::kParticleFragment) || !ui.Initialize()) {
      return false;
    }
    mesh.viewProjection = meshProgram.Uniform("uViewProjection");
    mesh.lit = meshProgram.Uniform("uLit");
    mesh.flat = meshProgram.Uniform("uFlat");
    mesh.lightDirection = meshProgram.Uniform("uLightDirection");
    mesh.lightColor = meshProgram.Uniform("uLightColor");
    mesh.ambientSky = meshProgram.Uniform("uAmbientSky");
    mesh.ambientGround = meshProgram.Uniform("uAmbientGround");
    mesh.cameraPosition = meshProgram.Uniform("uCameraPosition");
    mesh.fog.Find(meshProgram);
    sky.inverseViewProjection = skyProgram.Uniform("uInverseViewProjection");
    sky.cameraPosition = skyProgram.Uniform("uCameraPosition");
    sky.top = skyProgram.Uniform("uTop");
    sky.horizon = skyProgram.Uniform("uHorizon");
    sky.bottom = skyProgram.Uniform("uBottom");
    sky.exponent = skyProgram.Uniform("uExponent");
    shadow.viewProjection = shadowProgram.Uniform("uViewProjection");
    shadow.cameraPosition = shadowProgram.Uniform("uCameraPosition");
    shadow.fog.Find(shadowProgram);
    particle.viewProjection = particleProgram.Uniform("uViewProjection");
    particle.cameraRight = particleProgram.Uniform("uCameraRight");
    particle.cameraUp = particleProgram.Uniform("uCameraUp");
    particle.tint = particleProgram.Uniform("uTint");
    particle.cameraPosition = particleProgram.Uniform("uCameraPosition");
    particle.alphaTest = particleProgram.Uniform("uAlphaTest");
    particle.additive = particleProgram.Uniform("uAdditive");
    particle.fog.Find(particleProgram);

    instanceBuffer.Create();
    particleBuffer.Create();
    glGenVertexArrays(1, &emptyVao);
    glGenVertexArrays(1, &particleVao);
    glBindVertexArray(particleVao);
    glBindBuffer(GL_ARRAY_BUFFER, particleBuffer.Current());
    constexpr auto stride = static_cast<GLsizei>(sizeof(detail::ParticleInstance));
    // A particle record is read as three vec4 attributes at byte offsets 0, 16 and 32. Divisor 1
    // advances them per particle instead of per vertex, so the four corners of a quad see the same
    // record. The enables and divisors stay in the vertex array; DrawParticles sets the pointers
    // again for each batch.
    for (GLuint a = 0; a < 3; ++a) {
      glEnableVertexAttribArray(a);
      glVertexAttribDivisor(a, 1);
      glVertexAttribPointer(a, 4, GL_FLOAT, GL_FALSE, stride, Offset(a * sizeof(glm::vec4)));
    }
    glBindVertexArray(0);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    // Has to follow instanceBuffer.Create(), since the cache is given the name of a GL buffer.
    meshes = std::make_unique<detail::GlMeshCache>(instanceBuffer.Current());
    // A negative count asks for an automatic choice: none on Mesa's software rasterisers, where
    // each extra sample costs CPU time, and 4 elsewhere. The result is stored back in options, so
    // later Ensure calls use the same count.
    if (options.msaaSamples < 0) {
      const std::string& name = window->GlRenderer();
      const bool software = name.find("llvmpipe") != std::string::npos || name.find("softpipe") != std::string::npos;
      options.msaaSamples = software ? 0 : 4;
    }
    return target.Ensure(window->RenderSize(), options.msaaSamples);
  }

  void DrawSky(const Material& material, const detail::FrameView& view) {
    skyProgram.Use();
    // The inverse takes clip-space positions back to world space, which lets the sky be shaded by
    // view direction without any sky geometry.
    const glm::mat4 inverse = glm::inverse(view.viewProjection);
    glUniformMatrix4fv(sky.inverseViewProjection, 1, GL_FALSE, &inverse[0][0]);
    glUniform3fv(sky.cameraPosition, 1, &view.cameraPosition[0]);
    const glm::vec4 top = material.GetColor(Material::SkyTopColor);
    const glm::vec4 horizon = material.GetColor(Material::SkyHorizonColor);
    const glm::vec4 bottom = material.GetColor(Material::SkyBottomColor);
    glUniform4fv(sky.top, 1, &top[0]);
    glUniform4fv(sky.horizon, 1, &horizon[0]);
    glUniform4fv(sky.bottom, 1, &bottom[0]);
    // A material without an exponent gets 1.
    glUniform1f(sky.exponent, material.HasFloat(Material::SkyExponent) ? material.GetFloat(Material::SkyExponent) : 1.0F);
    // The sky neither tests nor writes depth, so whatever is drawn later covers it. Render turns
    // both back on before the meshes.
    glDisable(GL_DEPTH_TEST);
    glDepthMask(GL_FALSE);
    glDisable(GL_BLEND);
    glDisable(GL_CULL_FACE);
    // The draw uses no vertex attributes, but a core profile context still refuses to draw without
    // a vertex array bound.
    glBindVertexArray(emptyVao);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    ++stats.DrawCalls;
  }

  void DrawMeshBatches(const std::vector<detail::MeshBatch>& batches) {
    // Batches come sorted by mesh and state, so most of them keep the state of the one before.
    int lit = -1;
    // Like lit above, these start at -1, which matches no wanted value. The first batch drawn in
    // each call therefore sets all four states, whatever an earlier pass left behind.
    int flat = -1;
    int culled = -1;
    int blend = -1;
    for (const detail::MeshBatch& batch : batches) {
      detail::GlMesh* gpu = meshes->Get(batch.mesh);
      // A batch without a GPU mesh, or whose sub-mesh index lies past the mesh's list, is skipped
      // and not counted in the statistics.
      if (gpu == nullptr || batch.subMesh >= static_cast<int>(gpu->subMeshes.size())) continue;
      const auto [firstIndex, indexCount] = gpu->subMeshes[static_cast<std::size_t>(batch.subMesh)];
      if (indexCount == 0) continue;
      const int wantLit = batch.shader == MaterialShader::Lit ? 1 : 0;
      const int wantFlat = batch.flat ? 1 : 0;
      if (wantLit != lit) glUniform1i(mesh.lit, lit = wantLit);
      if (wantFlat != flat) glUniform1i(mesh.flat, flat = wantFlat);
      if (const int wantCulled = batch.doubleSided ? 0 : 1; wantCulled != culled) {
        culled = wantCulled;
        if (culled == 1) {
          glEnable(GL_CULL_FACE);
        } else {
          glDisable(GL_CULL_FACE);
        }
      }
      if (const int wantBlend = static_cast<int>(batch.blend); wantBlend != blend) {
        blend = wantBlend;
        SetBlend(batch.blend);
      }
      glBindVertexArray(gpu->vao);
      // A vertex array remembers the buffer its attributes were pointed at, while the stream
      // buffer moves to another GL buffer on upload. The instance attributes are therefore pointed
      // again for each batch, at the byte where its first record begins.
      glBindBuffer(GL_ARRAY_BUFFER, instanceBuffer.Current());
      detail::PointMeshInstanceAttributes(batch.first * sizeof(detail::MeshInstance));
      // The index offset is in bytes: a sub-mesh starting at index 36 begins at byte 36 × 4 = 144.
      glDrawElementsInstanced(GL_TRIANGLES, static_cast<GLsizei>(indexCount), GL_UNSIGNED_INT,
                              Offset(firstIndex * sizeof(std::uint32_t)), static_cast<GLsizei>(batch.count));
      ++stats.DrawCalls;
      ++stats.MeshBatches;
      stats.MeshInstances += static_cast<int>(batch.count);
    }
  }

  // Values stay with the program object, so one call per frame serves both the opaque and the
  // transparent batches.
  void SetMeshUniforms(const detail::FrameView& view, const RenderScene& scene) {
    meshProgram.Use();
    glUniformMatrix4fv(mesh.viewProjection, 1, GL_FALSE, &view.viewProjection[0][0]);
    glUniform3fv(mesh.cameraPosition, 1, &view.cameraPosition[0]);
    const RenderSettings& settings = scene.Settings();
    // The ambient colours are vec4, but only their first three floats are read, so alpha is
    // dropped.
    glUniform3fv(mesh.ambientSky, 1, &settings.AmbientSkyColor()[0]);
    glUniform3fv(mesh.ambientGround, 1, &settings.AmbientGroundColor()[0]);
    // With no light the colour stays black and the direction stays a valid unit vector. Otherwise
    // only the scene's main light counts, and its colour times intensity may exceed 1.
    glm::vec3 direction(0.0F, -1.0F, 0.0F);
    glm::vec3 color(0.0F);
    if (const Light* light = scene.MainLight()) {
      direction = glm::normalize(light->Direction());
      color = light->Color * light->Intensity;
    }
    glUniform3fv(mesh.lightDirection, 1, &direction[0]);
    glUniform3fv(mesh.lightColor, 1, &color[0]);
    mesh.fog.Set(settings);
  }

  // Draws all blob shadows as instances of one quad in a single call. It runs after the opaque
  // meshes, because it blends over them and tests against their depth, and it leaves depth writes
  // off.
  void DrawShadows(const detail::FrameView& view, const RenderScene& scene) {
    if (frame.shadowCount == 0) return;
    detail::GlMesh* gpu = meshes->Get(shadowQuad);
    if (gpu == nullptr) return;
    shadowProgram.Use();
    glUniformMatrix4fv(shadow.viewProjection, 1, GL_FALSE, &view.viewProjection[0][0]);
    glUniform3fv(shadow.cameraPosition, 1, &view.cameraPosition[0]);
    shadow.fog.Set(scene.Settings());
    glDisable(GL_CULL_FACE);
    SetBlend(MaterialBlend::Transparent);
    glDepthMask(GL_FALSE);
    // Pulled towards the camera in depth so the disc wins against the ground it lies on.
    glEnable(GL_POLYGON_OFFSET_FILL);
    // The first value scales with the polygon's slope and the second adds a small constant; both
    // are negative, which lowers the depth so that it passes the less-or-equal test.
    glPolygonOffset(-1.0F, -4.0F);
    glBindVertexArray(gpu->vao);
    glBindBuffer(GL_ARRAY_BUFFER, instanceBuffer.Current());
    detail::PointMeshInstanceAttributes(frame.shadowFirst * sizeof(detail::MeshInstance));
    glDrawElementsInstanced(GL_TRIANGLES, static_cast<GLsizei>(gpu->subMeshes[0].second), GL_UNSIGNED_INT, Offset(0),
                            static_cast<GLsizei>(frame.shadowCount));
    glDisable(GL_POLYGON_OFFSET_FILL);
    ++stats.DrawCalls;
    stats.Shadows = static_cast<int>(frame.shadowCount);
  }

  void DrawParticles(const detail::FrameView& view, const RenderScene& scene) {
    if (frame.particleBatches.empty()) return;
    // The upload leaves the new GL buffer bound as the array buffer, and the glVertexAttribPointer
    // calls below take their source from that binding. Binding the vertex array in between does
    // not change it.
    Stream(particleBuffer, frame.particles);
    particleProgram.Use();
    glUniformMatrix4fv(particle.viewProjection, 1, GL_FALSE, &view.viewProjection[0][0]);
    // The rows of the view's rotation are the camera axes in world space. glm indexes by column
    // first, so row 0 is [0][0], [1][0], [2][0]. These two axes turn each quad to face the camera.
    const glm::vec3 right(view.view[0][0], view.view[1][0], view.view[2][0]);
    const glm::vec3 up(view.view[0][1], view.view[1][1], view.view[2][1]);
    glUniform3fv(particle.cameraRight, 1, &right[0]);
    glUniform3fv(particle.cameraUp, 1, &up[0]);
    glUniform3fv(particle.cameraPosition, 1, &view.cameraPosition[0]);
    particle.fog.Set(scene.Settings());
    glDisable(GL_CULL_FACE);
    glBindVertexArray(particleVao);
    constexpr auto stride = static_cast<GLsizei>(sizeof(detail::ParticleInstance));
    for (const detail::ParticleBatch& batch : frame.particleBatches) {
      const bool opaque = batch.blend == MaterialBlend::Opaque;
      SetBlend(batch.blend);
      // Opaque particles write depth and use the alpha test to cut out their shape. Blended ones
      // only test depth, so they do not hide each other.
      glDepthMask(opaque ? GL_TRUE : GL_FALSE);
      glUniform1i(particle.alphaTest, opaque ? 1 : 0);
      glUniform1i(particle.additive, batch.blend == MaterialBlend::Additive ? 1 : 0);
      glUniform4fv(particle.tint, 1, &batch.tint[0]);
      for (GLuint a = 0; a < 3; ++a) {
        // The batch's start is added to each attribute offset, so instance 0 of the draw reads
        // record batch.first.
        glVertexAttribPointer(a, 4, GL_FLOAT, GL_FALSE, stride,
                              Offset(batch.first * sizeof(detail::ParticleInstance) + a * sizeof(glm::vec4)));
      }
      glDrawArraysInstanced(GL_TRIANGLE_STRIP, 0, 4, static_cast<GLsizei>(batch.count));
      ++stats.DrawCalls;
      stats.Particles += static_cast<int>(batch.count);
    }
  }

  void Present() {
    const glm::ivec2 drawable = window->DrawableSize();
    const glm::ivec4 rect = window->PresentRect();
    const glm::ivec2 size = target.Size();
    // Clears the whole window to black first, so the parts outside the present rectangle become
    // plain bars.
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    glViewport(0, 0, drawable.x, drawable.y);
    // Both the clear and the blit obey the scissor box, so one left enabled would cut the picture.
    glDisable(GL_SCISSOR_TEST);
    glClearColor(0.0F, 0.0F, 0.0F, 1.0F);
    glClear(GL_COLOR_BUFFER_BIT);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, target.ResolvedFramebuffer());
    // The blit takes corners, not sizes: a rectangle of x 0, y 60, width 1280 and height 720 ends
    // at (1280, 780). At equal size nearest filtering copies pixels exactly; otherwise linear
    // filtering smooths the scaling.
    const bool sameSize = rect.z == size.x && rect.w == size.y;
    glBlitFramebuffer(0, 0, size.x, size.y, rect.x, rect.y, rect.x + rect.z, rect.y + rect.w, GL_COLOR_BUFFER_BIT,
                      sameSize ? GL_NEAREST : GL_LINEAR);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    window->Present();
  }

  void Render() {
    // A skipped frame returns before the statistics are touched, so they still describe the last
    // one drawn.
    if (!ready || window->IsMinimized()) return;
    RenderStats next;
    // Starting from a fresh record zeroes the counters the passes add to, while the frame number
    // carries on, for example from 41 to 42.
    next.Frame = stats.Frame + 1;
    stats = next;
    // The frame is already counted here, so a failure leaves its number raised and its other
    // figures at zero.
    if (!target.Ensure(window->RenderSize(), options.msaaSamples)) return;
    const glm::ivec2 size = target.Size();
    const RenderScene& scene = RenderScene::Of(*world);
    const Camera* camera = Camera::Main();
    const std::shared_ptr<Material>& skyMaterial = scene.Settings().Skybox();
    const bool drawSky = camera != nullptr && skyMaterial && skyMaterial->Shader() == MaterialShader::Skybox;

    detail::FrameView view;
    const Clock::time_point buildStart = Clock::now();
    // Without a camera the scene is left out, but the target is still cleared to black and the UI,
    // overlay and present steps run as usual.
    if (camera != nullptr) {
      view.view = camera->ViewMatrix();
      // The aspect ratio comes from the render target, not from the window. The view is applied
      // first, then the projection.
      view.viewProjection = camera->ProjectionMatrix(static_cast<float>(size.x) / static_cast<float>(size.y)) * view.view;
      view.cameraPosition = camera->GetTransform().Position();
      frame.Build(scene, view);
      stats.CulledRenderers = frame.culled;
    }
    stats.BuildMilliseconds = MillisecondsSince(buildStart);

    const Clock::time_point submitStart = Clock::now();
    target.BindForDrawing();
    glDisable(GL_SCISSOR_TEST);
    // glClear obeys the depth mask, so depth writes must be on or the old depth values would
    // survive.
    glDepthMask(GL_TRUE);
    const glm::vec4 clear = camera != nullptr ? camera->BackgroundColor : glm::vec4(0.0F, 0.0F, 0.0F, 1.0F);
    glClearColor(clear.r, clear.g, clear.b, 1.0F);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);

    if (camera != nullptr) {
      if (drawSky) DrawSky(*skyMaterial, view);
      // One upload serves the opaque, shadow and transparent passes, so it has to come before all
      // three.
      Stream(instanceBuffer, frame.instances);
      // The engine's view mirrors z (a left-handed world), which turns outward faces clockwise on screen.
      glFrontFace(GL_CW);
      glCullFace(GL_BACK);
      glEnable(GL_DEPTH_TEST);
      glDepthFunc(GL_LEQUAL);
      glDepthMask(GL_TRUE);
      SetMeshUniforms(view, scene);
      DrawMeshBatches(frame.opaque);
      DrawShadows(view, scene);
      if (!frame.transparent.empty()) {
        // The shadow pass may have switched programs. The mesh uniforms set earlier are still in
        // place, so selecting the program is enough. Depth writes go off so that transparent
        // surfaces do not hide what is drawn behind them later.
        meshProgram.Use();
        glDepthMask(GL_FALSE);
        DrawMeshBatches(frame.transparent);
      }
      DrawParticles(view, scene);
      glDepthMask(GL_TRUE);
      glDisable(GL_DEPTH_TEST);
      glDisable(GL_BLEND);
    }

    if (uiProvider) {
      if (const UiDrawData* data = uiProvider()) {
        const int draws = ui.Draw(*data, size);
        stats.DrawCalls += draws;
        stats.UiCommands = draws;
      }
    }
    // Runs before the resolve, so what it draws into the target also appears in screenshots. Its
    // time counts as submit time, but its draw calls are not added to the statistics here.
    if (overlayDrawer) overlayDrawer();
    stats.SubmitMilliseconds = MillisecondsSince(submitStart);

    const Clock::time_point presentStart = Clock::now();
    // Present reads the resolved framebuffer, so the resolve has to come first.
    target.Resolve();
    Present();
    presented = true;
    meshes->Collect();
    ui.Collect();
    // glGetError runs in each frame and clears the flag it returns, but only the first error is
    // logged. An invalid operation, for instance, appears as 0x502.
    if (const GLenum error = glGetError(); error != GL_NO_ERROR && !reportedGlError) {
      reportedGlError = true;
      Log::Error(fmt::format("Renderer: GL error 0x{0:x} in frame {1}", error, stats.Frame));
    }
    stats.PresentMilliseconds = MillisecondsSince(presentStart);
  }
};

// Construction does not throw on a GL set-up failure reported by Initialize; it logs it, and
// callers can find out through IsReady.
Renderer::Renderer(World& world, Window& window, RendererOptions options) : _impl(std::make_unique<Impl>()) {
  _impl->world = &world;
  _impl->window = &window;
  _impl->options = options;
  // Adds the scene now if the world has none, so it exists before the first frame is drawn.
  RenderScene::Of(world);
  _impl->ready = _impl->Initialize();
  if (!_impl->ready) Log::Error("Renderer: GL set-up failed; frames will not be drawn");
}

Renderer::~Renderer() = default;

bool Renderer::IsReady() const { return _impl->ready; }

// An empty function turns the UI off. The provider is asked once per drawn frame and may return
// null to draw no UI in that frame.
void Renderer::SetUiDrawDataProvider(std::function<const UiDrawData*()> provider) {
  _impl->uiProvider = std::move(provider);
}

void Renderer::SetOverlayDrawer(std::function<void()> drawer) { _impl->overlayDrawer = std::move(drawer); }

void Renderer::OnRender() { _impl->Render(); }

// Takes the same path as OnRender, so calling both draws, presents and counts two frames.
void Renderer::RenderFrame() { _impl->Render(); }

const RenderStats& Renderer::LastFrameStats() const { return _impl->stats; }

RenderResources Renderer::LiveResources() const {
  RenderResources r;
  // The mesh cache is missing when set-up stopped early; the counts are then all zero.
  if (!_impl->meshes) return r;
  const auto meshes = static_cast<int>(_impl->meshes->Size());
  const auto uiTextures = static_cast<int>(_impl->ui.TextureCount());
  r.Meshes = meshes;
  r.Textures = uiTextures + 1;        // and the UI's plain white
  // Each mesh has a vertex and an index buffer, and each of the four streams owns kBuffers GL
  // buffers. With 10 meshes and, say, 3 buffers per stream that makes 20 + 12 = 32. These totals
  // are computed, not queried from GL, so a new fixed buffer or vertex array must be added by
  // hand.
  r.Buffers = 2 * meshes + 4 * detail::GlStreamBuffer::kBuffers;  // instances, particles, the UI's vertices and indices
  r.VertexArrays = meshes + 2 + 1;    // the particle and empty ones, the UI's
  r.TextureBytes = _impl->ui.TextureBytes();
  return r;
}

glm::ivec2 Renderer::RenderSize() const { return _impl->target.Size(); }

std::vector<std::uint8_t> Renderer::ReadPixels(int x, int y, int width, int height) const {
  if (!_impl->ready) return {};
  return _impl->target.Read(x, y, width, height);
}

glm::u8vec4 Renderer::ReadPixel(int x, int y) const {
  const std::vector<std::uint8_t> p = ReadPixels(x, y, 1, 1);
  // An empty read, as when the renderer is not ready, becomes all zeros, alpha included. A caller
  // cannot tell that from a pixel that really is zero.
  if (p.size() < 4) return glm::u8vec4(0);
  return {p[0], p[1], p[2], p[3]};
}

// Blocks until the GPU has finished all commands issued so far, which lets timings include its
// work.
void Renderer::WaitForGpu() const {
  if (_impl->ready) glFinish();
}

Result<void> Renderer::CaptureScreenshot(const std::filesystem::path& path) const {
  // Until one frame has gone through Present, the target holds no finished picture to write.
  if (!_impl->ready || !_impl->presented) {
    Log::Error("Renderer: no frame has been presented yet, so there is no screenshot to write");
    return Error{"no frame has been presented yet"};
  }
  // Reads the render target and not the window, so the image has the render size and no black
  // bars.
  const glm::ivec2 size = _impl->target.Size();
  return detail::WritePng(path, size.x, size.y, _impl->target.Read(0, 0, size.x, size.y));
}

}  // namespace engine
