/*
 * Opens an SDL window with an OpenGL context and does the arithmetic between window points,
 * drawable pixels and render pixels. Create() fills the shared WindowImpl step by step, and the
 * destructor releases whatever was reached. SetRenderSize() stores a scale relative to the
 * drawable, and RefreshRenderSize() applies that scale again after a resize. PresentRect() derives
 * the centred area the frame is shown in, and WindowToScreen() runs pointer positions back through
 * that same area, so the two must stay in agreement.
 */
#include "engine/render/Window.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <cmath>

#include "engine/core/Log.h"
#include "engine/render/detail/WindowImpl.h"

namespace engine {
namespace {

constexpr const char* kNoDisplayHint =
    "Run with --headless to play without a window, or set SDL_VIDEODRIVER=offscreen to render without a display.";

// Builds the message before anything else calls SDL, since a later SDL call could replace the
// error text. The result converts to the failed Result that Create() returns.
Error Fail(std::string what) {
  std::string message = fmt::format("Window: {0} (SDL: {1}). {2}", what, SDL_GetError(), kNoDisplayHint);
  Log::Error(message);
  return Error{std::move(message)};
}

// glGetString returns null on an error, and a std::string must not be built from null, so that
// case becomes an empty string.
std::string GlString(GLenum name) {
  const auto* s = reinterpret_cast<const char*>(glGetString(name));
  return s != nullptr ? std::string(s) : std::string();
}

}  // namespace

Window::Window(CreateKey /*key*/) : _impl(std::make_unique<detail::WindowImpl>()) {}

// Tears down in reverse order of creation: context, window, then the video subsystem. Each step is
// guarded because Create() may have failed before reaching it.
Window::~Window() {
  if (_impl->context != nullptr) SDL_GL_DeleteContext(_impl->context);
  if (_impl->window != nullptr) SDL_DestroyWindow(_impl->window);
  if (_impl->sdlVideoStarted) SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

// Every early return below destroys the half-built window, whose destructor releases only the
// parts recorded in impl. A new resource must therefore be stored in impl as soon as it exists.
Result<std::unique_ptr<Window>> Window::Create(const WindowOptions& options) {
  auto window = std::make_unique<Window>(CreateKey{});
  detail::WindowImpl& impl = *window->_impl;
  impl.options = options;
  // Options() reports these raised values, so a requested width of 0 reads back as 1.
  impl.options.width = std::max(options.width, 1);
  impl.options.height = std::max(options.height, 1);

  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return Fail("no video device could be opened");
  impl.sdlVideoStarted = true;

  // SDL reads these attributes when the window and context are created, so they have to be set
  // before both.
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
  // Frames are drawn into the renderer's own target; the window's buffer only shows them.
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);
  SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 0);

  Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI;
  if (impl.options.resizable) flags |= SDL_WINDOW_RESIZABLE;
  if (impl.options.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
  impl.window = SDL_CreateWindow(impl.options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                 impl.options.width, impl.options.height, flags);
  if (impl.window == nullptr) return Fail("the window could not be created");
  impl.context = SDL_GL_CreateContext(impl.window);
  if (impl.context == nullptr) return Fail("no OpenGL 3.3 core context could be created");
  if (SDL_GL_MakeCurrent(impl.window, impl.context) != 0) return Fail("the OpenGL context could not be made current");
  // epoxy reports the version as major times ten plus minor, so 3.3 is 33 and a driver with 3.1
  // gives 31, printed as 3.1. The query needs a current context, hence its place after
  // SDL_GL_MakeCurrent.
  if (epoxy_gl_version() < 33) {
    return Fail(fmt::format("OpenGL 3.3 is needed, the driver offers {0}.{1}", epoxy_gl_version() / 10,
                            epoxy_gl_version() % 10));
  }

  impl.videoDriver = SDL_GetCurrentVideoDriver() != nullptr ? SDL_GetCurrentVideoDriver() : "";
  impl.glRenderer = GlString(GL_RENDERER);
  impl.glVersion = GlString(GL_VERSION);
  float dpi = 0.0F;
  // A negative index means SDL could not tell the display; the first one is asked instead.
  const int display = std::max(SDL_GetWindowDisplayIndex(impl.window), 0);
  impl.dpi = (SDL_GetDisplayDPI(display, &dpi, nullptr, nullptr) == 0 && dpi > 0.0F) ? dpi : options.fallbackDpi;
  window->RefreshRenderSize();
  Log::Info(fmt::format("Window: {0}x{1} on video driver '{2}', GL {3} ({4})", impl.renderSize.x, impl.renderSize.y,
                        impl.videoDriver, impl.glVersion, impl.glRenderer));
  return window;
}

glm::ivec2 Window::Size() const {
  int w = 0;
  int h = 0;
  SDL_GetWindowSize(_impl->window, &w, &h);
  return {w, h};
}

// At least 1 on each axis, because SetRenderSize() divides by this size.
glm::ivec2 Window::DrawableSize() const {
  int w = 0;
  int h = 0;
  SDL_GL_GetDrawableSize(_impl->window, &w, &h);
  return {std::max(w, 1), std::max(h, 1)};
}

glm::ivec2 Window::RenderSize() const { return _impl->renderSize; }

// Keeps the request as a scale per axis so that it survives a resize. With a 900x1950 drawable,
// asking for 450x975 stores 0.5 on both axes; if the drawable becomes 1000x2000,
// RefreshRenderSize() yields 500x1000. A zero or negative value on either axis resets both scales
// to 1.
void Window::SetRenderSize(glm::ivec2 size) {
  const glm::vec2 drawable(DrawableSize());
  if (size.x <= 0 || size.y <= 0) {
    _impl->renderScale = glm::vec2(1.0F);
    _impl->renderSize = glm::ivec2(drawable);
    return;
  }
  _impl->renderScale = glm::vec2(size) / drawable;
  _impl->renderSize = size;
}

bool Window::RefreshRenderSize() {
  const glm::vec2 scaled = glm::vec2(DrawableSize()) * _impl->renderScale;
  // Rounding a small scaled size could give 0, which PresentRect() would then divide by, so each
  // axis stays at 1 or more.
  const glm::ivec2 size(std::max(1, static_cast<int>(std::lround(scaled.x))),
                        std::max(1, static_cast<int>(std::lround(scaled.y))));
  if (size == _impl->renderSize) return false;
  _impl->renderSize = size;
  return true;
}

// The smaller of the two ratios makes the whole frame fit, and the space left over is split
// evenly. A 500x800 frame in a 1000x800 drawable has ratios 2 and 1, so it is shown at 500x800
// from (250, 0), with 250 pixels free on either side.
glm::ivec4 Window::PresentRect() const {
  const glm::vec2 drawable(DrawableSize());
  const glm::vec2 render(RenderSize());
  const float scale = std::min(drawable.x / render.x, drawable.y / render.y);
  const glm::vec2 shown = render * scale;
  const glm::vec2 origin = (drawable - shown) * 0.5F;
  return {static_cast<int>(std::lround(origin.x)), static_cast<int>(std::lround(origin.y)),
          static_cast<int>(std::lround(shown.x)), static_cast<int>(std::lround(shown.y))};
}

// Continuing the PresentRect() example with a 1000x800 window, the point (500, 200) becomes
// drawable pixel (500, 600) after the y flip and lands at (250, 600) in the frame. Points beside
// the frame are not clamped: x = 0 gives -250, so callers can receive values outside the render
// size.
glm::vec2 Window::WindowToScreen(glm::vec2 windowPoint) const {
  const glm::vec2 size(Size());
  const glm::vec2 drawable(DrawableSize());
  // Window coordinates to drawable pixels with the origin at the bottom-left, then into the shown rectangle.
  const glm::vec2 pixel(windowPoint.x / std::max(size.x, 1.0F) * drawable.x,
                        (1.0F - windowPoint.y / std::max(size.y, 1.0F)) * drawable.y);
  const glm::vec4 rect(PresentRect());
  const glm::vec2 render(RenderSize());
  return (pixel - glm::vec2(rect.x, rect.y)) / glm::vec2(std::max(rect.z, 1.0F), std::max(rect.w, 1.0F)) * render;
}

bool Window::IsFullscreen() const {
  return (SDL_GetWindowFlags(_impl->window) & (SDL_WINDOW_FULLSCREEN | SDL_WINDOW_FULLSCREEN_DESKTOP)) != 0;
}

void Window::SetFullscreen(bool fullscreen) {
  // Skips the SDL call when the window is already in the wanted mode; full screen of either SDL
  // kind counts.
  if (fullscreen == IsFullscreen()) return;
  if (SDL_SetWindowFullscreen(_impl->window, fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0) {
    Log::Warning(fmt::format("Window: switching full screen failed (SDL: {0})", SDL_GetError()));
  }
}

bool Window::IsMinimized() const {
  return (SDL_GetWindowFlags(_impl->window) & (SDL_WINDOW_MINIMIZED | SDL_WINDOW_HIDDEN)) != 0;
}

void Window::SetVSyncCount(int count) {
  count = std::clamp(count, 0, 4);
  if (count == _impl->vSyncApplied) return;
  // Remembers the requested count rather than the one the driver granted. WindowSystem calls this
  // every frame, so a refused count is neither retried nor logged again until the request changes.
  _impl->vSyncApplied = count;
  if (SDL_GL_SetSwapInterval(count) == 0) return;
  // Drivers may refuse intervals above 1 (and the offscreen driver refuses all): fall back quietly.
  if (count > 1 && SDL_GL_SetSwapInterval(1) == 0) return;
  if (count > 0) Log::Info(fmt::format("Window: vertical sync is not available here (SDL: {0})", SDL_GetError()));
}

void Window::SetTitle(const std::string& title) { SDL_SetWindowTitle(_impl->window, title.c_str()); }

float Window::DisplayDpi() const { return _impl->dpi; }

const WindowOptions& Window::Options() const { return _impl->options; }

const std::string& Window::VideoDriver() const { return _impl->videoDriver; }

const std::string& Window::GlRenderer() const { return _impl->glRenderer; }

const std::string& Window::GlVersion() const { return _impl->glVersion; }

void Window::Present() { SDL_GL_SwapWindow(_impl->window); }

}  // namespace engine
