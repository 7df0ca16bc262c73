#pragma once

#include <cstdint>
#include <string_view>

namespace ZelkorUtils::Models {

/// The format of an ad the player watched.
enum class AdFormat : std::int32_t { None = 0, Banner = 1, Interstitial = 2, RewardedVideo = 3, Native = 4 };

/// The format's name as written in log lines ("RewardedVideo"); the number for a value without one.
std::string_view AdFormatName(AdFormat format);

}  // namespace ZelkorUtils::Models
