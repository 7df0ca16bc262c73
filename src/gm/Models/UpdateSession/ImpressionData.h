#pragma once

#include <cstdint>
#include <string>

namespace ZelkorGM::Models::UpdateSession {

/// Ad impressions aggregated by ad network and ad unit format. Stored and sent with the short
/// members "g", "n", "f", "c", "r", in this order; a missing text is the empty string.
struct ImpressionData {
  /// Ad group type ("g").
  std::string AdGroupType;
  /// Ad network ("n").
  std::string AdNetwork;
  /// Ad unit format ("f").
  std::string AdUnitFormat;
  /// Watches aggregated in this record ("c").
  std::int32_t WatchCount = 0;
  /// Revenue aggregated in this record ("r").
  double AdRevenue = 0.0;

  friend bool operator==(const ImpressionData&, const ImpressionData&) = default;
};

}  // namespace ZelkorGM::Models::UpdateSession
