#pragma once
// The bridge between FontLibrary and Font: both live on one FreeType
// library instance, whose type stays inside Font.cpp.

#include <filesystem>
#include <memory>
#include <string>

#include "engine/core/Result.h"
#include "engine/ui/Font.h"

namespace engine::detail {

/// An initialised FreeType library; opaque outside Font.cpp.
class FreeTypeLibrary;

/// Starts FreeType; an error when it cannot.
Result<std::shared_ptr<FreeTypeLibrary>> OpenFreeType();
/// Loads a family from its regular file and optional bold file (empty path: bold is emboldened regular).
Result<std::shared_ptr<Font>> LoadFontFamily(const std::shared_ptr<FreeTypeLibrary>& library,
                                             const std::filesystem::path& regular, const std::filesystem::path& bold);

}  // namespace engine::detail
