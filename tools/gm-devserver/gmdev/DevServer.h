#pragma once

// DevServer: the GM service for development and tests.
//
// Model: Start() prepares the data folder (self-signed certificate, SQLite database,
// control token), binds a loopback port and serves HTTPS on its own threads until
// Stop() or destruction. Every public method may be called from any thread.
//
//   Lifecycle    Start, Stop, IsRunning, Port, BaseUrl, CaFile, ControlToken
//   Games        UpsertGame, SetServerTime
//   Faults       SetFault, ClearFault, ClearFaults, HeldCount, ReleaseHeld
//   Queries      Received, Players, ProgressRecords, SessionData, ConfirmedSessionKeys,
//                WaitForRequests, ClearRecords

#include "gmdev/DevServerConfig.h"
#include "gmdev/Fault.h"
#include "gmdev/Records.h"
#include "gmdev/Result.h"

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace gmdev {

/// The GM dev server. Owns its threads; the destructor stops it.
class DevServer {
public:
    /// Prepares a server with `config`; nothing is opened until Start().
    explicit DevServer(DevServerConfig config);
    /// Stops the server if it runs.
    ~DevServer();
    DevServer(const DevServer&) = delete;
    DevServer& operator=(const DevServer&) = delete;
    DevServer(DevServer&&) = delete;
    DevServer& operator=(DevServer&&) = delete;

    /// Validates the config, prepares the data folder and starts serving; returns the
    /// bound port. Fails (and stays stopped) on a bad config, storage or bind error.
    Result<int> Start();
    /// Stops serving; held and delayed requests are released at once. Idempotent.
    /// The query methods keep working on the stored data afterwards.
    void Stop();
    /// True between a successful Start() and Stop().
    [[nodiscard]] bool IsRunning() const;
    /// The bound port while running (or after a stop), 0 before the first start.
    [[nodiscard]] int Port() const;
    /// The client's base URL, "https://<host>:<port>/tracker".
    [[nodiscard]] std::string BaseUrl() const;
    /// The certificate a client must trust (cert.pem in the data folder).
    [[nodiscard]] std::filesystem::path CaFile() const;
    /// The control API token of this start (empty before Start()).
    [[nodiscard]] std::string ControlToken() const;

    /// Adds a game or replaces the one with the same id; takes effect for the next request.
    void UpsertGame(GameConfig game);
    /// Answers "serverTime" with a fixed value (Unix milliseconds); none = the real clock.
    void SetServerTime(std::optional<std::int64_t> unixMs);

    /// Installs `fault` for `endpoint` (a name of Endpoints::All, or Endpoints::Any for
    /// every endpoint without a rule of its own). False for an unknown endpoint.
    bool SetFault(std::string_view endpoint, Fault fault);
    /// Removes the rule of `endpoint` (or of Endpoints::Any).
    void ClearFault(std::string_view endpoint);
    /// Removes every fault rule.
    void ClearFaults();
    /// The number of requests to `endpoint` a Hold fault holds now (not yet in Received()).
    [[nodiscard]] std::size_t HeldCount(std::string_view endpoint) const;
    /// Lets the requests held on `endpoint` go on to their normal answers; returns how many.
    std::size_t ReleaseHeld(std::string_view endpoint);

    /// Received tracker requests in arrival order; an empty `endpoint` means all of them.
    [[nodiscard]] std::vector<ReceivedRequest> Received(std::string_view endpoint = {}) const;
    /// All players, by player id.
    [[nodiscard]] std::vector<PlayerRecord> Players() const;
    /// All progress entries received, in arrival order.
    [[nodiscard]] std::vector<ProgressRecord> ProgressRecords() const;
    /// All session-data entries received, in arrival order.
    [[nodiscard]] std::vector<SessionDataRecord> SessionData() const;
    /// Keys confirmed by "updateSessionDataSuccess", in arrival order.
    [[nodiscard]] std::vector<std::string> ConfirmedSessionKeys() const;
    /// Blocks until at least `count` requests to `endpoint` (empty = any) are stored or
    /// `timeout` passes; true when the count was reached. Meant for tests of clients
    /// that call the server on their own threads.
    bool WaitForRequests(std::string_view endpoint, std::size_t count, std::chrono::milliseconds timeout) const;
    /// Forgets received requests, progress and session data; players stay.
    void ClearRecords();

private:
    class Impl;
    std::unique_ptr<Impl> _impl;
};

} // namespace gmdev
