#pragma once

#include <filesystem>
#include <string_view>

#include <sys/types.h>

namespace gmdev::detail {

/// Writes files that may hold secrets (the private key, the control token).
class PrivateFile {
public:
    /// Writes `text` to a temporary file created with `mode`, then renames it onto
    /// `path`, so readers never see a partial file and the content is never exposed
    /// with looser permissions. True on success.
    static bool WriteAtomically(const std::filesystem::path& path, std::string_view text, mode_t mode);
};

} // namespace gmdev::detail
