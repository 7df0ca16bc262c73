#pragma once

#include <cstdint>

namespace ZelkorAnalytics {

/// The analytics services the hub reports to.
enum class SupportedAnalyticsTools : std::int32_t {
  GameAnalytics = 0,
  EngineAnalytics = 1,
};

}  // namespace ZelkorAnalytics
