#pragma once

#include <glm/vec4.hpp>

namespace Game::Scripts::Tools::ColorExtensions {

/// color (RGBA, 0..1) with its alpha replaced by alpha.
inline glm::vec4 Alpha(const glm::vec4& color, float alpha) {
  return {color.r, color.g, color.b, alpha};
}

}  // namespace Game::Scripts::Tools::ColorExtensions
