#pragma once
// The game scene's backdrop: the sea, the city with its ground, and the
// creative controller with the game's presets. Designer values live here.

#include <string>
#include <string_view>
#include <vector>

#include "game/scenery/CreativePreset.h"

namespace engine {
class Scene;
}

namespace CpiTemplate::Game::Scripts {

class CreativeController;

namespace CreativeScenery {

/// The game's presets: "harbour", "open-sea", "downtown", "sunset-bay", "lagoon".
std::vector<CreativePreset> Presets();
/// True when a preset of that name exists.
bool IsKnown(std::string_view name);
/// The presets' names, quoted and comma-separated (for error messages).
std::string KnownNames();
/// Builds the backdrop objects (kept across levels) and their controller, which dresses them at once.
CreativeController& Build(engine::Scene& scene);

}  // namespace CreativeScenery
}  // namespace CpiTemplate::Game::Scripts
