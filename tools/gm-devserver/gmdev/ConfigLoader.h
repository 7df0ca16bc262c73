#pragma once

#include "gmdev/DevServerConfig.h"
#include "gmdev/Result.h"

#include <filesystem>
#include <string_view>

namespace gmdev {

/// Reads the server's TOML configuration (format in tools/gm-devserver/README.md).
class ConfigLoader {
public:
    /// Parses the file at `path`; relative "data_dir" values stay relative to the
    /// working directory.
    static Result<DevServerConfig> LoadFile(const std::filesystem::path& path);
    /// Parses TOML `text`; `sourceName` names it in error messages.
    static Result<DevServerConfig> Parse(std::string_view text, std::string_view sourceName);
};

} // namespace gmdev
