#pragma once

namespace gmdev {

/// Values of "ServerReturnCode" that this server sends on its own; 0 means success.
/// Injected faults may send any other value (the client treats -1 as "try again").
enum class ReturnCode : int {
    Ok = 0,
    ServerError = -1,     ///< Internal failure (storage); sent with HTTP 500.
    InvalidRequest = 1,   ///< A required field is missing or does not parse.
    UnknownGame = 2,      ///< "gameId" is missing, not a number, or not configured.
    WrongSecretKey = 3,   ///< "secretKey" is missing or does not match the game's key.
    UnknownPlayer = 4,    ///< "playerId" is not a player of this game.
};

} // namespace gmdev
