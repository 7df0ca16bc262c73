/*
 * Connects the window to the application and the world. Once per frame OnBeginFrame() drains the
 * SDL queue, turning events into pause, focus and quit calls and into pointer, touch, key and text
 * events with positions in render pixels. In the other direction, OnResolutionRequested() applies
 * the application's wishes to the window. Both paths end in ReportScreenSize() when the render
 * size may have changed, which keeps the application's screen size in step with the window.
 */
#include "engine/render/WindowSystem.h"

#include <SDL.h>

#include <algorithm>
#include <array>

#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/render/detail/WindowImpl.h"

namespace engine {
namespace {

// Marks an entry of _fingers whose index may be handed out again.
constexpr long long kFreeFinger = -1;

// SDL keys outside the printable ASCII range, in the common engine's numbering.
int KeyCodeOf(SDL_Keycode key) {
  // Codes 8 to 127 pass through unchanged, except that capitals become lower case: 'A' (65) gives
  // 97. SDL's codes for arrows, function keys and modifiers lie far above this range, so they
  // reach the table. A result of 0 means the key is unknown, and OnBeginFrame() drops it.
  if (key >= 8 && key <= 127) {
    if (key >= 'A' && key <= 'Z') return key - 'A' + 'a';
    return static_cast<int>(key);
  }
  struct Pair {
    SDL_Keycode sdl;
    int code;
  };
  // The array size is fixed at 25, so adding a pair means raising that number too.
  static constexpr std::array<Pair, 25> kTable{{
      {SDLK_UP, 273},       {SDLK_DOWN, 274},      {SDLK_RIGHT, 275},  {SDLK_LEFT, 276},   {SDLK_INSERT, 277},
      {SDLK_HOME, 278},     {SDLK_END, 279},       {SDLK_PAGEUP, 280}, {SDLK_PAGEDOWN, 281}, {SDLK_F1, 282},
      {SDLK_F2, 283},       {SDLK_F3, 284},        {SDLK_F4, 285},     {SDLK_F5, 286},     {SDLK_F6, 287},
      {SDLK_F7, 288},       {SDLK_F8, 289},        {SDLK_F9, 290},     {SDLK_F10, 291},    {SDLK_F11, 292},
      {SDLK_F12, 293},      {SDLK_RSHIFT, 303},    {SDLK_LSHIFT, 304}, {SDLK_RCTRL, 305},  {SDLK_LCTRL, 306},
  }};
  for (const Pair& p : kTable) {
    if (p.sdl == key) return p.code;
  }
  if (key == SDLK_RALT) return 307;
  if (key == SDLK_LALT) return 308;
  return 0;
}

// SDL counts the middle button before the right one, while here right is 1 and middle is 2. Other
// buttons give -1, which the caller ignores.
int ButtonOf(Uint8 sdlButton) {
  switch (sdlButton) {
    case SDL_BUTTON_LEFT: return 0;
    case SDL_BUTTON_RIGHT: return 1;
    case SDL_BUTTON_MIDDLE: return 2;
    case SDL_BUTTON_X1: return 3;
    case SDL_BUTTON_X2: return 4;
    default: return -1;
  }
}

}  // namespace

// Pushes density and size to the application at once, so they are known before the first event
// arrives. The parameter has been moved from by the time the body runs; use _window there.
WindowSystem::WindowSystem(World& world, std::unique_ptr<Window> window) : _world(&world), _window(std::move(window)) {
  Application& app = _world->GetApplication();
  app.ResolutionRequested.Subscribe(this, &WindowSystem::OnResolutionRequested);
  app.SetScreenDpi(_window->DisplayDpi());
  _window->SetVSyncCount(app.VSyncCount());
  ReportScreenSize();
}

// The subscription holds a pointer to this object, so it must end here, which requires the world
// to be still alive.
WindowSystem::~WindowSystem() {
  _world->GetApplication().ResolutionRequested.Unsubscribe(this, &WindowSystem::OnResolutionRequested);
}

void WindowSystem::ReportScreenSize() {
  const glm::ivec2 size = _window->RenderSize();
  _world->GetApplication().SetScreenSize(size.x, size.y);
}

// The mode switch comes first because SetRenderSize() computes its scale from the drawable size of
// that moment.
void WindowSystem::OnResolutionRequested(int width, int height, bool fullscreen) {
  if (_window->Options().applyFullscreenRequests) _window->SetFullscreen(fullscreen);
  _window->SetRenderSize({width, height});
  Log::Info(fmt::format("Window: render resolution {0}x{1}", _window->RenderSize().x, _window->RenderSize().y));
  ReportScreenSize();
}

// Maps SDL's arbitrary finger ids to small indices that stay put while a finger is down. Fingers
// 70 and 71 get 0 and 1; once 70 lifts, a new finger 72 takes 0 while 71 keeps 1.
int WindowSystem::FingerIndex(long long sdlFinger, bool allocate) {
  for (std::size_t i = 0; i < _fingers.size(); ++i) {
    if (_fingers[i] == sdlFinger) return static_cast<int>(i);
  }
  // Without allocate, a move or lift of a finger whose press was not recorded gives -1, and the
  // caller skips the event.
  if (!allocate) return -1;
  // The lowest free id, like phone platforms number fingers.
  auto freeSlot = std::find(_fingers.begin(), _fingers.end(), kFreeFinger);
  // insert may move the storage, so the iterator it returns replaces the old one.
  if (freeSlot == _fingers.end()) freeSlot = _fingers.insert(_fingers.end(), kFreeFinger);
  *freeSlot = sdlFinger;
  return static_cast<int>(freeSlot - _fingers.begin());
}

void WindowSystem::OnBeginFrame() {
  Application& app = _world->GetApplication();
  // Asked every frame to pick up changes; the window ignores an unchanged count.
  _window->SetVSyncCount(app.VSyncCount());

  SDL_Event e;
  while (SDL_PollEvent(&e) != 0) {
    switch (e.type) {
      case SDL_QUIT: app.Quit(); break;
      case SDL_APP_WILLENTERBACKGROUND: _world->SetPaused(true); break;
      case SDL_APP_DIDENTERFOREGROUND: _world->SetPaused(false); break;
      case SDL_WINDOWEVENT:
        switch (e.window.event) {
          case SDL_WINDOWEVENT_SIZE_CHANGED:
            if (_window->RefreshRenderSize()) ReportScreenSize();
            break;
          case SDL_WINDOWEVENT_FOCUS_GAINED:
            // The world learns of the change before subscribers of FocusChanged are called, here
            // and on focus loss.
            _world->SetFocused(true);
            FocusChanged.Raise(true);
            break;
          case SDL_WINDOWEVENT_FOCUS_LOST:
            _world->SetFocused(false);
            FocusChanged.Raise(false);
            break;
          case SDL_WINDOWEVENT_MINIMIZED: _world->SetPaused(true); break;
          case SDL_WINDOWEVENT_RESTORED: _world->SetPaused(false); break;
          case SDL_WINDOWEVENT_CLOSE: app.Quit(); break;
          default: break;
        }
        break;
      case SDL_MOUSEBUTTONDOWN:
      case SDL_MOUSEBUTTONUP: {
        // Touches arrive as finger events; SDL's mouse copies of them would count twice.
        if (e.button.which == SDL_TOUCH_MOUSEID) break;
        const int button = ButtonOf(e.button.button);
        if (button < 0) break;
        const glm::vec2 at = _window->WindowToScreen({static_cast<float>(e.button.x), static_cast<float>(e.button.y)});
        PointerButton.Raise(button, e.type == SDL_MOUSEBUTTONDOWN, at);
        break;
      }
      case SDL_MOUSEMOTION:
        if (e.motion.which == SDL_TOUCH_MOUSEID) break;
        PointerMove.Raise(_window->WindowToScreen({static_cast<float>(e.motion.x), static_cast<float>(e.motion.y)}));
        break;
      case SDL_FINGERDOWN:
      case SDL_FINGERMOTION:
      case SDL_FINGERUP: {
        const glm::vec2 size(_window->Size());
        // SDL gives finger positions as fractions of the window, so they are first scaled to
        // window points: 0.5 across a width of 450 is 225.
        const glm::vec2 at = _window->WindowToScreen({e.tfinger.x * size.x, e.tfinger.y * size.y});
        const long long finger = static_cast<long long>(e.tfinger.fingerId);
        const int id = FingerIndex(finger, e.type == SDL_FINGERDOWN);
        if (id < 0) break;
        WindowTouchPhase phase = WindowTouchPhase::Moved;
        if (e.type == SDL_FINGERDOWN) phase = WindowTouchPhase::Began;
        if (e.type == SDL_FINGERUP) {
          phase = WindowTouchPhase::Ended;
          // The slot is freed before the event is raised, but id still holds the index, so
          // subscribers see Ended under the same number as Began.
          _fingers[static_cast<std::size_t>(id)] = kFreeFinger;
        }
        Touch.Raise(id, phase, at);
        break;
      }
      case SDL_KEYDOWN:
      case SDL_KEYUP: {
        // Auto-repeat is dropped, so a held key raises one press and one release.
        if (e.key.repeat != 0) break;
        const int code = KeyCodeOf(e.key.keysym.sym);
        if (code != 0) Key.Raise(code, e.type == SDL_KEYDOWN);
        break;
      }
      case SDL_TEXTINPUT: {
        const std::string text(e.text.text);
        TextInput.Raise(text);
        break;
      }
      default: break;
    }
  }
}

}  // namespace engine
