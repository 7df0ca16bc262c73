#pragma once

// Simulation: fills a data folder's database with the requests a population of players
// would have sent over some days, for the dashboard, its benchmark and manual looks.
// The records go through the server's own storage, exactly as if the requests had
// arrived: handshakes (with A/B groups), level progress, session data, performance
// reports and attribution. Deterministic for a seed and an end time.

#include "gmdev/DevServerConfig.h"
#include "gmdev/Result.h"

#include <cstdint>
#include <filesystem>
#include <optional>

namespace gmdev {

/// What to simulate.
struct SimulationOptions {
    /// The game the players belong to.
    std::int64_t gameId = 1001;
    /// Players to create (each has a first day within the period).
    int players = 1000;
    /// Progress records to store in all ("GameStart" and level steps).
    int progressRecords = 100'000;
    /// Length of the simulated period, in days.
    int days = 28;
    /// Seed of the random source.
    std::uint64_t seed = 1;
    /// End of the period, Unix milliseconds; 0 = now.
    std::int64_t endMs = 0;
    /// The A/B test players are placed in; none = no test.
    std::optional<AbTestConfig> abTest = AbTestConfig{1, {50, 50}};
};

/// What was stored.
struct SimulationSummary {
    int players = 0;         ///< Players created.
    int progressRecords = 0; ///< Progress records stored.
    int requests = 0;        ///< Requests stored.
};

/// Simulates `options` into the database of `dataDir` (created when missing).
Result<SimulationSummary> Simulate(const std::filesystem::path& dataDir, const SimulationOptions& options);

} // namespace gmdev
