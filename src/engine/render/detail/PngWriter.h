#pragma once
// Writes RGBA8 pixels (rows bottom-up, as GL reads them) as an RGB PNG with rows top-down.

#include <cstdint>
#include <filesystem>
#include <vector>

#include "engine/core/Result.h"

namespace engine::detail {

/// Writes the image; logs and returns the reason on failure.
Result<void> WritePng(const std::filesystem::path& path, int width, int height, const std::vector<std::uint8_t>& rgba);

}  // namespace engine::detail
