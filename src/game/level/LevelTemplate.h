#pragma once
// Level templates: JSON files "Levels/Level_<name>.json" under the assets
// folder, turned into a fresh object tree in the running scene. The schema is
// documented in docs/level-templates.md. A bad file is reported with the file,
// the JSON pointer of the offending value and the reason; nothing is built.

#include <filesystem>
#include <string>
#include <string_view>

#include "engine/core/Result.h"

namespace engine {
class GameObject;
class Scene;
}  // namespace engine

namespace CpiTemplate::Game::Scripts {

class LevelTemplate {
 public:
  /// The fewest logs a stack starts with (the log upgrade bound) and the most (the authoring tool's limit).
  static constexpr int MinStackLogs = 20;
  static constexpr int MaxStackLogs = 500;

  /// The assets folder: $QUENDRA_ASSETS, else "assets" in the working directory or beside the executable's tree.
  static std::filesystem::path AssetsRoot();
  /// The file of a resource path such as "Levels/Level_01".
  static std::filesystem::path ResourceFile(std::string_view resourcePath);
  /// Loads and instantiates the template at a resource path; the error names file, pointer and reason.
  static engine::Result<engine::GameObject*> Instantiate(std::string_view resourcePath, engine::Scene& scene);
  /// Instantiates from JSON text (sourceName is used in errors).
  static engine::Result<engine::GameObject*> InstantiateText(std::string_view text, std::string_view sourceName,
                                                             engine::Scene& scene);
  /// Checks a template without building it (same errors as Instantiate).
  static engine::Result<void> Validate(std::string_view text, std::string_view sourceName);
};

}  // namespace CpiTemplate::Game::Scripts
