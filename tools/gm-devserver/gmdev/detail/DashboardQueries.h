#pragma once

#include "gmdev/Result.h"
#include "gmdev/detail/Database.h"

#include <nlohmann/json.hpp>

#include <array>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string_view>

namespace gmdev::detail {

/// The dashboard's data sets: aggregates of the stored records of one game, each read
/// from indexed tables (never by decoding every stored request) and returned as JSON.
/// Uses a connection of its own, so reading never waits for the tracker's writes (WAL).
/// Thread-safe: the connection is used under one mutex.
class DashboardQueries {
public:
    /// Names of the data sets, as they appear below "/dashboard/api/", in page order.
    static constexpr std::array<std::string_view, 9> Names = {
        "funnel",  "win-rate", "play-time",       "daily",      "retention",
        "quality", "ab-groups", "funnel-by-group", "attribution",
    };

    /// Opens the database `file` (created by the Store) for reading.
    static Result<std::unique_ptr<DashboardQueries>> Open(const std::filesystem::path& file);

    /// The data set `name` of game `gameId`; `nowMs` (Unix milliseconds) decides which
    /// retention days are over. Fails for an unknown name or a database error.
    [[nodiscard]] Result<nlohmann::ordered_json> Answer(std::string_view name, std::int64_t gameId,
                                                        std::int64_t nowMs) const;
    /// The games that have players, by id: {"games": [{"id", "players"}]}.
    [[nodiscard]] Result<nlohmann::ordered_json> Games() const;

    /// Adopts an opened database; only Open() can call it.
    explicit DashboardQueries(std::unique_ptr<Database> db);

private:
    using Json = nlohmann::ordered_json;

    [[nodiscard]] Result<Json> Funnel(std::int64_t gameId) const;
    [[nodiscard]] Result<Json> WinRate(std::int64_t gameId) const;
    [[nodiscard]] Result<Json> PlayTime(std::int64_t gameId) const;
    [[nodiscard]] Result<Json> Daily(std::int64_t gameId) const;
    [[nodiscard]] Result<Json> Retention(std::int64_t gameId, std::int64_t nowMs) const;
    [[nodiscard]] Result<Json> Quality(std::int64_t gameId) const;
    [[nodiscard]] Result<Json> AbGroups(std::int64_t gameId) const;
    [[nodiscard]] Result<Json> FunnelByGroup(std::int64_t gameId) const;
    [[nodiscard]] Result<Json> Attribution(std::int64_t gameId) const;

    mutable std::mutex _mutex;
    std::unique_ptr<Database> _db;
};

} // namespace gmdev::detail
