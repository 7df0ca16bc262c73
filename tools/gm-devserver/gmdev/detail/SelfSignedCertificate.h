#pragma once

#include "gmdev/Result.h"

#include <filesystem>

namespace gmdev::detail {

/// The server's TLS identity: a self-signed P-256 certificate for 127.0.0.1, ::1 and
/// localhost, kept as cert.pem and key.pem (mode 0600) in the data folder.
class SelfSignedCertificate {
public:
    /// Paths of the two PEM files.
    struct Files {
        std::filesystem::path certificate;
        std::filesystem::path privateKey;
    };

    /// Reuses the pair in `dataDir` when it loads, matches and stays valid for at least
    /// a day; otherwise generates and writes a new pair.
    static Result<Files> Ensure(const std::filesystem::path& dataDir);
    /// True when the pair in `files` loads, belongs together and is valid for at least a day.
    static bool IsUsable(const Files& files);
};

} // namespace gmdev::detail
