#pragma once

#include "gmdev/Records.h"
#include "gmdev/Result.h"
#include "gmdev/detail/Database.h"
#include "gmdev/detail/RequestEffects.h"

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace gmdev::detail {

/// The server's SQLite storage: players, received requests and what they carried.
/// Thread-safe: one connection, used under one mutex.
class Store {
public:
    /// Opens or creates the database `file` and its tables.
    static Result<std::unique_ptr<Store>> Open(const std::filesystem::path& file);

    /// The player id of `deviceId` in `gameId`, created on first sight.
    Result<std::int64_t> FindOrCreatePlayer(std::int64_t gameId, std::string_view deviceId, std::int64_t nowMs);
    /// Whether `playerId` is a player of `gameId`.
    Result<bool> HasPlayer(std::int64_t gameId, std::int64_t playerId);
    /// Stores `request` and its `effects` in one transaction; returns the request id.
    Result<std::int64_t> Commit(const ReceivedRequest& request, const RequestEffects& effects);

    /// Stored requests to `endpoint` (empty = all), in arrival order.
    [[nodiscard]] std::vector<ReceivedRequest> Requests(std::string_view endpoint) const;
    /// All players by id.
    [[nodiscard]] std::vector<PlayerRecord> Players() const;
    /// All progress entries in arrival order.
    [[nodiscard]] std::vector<ProgressRecord> Progress() const;
    /// All session-data entries in arrival order.
    [[nodiscard]] std::vector<SessionDataRecord> SessionData() const;
    /// All confirmed session keys in arrival order.
    [[nodiscard]] std::vector<std::string> ConfirmedKeys() const;
    /// Waits until `count` requests to `endpoint` (empty = all) are stored, up to `timeout`.
    bool WaitForRequests(std::string_view endpoint, std::size_t count, std::chrono::milliseconds timeout) const;
    /// Deletes requests and everything they carried; players stay.
    bool ClearRecords();

    /// Adopts an opened database; only Open() can call it.
    explicit Store(std::unique_ptr<Database> db);

private:
    bool CreateTables();
    std::size_t CountRequests(std::string_view endpoint) const;
    bool ApplyEffects(std::int64_t requestId, const ReceivedRequest& request, const RequestEffects& effects);

    mutable std::mutex _mutex;
    mutable std::condition_variable _requestStored;
    std::unique_ptr<Database> _db;
};

} // namespace gmdev::detail
