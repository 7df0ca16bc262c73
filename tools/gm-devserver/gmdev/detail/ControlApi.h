#pragma once

#include <string>

namespace httplib {
class Server;
}

namespace gmdev::detail {

class FaultTable;
class GameRegistry;
class HoldGate;
class ServerClock;
class Store;

/// The HTTP control API below "/control/": stored data, faults and held requests, games and the server
/// clock for tests that run the server in another process. Every route requires the
/// control token in "X-Control-Token" (or "Authorization: Bearer <token>").
class ControlApi {
public:
    /// Uses the given parts, which must outlive the routes registered by Register().
    ControlApi(Store& store, GameRegistry& games, FaultTable& faults, HoldGate& holds, ServerClock& clock,
               std::string token);

    /// Adds the control routes to `server`.
    void Register(httplib::Server& server);

private:
    Store& _store;
    GameRegistry& _games;
    FaultTable& _faults;
    HoldGate& _holds;
    ServerClock& _clock;
    std::string _token;
};

} // namespace gmdev::detail
