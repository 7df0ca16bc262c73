#pragma once

// Plain records the server hands out through its query methods, in store order.

#include "gmdev/Fault.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace gmdev {

/// Value stored instead of the "secretKey" field's content.
inline constexpr std::string_view RedactedValue = "<redacted>";

/// One field of a URL-encoded form, decoded.
struct FormField {
    std::string name;  ///< Decoded field name.
    std::string value; ///< Decoded field value.
};

/// A tracker request as the server received it.
struct ReceivedRequest {
    /// Store order, increasing across restarts.
    std::int64_t id = 0;
    /// Path segment after "/tracker/", for example "initialize".
    std::string endpoint;
    /// The form fields in the order sent; the "secretKey" value is RedactedValue.
    std::vector<FormField> fields;
    /// "gameId" as a number; 0 when missing or not a number.
    std::int64_t gameId = 0;
    /// "playerId" as a number, or for "initialize" the id that was assigned; 0 if none.
    std::int64_t playerId = 0;
    /// True when the game exists and "secretKey" matched.
    bool authenticated = false;
    /// HTTP status answered; 0 when no answer was sent (NoAnswer fault).
    int httpStatus = 0;
    /// "ServerReturnCode" answered; none for a malformed body or no answer.
    std::optional<int> returnCode;
    /// The fault applied to this request, FaultKind::None if it was answered normally.
    FaultKind fault = FaultKind::None;
    /// The "Content-Type" header.
    std::string contentType;
    /// True when the body came with "Transfer-Encoding: chunked".
    bool chunked = false;
    /// True when the request carried "Expect: 100-continue".
    bool expectContinue = false;
    /// Arrival time, Unix milliseconds.
    std::int64_t receivedAtMs = 0;

    /// The value of the first field called `name`, or none.
    [[nodiscard]] std::optional<std::string> Field(std::string_view name) const;
    /// The field names in the order sent.
    [[nodiscard]] std::vector<std::string> FieldNames() const;
};

/// One entry of a "progress" array received by "updatePlayerProgress".
struct ProgressRecord {
    std::int64_t requestId = 0; ///< The ReceivedRequest::id that carried it.
    std::int64_t gameId = 0;    ///< The request's game.
    std::int64_t playerId = 0;  ///< The request's player.
    std::string stepName;       ///< "GameStart" or "L" + level.
    int stepCount = 0;          ///< Attempts aggregated in the entry.
    int stepDuration = 0;       ///< Time spent, in whole seconds.
    int status = 0;             ///< 1 success, 0 otherwise.
};

/// A player, created by the first "initialize" of a device id for a game.
struct PlayerRecord {
    std::int64_t playerId = 0; ///< The assigned "playerId", never 0.
    std::int64_t gameId = 0;   ///< The game the player belongs to.
    std::string deviceId;      ///< The "deviceId" of the first handshake.
    /// Last advertising id received (handshake or "updatePlayerAdvertiserId"); empty if none.
    std::string advertiserId;
    /// Last push token received; empty if none.
    std::string pushToken;
    /// The A/B assignment answered by the last handshake; 0 without a test.
    int abTestId = 0;
    int abTestGroup = 0; ///< 1-based group of abTestId; 0 without a test.
    /// The assignment last reported by "updatePlayerAbTestAttributes", if any.
    std::optional<int> reportedAbTestId;
    std::optional<int> reportedAbTestGroup; ///< Group reported with reportedAbTestId.
    std::int64_t createdAtMs = 0;           ///< Creation time, Unix milliseconds.
};

/// One pending-session entry received by "updateSessionData".
struct SessionDataRecord {
    std::int64_t requestId = 0; ///< The ReceivedRequest::id that carried it.
    std::int64_t gameId = 0;    ///< The request's game.
    std::int64_t playerId = 0;  ///< The request's player.
    /// The entry key ("k").
    std::string key;
    /// Seconds played ("d").
    int duration = 0;
    /// The raw impression JSON text ("i").
    std::string impressionData;
    /// True once "updateSessionDataSuccess" confirmed this key.
    bool confirmed = false;
};

} // namespace gmdev
