#pragma once

#include "gmdev/DevServerConfig.h"
#include "gmdev/Fault.h"
#include "gmdev/Records.h"
#include "gmdev/Result.h"

#include <nlohmann/json.hpp>

#include <string>
#include <utility>

namespace gmdev::detail {

/// JSON forms of the server's records and settings, as the control API uses them.
class JsonCodec {
public:
    /// A request with its members named as in ReceivedRequest; fields as [name, value] pairs.
    static nlohmann::ordered_json ToJson(const ReceivedRequest& request);
    /// A player with its members named as in PlayerRecord.
    static nlohmann::ordered_json ToJson(const PlayerRecord& player);
    /// A progress entry with its members named as in ProgressRecord.
    static nlohmann::ordered_json ToJson(const ProgressRecord& record);
    /// A session entry with its members named as in SessionDataRecord.
    static nlohmann::ordered_json ToJson(const SessionDataRecord& record);
    /// {"endpoint", "kind", "delayMs", "returnCode", "count"}.
    static nlohmann::ordered_json ToJson(const std::string& endpoint, const Fault& fault);

    /// Reads {"endpoint", "kind", "delayMs"?, "returnCode"?, "count"?}.
    static Result<std::pair<std::string, Fault>> FaultFromJson(const nlohmann::json& json);
    /// Reads {"id", "secretKey", "gameSettings"?, "settings"?, "abTest"?, "qualitySetting"?}:
    /// objects are sent as their JSON text, strings verbatim; "settings": null omits the
    /// member, as does a missing or null "qualitySetting".
    static Result<GameConfig> GameFromJson(const nlohmann::json& json);
};

} // namespace gmdev::detail
