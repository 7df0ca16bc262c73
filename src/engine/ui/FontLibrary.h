#pragma once
// Finds font files by name in a search path and loads them with FreeType.
// The default search path is the project's assets/Fonts folder (relative to
// the working directory) and then Debian's DejaVu folder. A font that is not
// found is an error naming the file and every folder searched. Loaded
// families are kept, so loading the same files again is cheap.

#include <filesystem>
#include <functional>
#include <memory>
#include <string_view>
#include <vector>

#include "engine/core/Result.h"
#include "engine/ui/Font.h"

namespace engine {

class FontLibrary {
 public:
  FontLibrary();
  ~FontLibrary();
  FontLibrary(const FontLibrary&) = delete;
  FontLibrary& operator=(const FontLibrary&) = delete;

  /// The folders searched by default, in order.
  static std::vector<std::filesystem::path> DefaultSearchPath();
  /// The folders searched, in order.
  const std::vector<std::filesystem::path>& SearchPath() const { return _searchPath; }
  /// Replaces the folders searched.
  void SetSearchPath(std::vector<std::filesystem::path> folders) { _searchPath = std::move(folders); }
  /// Appends a folder to search.
  void AddSearchFolder(std::filesystem::path folder) { _searchPath.push_back(std::move(folder)); }

  /// The full path of fileName (a plain name or a path that exists as given); an error names what was searched.
  Result<std::filesystem::path> Locate(std::string_view fileName) const;
  /// Loads the family of regularFile and, if not empty, boldFile; failures are logged and returned.
  Result<std::shared_ptr<Font>> Load(std::string_view regularFile, std::string_view boldFile = {});
  /// Calls f for every font loaded so far.
  void ForEachLoaded(const std::function<void(Font&)>& f) const;

 private:
  struct Impl;
  std::unique_ptr<Impl> _impl;
  std::vector<std::filesystem::path> _searchPath;
};

}  // namespace engine
