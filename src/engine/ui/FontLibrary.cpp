/*
 * Resolves font names to files and turns them into shared Font families. Load looks in the map
 * first, then has Locate find each file, opens FreeType on first need and stores the new family
 * for ForEachLoaded to walk. A failed Load adds no entry, so the next call tries again.
 */
#include "engine/ui/FontLibrary.h"

#include <fmt/format.h>

#include <map>
#include <string>
#include <system_error>

#include "engine/core/Log.h"
#include "engine/ui/detail/FreeTypeFonts.h"

namespace engine {

struct FontLibrary::Impl {
  std::shared_ptr<detail::FreeTypeLibrary> library;
  // Keyed by the names as passed to Load, not the resolved paths, so changing the search path does
  // not replace families already loaded.
  std::map<std::pair<std::string, std::string>, std::shared_ptr<Font>> loaded;
};

FontLibrary::FontLibrary() : _impl(std::make_unique<Impl>()), _searchPath(DefaultSearchPath()) {}

FontLibrary::~FontLibrary() = default;

void FontLibrary::ForEachLoaded(const std::function<void(Font&)>& f) const {
  for (const auto& [files, font] : _impl->loaded) f(*font);
}

std::vector<std::filesystem::path> FontLibrary::DefaultSearchPath() {
  return {std::filesystem::path("assets") / "Fonts", std::filesystem::path("/usr/share/fonts/truetype/dejavu")};
}

Result<std::filesystem::path> FontLibrary::Locate(std::string_view fileName) const {
  const std::filesystem::path name{std::string(fileName)};
  std::error_code ec;
  // Only a name with a folder part is tried as given; the error_code overload reports failure as
  // false instead of throwing.
  if (name.has_parent_path() && std::filesystem::is_regular_file(name, ec)) return name;
  std::string searched;
  for (const auto& folder : _searchPath) {
    // Folders in the name are dropped here: a missing "x/A.ttf" is looked up as
    // "assets/Fonts/A.ttf".
    const auto candidate = folder / name.filename();
    if (std::filesystem::is_regular_file(candidate, ec)) return candidate;
    searched += searched.empty() ? "" : ", ";
    searched += folder.string();
  }
  return Error{fmt::format("font file '{0}' not found (searched: {1})", std::string(fileName),
                           searched.empty() ? std::string("no folders") : searched)};
}

Result<std::shared_ptr<Font>> FontLibrary::Load(std::string_view regularFile, std::string_view boldFile) {
  const auto key = std::make_pair(std::string(regularFile), std::string(boldFile));
  if (auto it = _impl->loaded.find(key); it != _impl->loaded.end()) return it->second;

  auto fail = [](const std::string& message) -> Result<std::shared_ptr<Font>> {
    Log::Error(fmt::format("[FontLibrary] {0}", message));
    return Error{message};
  };
  const auto regular = Locate(regularFile);
  if (!regular) return fail(regular.ErrorMessage());
  // Stays an empty path when no bold file is named.
  std::filesystem::path bold;
  if (!boldFile.empty()) {
    auto located = Locate(boldFile);
    if (!located) return fail(located.ErrorMessage());
    bold = located.Value();
  }
  // Opened after both files are found, then shared by later loads.
  if (!_impl->library) {
    auto library = detail::OpenFreeType();
    if (!library) return fail(library.ErrorMessage());
    _impl->library = library.Value();
  }
  auto font = detail::LoadFontFamily(_impl->library, regular.Value(), bold);
  if (!font) return fail(font.ErrorMessage());
  _impl->loaded.emplace(key, font.Value());
  return font.Value();
}

}  // namespace engine
