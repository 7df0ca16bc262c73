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
/// The colour as a surface of it looks under light of that strength (1: as is): scaled, and brought back
/// into range with its hue kept when a channel passes 1, as the lit shader does.
glm::vec4 Exposed(const glm::vec4& color, float exposure);
/// The colour, darkened or lightened (same hue, same alpha) as little as needed to reach minRatio against
/// every background, both seen under light of each of the strengths (empty: as they are); darker when the
/// backgrounds are mostly light, lighter otherwise.
glm::vec4 EnsureAgainst(const glm::vec4& color, std::span<const glm::vec4> backgrounds, float minRatio,
                        std::span<const float> exposures = {});

}  // namespace CpiTemplate::Game::Scripts::ColorContrast
