#pragma once
// The game window: an SDL2 window with an OpenGL 3.3 core context (through
// libepoxy). With SDL_VIDEODRIVER=offscreen it renders real pixels with Mesa
// (llvmpipe) and no display server. Create() fails with a message that names
// both ways to run without a display (--headless, or the offscreen driver).
//
// Sizes: Size() is in screen coordinates, DrawableSize() in pixels, and
// RenderSize() is the resolution frames are drawn at (what the application
// reports as the screen size). The render resolution follows the drawable
// unless SetRenderSize() chose another one (the quality tuner); the frame is
// then scaled into the window, keeping its aspect. Main thread only; one
// window per process.

#include <memory>
#include <string>

#include <glm/glm.hpp>

#include "engine/core/Result.h"
#include "engine/render/WindowOptions.h"

namespace engine {

namespace detail {
struct WindowImpl;
}  // namespace detail

class Window {
 public:
  /// Opens the window and its GL context, or returns why it could not (also logged).
  static Result<std::unique_ptr<Window>> Create(const WindowOptions& options = {});
  /// Destroys the context and the window.
  ~Window();
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;

  /// Client size in screen coordinates.
  glm::ivec2 Size() const;
  /// Client size in pixels.
  glm::ivec2 DrawableSize() const;
  /// Resolution frames are drawn at, in pixels.
  glm::ivec2 RenderSize() const;
  /// Draws frames at size pixels from now on (scaled into the window); a zero size follows the drawable again.
  void SetRenderSize(glm::ivec2 size);
  /// Recomputes the render resolution after the drawable changed size; true when it changed.
  bool RefreshRenderSize();
  /// Part of the drawable the frame is shown in (x, y from the bottom-left, width, height), in pixels.
  glm::ivec4 PresentRect() const;
  /// A window point (screen coordinates, origin top-left) as a pixel of the render resolution (origin bottom-left).
  glm::vec2 WindowToScreen(glm::vec2 windowPoint) const;

  /// True while full screen.
  bool IsFullscreen() const;
  /// Switches between full screen (desktop resolution) and windowed.
  void SetFullscreen(bool fullscreen);
  /// True while minimised or hidden.
  bool IsMinimized() const;
  /// Waits for count vertical blanks per frame (0: no wait); applied only when it changes.
  void SetVSyncCount(int count);
  /// Changes the title bar text.
  void SetTitle(const std::string& title);
  /// Density of the window's display in dots per inch (the fallback when the display tells none).
  float DisplayDpi() const;
  /// The settings the window was created with.
  const WindowOptions& Options() const;

  /// SDL's name of the video driver ("x11", "wayland", "offscreen", …).
  const std::string& VideoDriver() const;
  /// The GL renderer string ("llvmpipe (…)" under Mesa).
  const std::string& GlRenderer() const;
  /// The GL version string.
  const std::string& GlVersion() const;

  /// Shows the frame drawn into the default framebuffer (swaps buffers).
  void Present();

  /// The SDL state, for the render area's own use.
  detail::WindowImpl& Impl() { return *_impl; }

 private:
  // Only Create() can make one; the key keeps std::make_unique usable.
  struct CreateKey {
    explicit CreateKey() = default;
  };

 public:
  /// Use Create().
  explicit Window(CreateKey key);

 private:
  std::unique_ptr<detail::WindowImpl> _impl;
};

}  // namespace engine
