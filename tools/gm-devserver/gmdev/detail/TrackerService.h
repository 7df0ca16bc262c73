#pragma once

#include "gmdev/DevServerConfig.h"
#include "gmdev/Records.h"
#include "gmdev/detail/RequestEffects.h"

#include <nlohmann/json.hpp>

#include <chrono>
#include <string>

namespace gmdev::detail {

class FaultTable;
class GameRegistry;
class HoldGate;
class ServerClock;
class StopSignal;
class Store;

/// A tracker request as it came off the wire.
struct IncomingRequest {
    /// Path segment after "/tracker/".
    std::string endpoint;
    /// The URL-encoded form.
    std::string body;
    std::string contentType;
    bool chunked = false;
    bool expectContinue = false;
};

/// What to send back for a tracker request.
struct TrackerAnswer {
    /// How the body goes out: whole, cut off after its first half, or stalled after it.
    enum class BodyEnd { Whole, Cut, Stall };

    int httpStatus = 200;
    /// JSON text (or deliberately broken text for a MalformedBody fault).
    std::string body;
    BodyEnd bodyEnd = BodyEnd::Whole;
};

/// The GM service logic: applies faults, authenticates, runs the endpoint, stores the
/// request with its effects and builds the answer. Called on the HTTP worker threads;
/// everything it uses is thread-safe.
class TrackerService {
public:
    /// Settings of one running server.
    struct Settings {
        std::chrono::milliseconds holdLimit{35'000};
        bool logRequests = true;
    };

    /// Uses the given parts, which must outlive the service.
    TrackerService(Store& store, const GameRegistry& games, FaultTable& faults, const ServerClock& clock,
                   const StopSignal& stop, HoldGate& holds, Settings settings);

    /// Handles one request; blocks for a delay or a held connection (bounded, and
    /// released by the stop signal) or for a hold until it is released.
    TrackerAnswer Handle(const IncomingRequest& incoming);

private:
    /// The result of an endpoint before it is stored.
    struct Outcome {
        int returnCode = 0;
        /// Answer members after "ServerReturnCode".
        nlohmann::ordered_json members = nlohmann::ordered_json::object();
        RequestEffects effects;
    };

    Outcome Dispatch(const GameConfig& game, ReceivedRequest& record);
    Outcome Initialize(const GameConfig& game, ReceivedRequest& record);
    Outcome UpdatePlayerProgress(const ReceivedRequest& record);
    Outcome UpdateSessionData(const ReceivedRequest& record);
    Outcome UpdateSessionDataSuccess(const ReceivedRequest& record);
    Outcome Payment(const ReceivedRequest& record);
    Outcome UpdatePlayerAbTestAttributes(const ReceivedRequest& record);
    Outcome UpdatePlayerAdvertiserId(const ReceivedRequest& record);
    Outcome UpdatePlayerPushAttributes(const ReceivedRequest& record);
    Outcome UpdatePlayerAppsFlyerAttributes(const ReceivedRequest& record);
    /// ReturnCode::Ok when the request names a player of its game, else the error code.
    int CheckPlayer(const ReceivedRequest& record, bool required);
    TrackerAnswer Finish(ReceivedRequest& record, const RequestEffects& effects, TrackerAnswer answer);

    Store& _store;
    const GameRegistry& _games;
    FaultTable& _faults;
    const ServerClock& _clock;
    const StopSignal& _stop;
    HoldGate& _holds;
    Settings _settings;
};

} // namespace gmdev::detail
