#pragma once

#include <optional>
#include <string_view>

namespace gmdev {

/// What an injected fault does to a request instead of (or before) the normal answer.
enum class FaultKind : int {
    None = 0,          ///< Normal answer.
    Delay = 1,         ///< Wait `delayMs`, then answer normally.
    NoAnswer = 2,      ///< Hold the connection without answering (bounded, see Fault).
    Http500 = 3,       ///< HTTP 500 with {"ServerReturnCode":-1}.
    MalformedBody = 4, ///< HTTP 200 with a body that is not JSON.
    ReturnCode = 5,    ///< HTTP `httpStatus` (200 unless set) with {"ServerReturnCode": returnCode}.
    CutBody = 6,       ///< HTTP 200 with {"ServerReturnCode":0}, then the connection closes mid-body.
    StalledBody = 7,   ///< HTTP 200 and half of {"ServerReturnCode":0}, then the body stalls (hold limit).
    NullCode = 8,      ///< HTTP `httpStatus` with {"ServerReturnCode":null}.
    TextCode = 9,      ///< HTTP `httpStatus` with {"ServerReturnCode":"<returnCode>"} (a text, not a number).
    Hold = 10,         ///< Hold the request until DevServer::ReleaseHeld (no limit), then answer normally.
};

/// One fault rule for an endpoint. Every kind first waits `delayMs`.
/// Faults other than Delay and Hold replace the request's effects: the request is recorded
/// as received, but no player, progress or session data is stored for it.
struct Fault {
    FaultKind kind = FaultKind::None;
    /// Wait before acting, in milliseconds. For NoAnswer: how long to hold the
    /// connection (0 = the server's hold limit); always capped by that limit and cut
    /// short when the server stops.
    int delayMs = 0;
    /// "ServerReturnCode" sent by FaultKind::ReturnCode (for example -1 or 5).
    int returnCode = -1;
    /// Apply to the next `count` requests only, then remove the rule; 0 = until cleared.
    int count = 0;
    /// HTTP status sent by FaultKind::ReturnCode, NullCode and TextCode (100 to 599), so a
    /// client can be shown an error status whose body still decodes (500 with code 0).
    int httpStatus = 200;
};

/// The stable text name of a fault kind ("none", "delay", "noAnswer", "http500",
/// "malformedBody", "returnCode", "cutBody", "stalledBody", "nullCode", "textCode", "hold"),
/// used by the config and the control API.
std::string_view FaultKindName(FaultKind kind);

/// The fault kind named `name` (see FaultKindName), or none for an unknown name.
std::optional<FaultKind> ParseFaultKind(std::string_view name);

} // namespace gmdev
