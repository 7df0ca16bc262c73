#pragma once

#include <array>
#include <string_view>

namespace gmdev {

/// The endpoints served below "/tracker/", by their path segment.
class Endpoints {
public:
    /// The handshake; assigns the player.
    static constexpr std::string_view Initialize = "initialize";
    /// Finished progress steps.
    static constexpr std::string_view UpdatePlayerProgress = "updatePlayerProgress";
    /// The legacy session report.
    static constexpr std::string_view UpdateSession = "updateSession";
    /// Pending session entries.
    static constexpr std::string_view UpdateSessionData = "updateSessionData";
    /// Confirmation of delivered session keys.
    static constexpr std::string_view UpdateSessionDataSuccess = "updateSessionDataSuccess";
    /// A purchase report.
    static constexpr std::string_view Payment = "payment";
    /// An A/B assignment changed by the client.
    static constexpr std::string_view UpdatePlayerAbTestAttributes = "updatePlayerAbTestAttributes";
    /// The device's advertising id.
    static constexpr std::string_view UpdatePlayerAdvertiserId = "updatePlayerAdvertiserId";
    /// A push-notification token.
    static constexpr std::string_view UpdatePlayerPushAttributes = "updatePlayerPushAttributes";
    /// The attribution result; answered with ref members.
    static constexpr std::string_view UpdatePlayerAppsFlyerAttributes = "updatePlayerAppsFlyerAttributes";
    /// The live quality tuner's result.
    static constexpr std::string_view Performance = "performance";

    /// The base path every endpoint is appended to.
    static constexpr std::string_view BasePath = "/tracker";
    /// Fault target meaning "every endpoint without a fault of its own".
    static constexpr std::string_view Any = "*";

    /// All endpoints, in a fixed order.
    static constexpr std::array<std::string_view, 11> All = {
        Initialize, UpdatePlayerProgress, UpdateSession, UpdateSessionData, UpdateSessionDataSuccess, Payment,
        UpdatePlayerAbTestAttributes, UpdatePlayerAdvertiserId, UpdatePlayerPushAttributes,
        UpdatePlayerAppsFlyerAttributes, Performance};

    /// True when `name` is one of All.
    static constexpr bool IsKnown(std::string_view name) {
        for (std::string_view endpoint : All) {
            if (endpoint == name) {
                return true;
            }
        }
        return false;
    }
};

} // namespace gmdev
