#pragma once
// SDL state of a Window, shared by Window.cpp, WindowSystem.cpp and the
// renderer inside the render area.

#include <SDL.h>

#include <string>

#include <glm/glm.hpp>

#include "engine/render/WindowOptions.h"

namespace engine::detail {

struct WindowImpl {
  WindowOptions options;
  SDL_Window* window = nullptr;
  SDL_GLContext context = nullptr;
  std::string videoDriver;
  std::string glRenderer;
  std::string glVersion;
  // Render resolution as a part of the drawable, so a resize keeps the quality the tuner chose.
  glm::vec2 renderScale{1.0F};
  glm::ivec2 renderSize{0};
  int vSyncApplied = -1;
  float dpi = 0.0F;
  bool sdlVideoStarted = false;
};

}  // namespace engine::detail
