#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace gmdev {

/// An A/B test of a game: every player is placed in one group, deterministically
/// from the game id, the player id and the test id.
struct AbTestConfig {
    /// Sent as "abTestId".
    int id = 0;
    /// Relative weights of the groups; group numbers ("abTestGroup") are 1-based
    /// positions in this list, so {50, 50} gives groups 1 and 2 in equal shares.
    std::vector<int> split;
};

/// One game known to the server.
struct GameConfig {
    /// "gameId"; never 0.
    std::int64_t id = 0;
    /// The game's secret key; every request must carry it as "secretKey".
    std::string secretKey;
    /// JSON object text sent as "gameSettings" (trackProgress, liveTuneEnabled,
    /// legacyMarketingEnabled, minClientVersion, appStoreId, ...). Sent verbatim.
    std::string gameSettingsJson = "{}";
    /// JSON object text of the remote settings, sent as "settings"; none omits the member.
    std::optional<std::string> remoteSettingsJson = std::string("{}");
    /// The running A/B test; none omits "abTestId" and "abTestGroup".
    std::optional<AbTestConfig> abTest;
    /// JSON value text sent as "qualitySetting" ("7", or "\"abc\"" to test a malformed
    /// value); none omits the member.
    std::optional<std::string> qualitySettingJson;
};

/// Settings of one server instance; validated by DevServer::Start.
struct DevServerConfig {
    /// Address to bind; loopback unless deliberately changed.
    std::string host = "127.0.0.1";
    /// TCP port; 0 picks a free one (DevServer::Port reports it).
    int port = 0;
    /// Folder of cert.pem, key.pem, the database and the control-token file; created if missing.
    std::filesystem::path dataDir;
    /// Token of the control API; empty = a random token per start.
    std::string controlToken;
    /// Longest time a NoAnswer fault holds a connection.
    std::chrono::milliseconds holdLimit{35'000};
    /// Log one line per tracker request (never the secret key).
    bool logRequests = true;
    /// The games the server answers for.
    std::vector<GameConfig> games;
};

} // namespace gmdev
