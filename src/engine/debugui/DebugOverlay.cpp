/*
 * Feeds window events into an ImGui context of its own, runs the content callback between NewFrame
 * and Render, and leaves the result for a drawer installed in the renderer. Event handlers, the
 * late update and the drawer meet only in Impl: handlers write input state, OnLateUpdate consumes
 * it and sets frameBuilt, and the drawer clears that flag once it has drawn. The subscriptions and
 * the drawer hold a raw Impl pointer, so the destructor has to detach them before the context
 * goes.
 */
#include "engine/debugui/DebugOverlay.h"

#include <algorithm>
#include <vector>

#include <imgui.h>
#include <backends/imgui_impl_opengl3.h>

#include "engine/core/Event.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/input/KeyCode.h"
#include "engine/render/Renderer.h"
#include "engine/render/WindowSystem.h"

namespace engine {
namespace {

constexpr int kImGuiKeys = 512;  // size of ImGuiIO::KeysDown in this ImGui version

}  // namespace

struct DebugOverlay::Impl {
  ImGuiContext* context = nullptr;
  WindowSystem* window = nullptr;
  Renderer* renderer = nullptr;
  // True only with a renderer whose GL backend started; it gates the backend's new-frame, draw and
  // shutdown calls.
  bool glReady = false;
  bool frameBuilt = false;
  EventToken button;
  EventToken move;
  EventToken key;
  EventToken text;
  // Presses and releases wait here so each is seen for at least one frame (a quick click lands
  // both between two frames, and this ImGui reads only the current button state).
  struct PendingButton {
    int button;
    bool down;
    // Already in ImGui's coordinates (origin top-left, y down), because the handler flips it
    // before queuing.
    ImVec2 at;
  };
  std::vector<PendingButton> pendingButtons;

  // Applies the first waiting event of each button and keeps the rest, in order, for the next
  // frame. With left down, left up and right down waiting, this frame takes left down and right
  // down, and the next takes left up. The pointer moves with each applied event, so a click lands
  // where it was made.
  void ApplyPendingButtons(ImGuiIO& io) {
    std::vector<PendingButton> later;
    std::vector<int> changed;
    for (const PendingButton& p : pendingButtons) {
      if (std::find(changed.begin(), changed.end(), p.button) != changed.end()) {
        later.push_back(p);
        continue;
      }
      changed.push_back(p.button);
      io.MousePos = p.at;
      io.MouseDown[p.button] = p.down;
    }
    pendingButtons.swap(later);
  }

  // ImGui works on a global current context, so it is selected before each access to the IO state.
  ImGuiIO& Io() {
    ImGui::SetCurrentContext(context);
    return ImGui::GetIO();
  }

  // Converts between y up from the bottom and ImGui's y down from the top: on a screen 1080 high,
  // 1000 becomes 80. With no current world the height is unknown and y passes through unchanged.
  float FlipY(float y) const {
    World* world = World::TryCurrent();
    return world != nullptr ? static_cast<float>(world->GetApplication().ScreenHeight()) - y : y;
  }

