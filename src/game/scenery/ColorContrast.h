#pragma once
// Luminance contrast between colours, as readability guidelines measure it:
// relative luminance of the linearised sRGB channels, and the ratio
// (lighter + 0.05) / (darker + 0.05), from 1 (same) to 21 (black on white).

#include <span>

#include <glm/glm.hpp>

namespace CpiTemplate::Game::Scripts::ColorContrast {

/// Relative luminance of an sRGB colour (alpha ignored), 0…1.
float RelativeLuminance(const glm::vec4& color);
/// Contrast ratio of two colours, 1…21.
float Ratio(const glm::vec4& a, const glm::vec4& b);
/// The colour, darkened or lightened (same hue, same alpha) as little as needed to reach minRatio against
/// every background; darker when the backgrounds are mostly light, lighter otherwise.
glm::vec4 EnsureAgainst(const glm::vec4& color, std::span<const glm::vec4> backgrounds, float minRatio);

}  // namespace CpiTemplate::Game::Scripts::ColorContrast
