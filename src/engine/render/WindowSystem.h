#pragma once
// Runs the window inside the World: pumps the OS events at the start of every
// frame, applies the application's display settings and reports input as
// SDL-free events for the app to forward to the input system.
//
// Window events go straight to the World: a resize sets the application's
// screen size (the render resolution), focus changes call World::SetFocused,
// minimising and restoring call World::SetPaused, closing asks the
// application to quit. Application::SetResolution requests change the render
// resolution (the window keeps its size); vertical sync follows
// Application::VSyncCount. Input events carry screen pixels of the render
// resolution with the origin at the bottom-left. Main thread only.

#include <memory>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/Event.h"
#include "engine/core/System.h"
#include "engine/render/Window.h"

namespace engine {

class World;

class WindowSystem : public System {
 public:
  /// Runs window inside world; reports the window's screen size and density to the application.
  WindowSystem(World& world, std::unique_ptr<Window> window);
  ~WindowSystem() override;
  WindowSystem(const WindowSystem&) = delete;
  WindowSystem& operator=(const WindowSystem&) = delete;

  /// The window.
  Window& GetWindow() { return *_window; }

  /// Mouse button (0 left, 1 right, 2 middle, 3 and 4 extra) pressed (true) or released at a screen pixel.
  Event<int, bool, glm::vec2> PointerButton;
  /// Mouse moved to a screen pixel.
  Event<glm::vec2> PointerMove;
  /// Finger (a small id, stable from Began to Ended) changed phase at a screen pixel.
  Event<int, WindowTouchPhase, glm::vec2> Touch;
  /// Key pressed (true) or released, in the common engine's key codes (the input area's KeyCode values:
  /// letters as lowercase ASCII, F1 282, arrows 273…276); key repeats are not reported.
  Event<int, bool> Key;
  /// Text typed (UTF-8).
  Event<const std::string&> TextInput;
  /// The window gained (true) or lost focus; on loss the app should release every held input.
  Event<bool> FocusChanged;

  /// Pumps the OS events and applies vertical sync.
  void OnBeginFrame() override;
  /// Before every other system, so input injected here is seen by the input system in the same frame.
  int Order() const override { return -2000; }

 private:
  void OnResolutionRequested(int width, int height, bool fullscreen);
  void ReportScreenSize();
  int FingerIndex(long long sdlFinger, bool allocate);

  World* _world;
  std::unique_ptr<Window> _window;
  std::vector<long long> _fingers;  // index = reported finger id; -1 marks a free id
};

}  // namespace engine
