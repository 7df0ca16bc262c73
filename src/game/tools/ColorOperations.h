#pragma once
// The spectrum palette the level sets up: 34 colours from red through orange,
// yellow, green and blue to violet, and AllColors, the same palette with every
// entry repeated three times in a row once SetColors has run.
//
// Process-wide state, main thread only. The palette is built at first use;
// AllColors starts empty and only SetColors fills it (the level start-up
// calls it when AllColors is empty).

#include <glm/vec4.hpp>

#include <cstddef>
#include <vector>

namespace Game::Scripts::Tools::ColorOperations {

/// Entries of the palette.
inline constexpr std::size_t PaletteSize = 34;
/// Copies of each palette entry SetColors appends.
inline constexpr std::size_t RepeatsPerColor = 3;

/// The 34 palette colours in spectrum order, RGBA in 0..1, all opaque.
const std::vector<glm::vec4>& Colors();

/// The repeated palette; empty until SetColors runs.
const std::vector<glm::vec4>& AllColors();

/// Appends every palette entry three times in a row to AllColors (102 entries per call).
void SetColors();

/// Entry count of AllColors. Throws std::out_of_range outside [0, AllColors().size()).
glm::vec4 GetNextColor(int count);

}  // namespace Game::Scripts::Tools::ColorOperations
