/*
 * Connects the options list to an ImGui window and to the input that toggles it. The constructor
 * registers the drawing callback and the window listeners, and the destructor takes them back
 * because they capture this object. Key, touch and close box all go through SetOpen, which keeps
 * the open flag, the overlay and the input block in step. Draw fetches the entries anew each
 * frame, so shown values follow the current state.
 */
#include "game/debug/DebugOptionsPanel.h"

#include <algorithm>
#include <string>

#include <imgui.h>

#include "engine/core/Log.h"
#include "engine/debugui/DebugOverlay.h"
#include "engine/input/Input.h"
#include "engine/render/WindowSystem.h"

namespace CpiTemplate::Game::Scripts {

DebugOptionsPanel::DebugOptionsPanel(DebugOptions& options, engine::DebugOverlay& overlay, engine::Input* input,
                                     engine::WindowSystem* window)
    : _options(&options), _overlay(&overlay), _input(input), _window(window) {
  _overlay->SetContent([this] { Draw(); });
  if (_window != nullptr) {
    _keyToken = _window->Key.Subscribe([this](int code, bool down) {
      if (DebugPanelToggle::IsToggleKey(code, down)) SetOpen(!_open);
    });
    // Other phases, such as a move, must not reach OnFinger, which takes whatever is not a touch
    // down as a lift. A canceled touch counts as a lift, so its id does not stay in the list.
    _touchToken = _window->Touch.Subscribe([this](int id, engine::WindowTouchPhase phase, glm::vec2) {
      if (phase != engine::WindowTouchPhase::Began && phase != engine::WindowTouchPhase::Ended &&
          phase != engine::WindowTouchPhase::Canceled) {
        return;
      }
      if (_toggle.OnFinger(id, phase == engine::WindowTouchPhase::Began)) SetOpen(!_open);
    });
  }
}

DebugOptionsPanel::~DebugOptionsPanel() {
  if (_window != nullptr) {
    _window->Key.Unsubscribe(_keyToken);
    _window->Touch.Unsubscribe(_touchToken);
  }
  _overlay->SetContent(nullptr);
}

void DebugOptionsPanel::SetOpen(bool open) {
  // Only a real change is logged; the overlay and input calls below repeat even when the state is
  // the same.
  if (open != _open) engine::Log::Info(open ? "Debug options opened" : "Debug options closed");
  _open = open;
  _overlay->SetShown(open);
  if (_input != nullptr) _input->SetLiveInputBlocked(open);
}

void DebugOptionsPanel::Draw() {
  ImGuiIO& io = ImGui::GetIO();
  const ImVec2 screen = io.DisplaySize;
  // The default font is drawn for desktop screens; a phone-sized window needs it larger.
  io.FontGlobalScale = std::max(1.0F, screen.y / 650.0F);
  ImGui::SetNextWindowPos(ImVec2(screen.x * 0.03F, screen.y * 0.03F), ImGuiCond_Always);
  ImGui::SetNextWindowSize(ImVec2(screen.x * 0.94F, screen.y * 0.9F), ImGuiCond_Always);
  ImGui::SetNextWindowBgAlpha(0.8F);
  bool keepOpen = true;
  constexpr ImGuiWindowFlags kFlags = ImGuiWindowFlags_NoCollapse | ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoResize;
  if (ImGui::Begin("Options", &keepOpen, kFlags)) {
    std::string category;
    bool expanded = false;
    for (const DebugOption& entry : _options->Entries()) {
      // A header starts whenever the category changes, so this relies on Entries() keeping each
      // category's entries together.
      if (entry.Category != category) {
        category = entry.Category;
        expanded = ImGui::CollapsingHeader(category.c_str(), ImGuiTreeNodeFlags_DefaultOpen);
      }
      if (!expanded) continue;
      // The member name keeps the ImGui ids of entries with equal display names apart.
      ImGui::PushID(entry.Name.c_str());
      switch (entry.Kind) {
        case DebugOptionKind::ReadOnlyText: {
          ImGui::TextColored(ImVec4(0.6F, 0.75F, 1.0F, 1.0F), "%s", entry.DisplayName.c_str());
          const std::string text = entry.Text();
          if (!text.empty()) {
            ImGui::Indent();
            ImGui::TextWrapped("%s", text.c_str());
            ImGui::Unindent();
          }
          break;
        }
        case DebugOptionKind::IntegerField: {
          int value = entry.Get();
          ImGui::SetNextItemWidth(ImGui::GetContentRegionAvail().x * 0.5F);
          if (ImGui::InputInt(entry.DisplayName.c_str(), &value, 1, 10, ImGuiInputTextFlags_EnterReturnsTrue)) {
            entry.Set(value);
          }
          break;
        }
        case DebugOptionKind::Button:
          if (ImGui::Button(entry.DisplayName.c_str(), ImVec2(-1.0F, 0.0F))) entry.Invoke();
          break;
      }
      ImGui::PopID();
    }
  }
  // ImGui needs End after Begin even when Begin returned false.
  ImGui::End();
  // Closing waits until the window is finished.
  if (!keepOpen) SetOpen(false);
}

}  // namespace CpiTemplate::Game::Scripts
