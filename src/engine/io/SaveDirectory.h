#pragma once
// SaveDirectory: the folder that holds the player's save files.
//
// Resolution order: $QUENDRA_SAVE_DIR when set and non-empty (tests point it
// at a temporary folder), else $XDG_DATA_HOME/quendra when XDG_DATA_HOME is an
// absolute path, else $HOME/.local/share/quendra.

#include <filesystem>
#include <string_view>
#include <utility>

#include "engine/io/IoResult.h"

namespace engine {

class SaveDirectory {
 public:
  /// Resolves the save folder from the environment and creates it if missing. Reads the environment; main thread.
  static IoResult<SaveDirectory> Open();
  /// Uses root as the save folder (a scratch folder of a replayed run), creating it if missing.
  static IoResult<SaveDirectory> OpenAt(const std::filesystem::path& root);
  /// Resolves the save folder from the environment without touching the file system.
  static IoResult<std::filesystem::path> Resolve();

  /// The absolute save folder.
  const std::filesystem::path& Root() const { return _root; }
  /// The path of fileName inside the save folder (not checked for existence).
  std::filesystem::path FilePath(std::string_view fileName) const;

 private:
  explicit SaveDirectory(std::filesystem::path root) : _root(std::move(root)) {}
  std::filesystem::path _root;
};

}  // namespace engine