  void OnKey(int code, bool down) {
    ImGuiIO& io = Io();
    if (code > 0 && code < kImGuiKeys) io.KeysDown[code] = down;
    // Modifiers are recomputed from both sides' keys, so releasing left Shift while right Shift is
    // still down keeps KeyShift set.
    const auto held = [&io](KeyCode a, KeyCode b) {
      return io.KeysDown[static_cast<int>(a)] || io.KeysDown[static_cast<int>(b)];
    };
    io.KeyShift = held(KeyCode::LeftShift, KeyCode::RightShift);
    io.KeyCtrl = held(KeyCode::LeftControl, KeyCode::RightControl);
    io.KeyAlt = held(KeyCode::LeftAlt, KeyCode::RightAlt);
  }
};

DebugOverlay::DebugOverlay(WindowSystem* window, Renderer* renderer) : _impl(std::make_unique<Impl>()) {
  IMGUI_CHECKVERSION();
  _impl->context = ImGui::CreateContext();
  _impl->window = window;
  _impl->renderer = renderer;
  ImGuiIO& io = _impl->Io();
  io.IniFilename = nullptr;  // nothing written next to the game
  io.LogFilename = nullptr;
  const std::vector<std::pair<ImGuiKey_, KeyCode>> keys{
      {ImGuiKey_Tab, KeyCode::Tab},          {ImGuiKey_LeftArrow, KeyCode::LeftArrow},
      {ImGuiKey_RightArrow, KeyCode::RightArrow}, {ImGuiKey_UpArrow, KeyCode::UpArrow},
      {ImGuiKey_DownArrow, KeyCode::DownArrow}, {ImGuiKey_Delete, KeyCode::Delete},
      {ImGuiKey_Backspace, KeyCode::Backspace}, {ImGuiKey_Enter, KeyCode::Return},
      {ImGuiKey_Escape, KeyCode::Escape},    {ImGuiKey_Home, KeyCode::Home},
      {ImGuiKey_End, KeyCode::End},
  };
  // KeyMap holds indices into KeysDown. OnKey stores by engine key code, so each ImGui key has to
  // point at that same code.
  for (const auto& [imguiKey, code] : keys) io.KeyMap[imguiKey] = static_cast<int>(code);

  if (window != nullptr) {
    _impl->button = window->PointerButton.Subscribe([impl = _impl.get()](int b, bool down, glm::vec2 p) {
      // ImGui's MouseDown array has five entries; other buttons are dropped here because
      // ApplyPendingButtons indexes it unchecked.
      if (b >= 0 && b < 5) impl->pendingButtons.push_back({b, down, ImVec2(p.x, impl->FlipY(p.y))});
    });
    _impl->move = window->PointerMove.Subscribe([impl = _impl.get()](glm::vec2 p) {
      // A move behind a waiting press belongs after it.
      if (impl->pendingButtons.empty()) impl->Io().MousePos = ImVec2(p.x, impl->FlipY(p.y));
    });
    _impl->key = window->Key.Subscribe([impl = _impl.get()](int code, bool down) { impl->OnKey(code, down); });
    _impl->text = window->TextInput.Subscribe([impl = _impl.get()](const std::string& t) {
      impl->Io().AddInputCharactersUTF8(t.c_str());
    });
  }
  if (renderer == nullptr) {
    // Without the GL backend nobody builds the font atlas; the content still needs one to lay out text.
    unsigned char* pixels = nullptr;
    int width = 0;
    int height = 0;
    // Asking for the pixels builds the atlas as a side effect; the returned values themselves are
    // not used.
    io.Fonts->GetTexDataAsAlpha8(&pixels, &width, &height);
  } else {
    _impl->glReady = ImGui_ImplOpenGL3_Init("#version 330");
    if (!_impl->glReady) Log::Error("DebugOverlay: the ImGui OpenGL backend could not start; the overlay is not drawn");
    renderer->SetOverlayDrawer([impl = _impl.get()] {
      // Each built frame is drawn at most once. If the renderer presents again with no new late
      // update, or the overlay was hidden meanwhile, there is nothing to draw.
      if (!impl->frameBuilt) return;
      ImGui::SetCurrentContext(impl->context);
      ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());
      impl->frameBuilt = false;
    });
  }
}

// Order matters: the callbacks are detached while Impl is still alive, then the GL backend shuts
// down with its context current, and the context is destroyed last.
DebugOverlay::~DebugOverlay() {
  if (_impl->window != nullptr) {
    _impl->window->PointerButton.Unsubscribe(_impl->button);
    _impl->window->PointerMove.Unsubscribe(_impl->move);
    _impl->window->Key.Unsubscribe(_impl->key);
    _impl->window->TextInput.Unsubscribe(_impl->text);
  }
  if (_impl->renderer != nullptr) _impl->renderer->SetOverlayDrawer(nullptr);
  ImGui::SetCurrentContext(_impl->context);
  if (_impl->glReady) ImGui_ImplOpenGL3_Shutdown();
  ImGui::DestroyContext(_impl->context);
}

void DebugOverlay::SetShown(bool shown) {
  if (shown && !_shown) {
    // Clicks made while hidden went to the game.
    _impl->pendingButtons.clear();
    // A button held when the overlay was last hidden would otherwise still count as pressed on
    // reopening. This runs only on the change from hidden to shown, so a repeated SetShown(true)
    // does not disturb a drag.
    for (bool& down : _impl->Io().MouseDown) down = false;
  }
  _shown = shown;
  // Drops a frame that was built but not yet drawn, so the overlay disappears at once.
  if (!shown) _impl->frameBuilt = false;
}

void DebugOverlay::OnLateUpdate() {
  if (!_shown || !_content) return;
  ImGuiIO& io = _impl->Io();
  World& world = World::Current();
  io.DisplaySize = ImVec2(static_cast<float>(std::max(1, world.GetApplication().ScreenWidth())),
                          static_cast<float>(std::max(1, world.GetApplication().ScreenHeight())));
  // ImGui needs a positive time step, so a frame of 0 seconds is reported as 0.001. Unscaled time
  // keeps the overlay responsive when game time is slowed or stopped.
  io.DeltaTime = std::max(world.GetTime().UnscaledDeltaTime(), 1.0F / 1000.0F);
  // Has to come before NewFrame, which turns the current button state into clicks and releases.
  _impl->ApplyPendingButtons(io);
  if (_impl->glReady) ImGui_ImplOpenGL3_NewFrame();
  ImGui::NewFrame();
  _content();
  ImGui::Render();
  // Without a working backend the content has still run, but the frame is not offered for drawing.
  _impl->frameBuilt = _impl->glReady;
}

}  // namespace engine
