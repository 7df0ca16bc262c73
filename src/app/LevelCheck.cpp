/*
 * Decides whether a named level can be played, by reading its file, validating the text and then
 * building it once in a throwaway world. The first step that fails supplies the reason, and the
 * error adds the list of level files found in the assets.
 */
#include "LevelCheck.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <fmt/format.h>
#include <fmt/ranges.h>

#include "engine/core/World.h"
#include "game/flow/GameScene.h"
#include "game/level/LevelTemplate.h"

namespace quendra::app {

using CpiTemplate::Game::Scripts::LevelTemplate;

std::vector<std::string> AvailableLevels() {
  std::vector<std::string> names;
  std::error_code ec;
  // The error_code overload makes a missing or unreadable folder give an empty list instead of an
  // exception.
  const std::filesystem::path folder = LevelTemplate::AssetsRoot() / "Levels";
  for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) {
    const std::string file = entry.path().filename().string();
    constexpr std::string_view kPrefix = "Level_";
    constexpr std::string_view kSuffix = ".json";
    // The strict comparison demands at least one character between prefix and suffix:
    // "Level_.json" has exactly 6 + 5 = 11 and is skipped, while "Level_01.json" has 13 and yields
    // the 2 characters from index 6, "01".
    if (file.size() > kPrefix.size() + kSuffix.size() && file.starts_with(kPrefix) && file.ends_with(kSuffix)) {
      names.push_back(file.substr(kPrefix.size(), file.size() - kPrefix.size() - kSuffix.size()));
    }
  }
  std::sort(names.begin(), names.end());
  return names;
}

engine::Result<void> CheckLevel(const std::string& name) {
  std::string reason;
  const std::filesystem::path file = LevelTemplate::ResourceFile("Levels/Level_" + name);
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    reason = "there is no file " + file.string();
  } else {
    std::ostringstream text;
    text << in.rdbuf();
    if (auto valid = LevelTemplate::Validate(text.str(), file.string()); !valid) {
      reason = valid.ErrorMessage();
    } else {
      // Some faults only show when the level is built: build it once in a scratch world.
      engine::World scratch;
      CpiTemplate::Game::Scripts::GameScene::Build(scratch);
      if (auto built = LevelTemplate::InstantiateText(text.str(), file.string(), scratch.GetScene()); !built) {
        reason = built.ErrorMessage();
      }
      // Runs whether or not the build succeeded, so the scene is emptied while its world still
      // exists.
      scratch.GetScene().Clear();
    }
  }
  if (reason.empty()) return {};
  const std::vector<std::string> levels = AvailableLevels();
  return engine::Error{fmt::format("level '{}' cannot be played: {}. Levels that exist: {}", name, reason,
                                   levels.empty() ? std::string("none") : fmt::format("{}", fmt::join(levels, ", ")))};
}

}  // namespace quendra::app
