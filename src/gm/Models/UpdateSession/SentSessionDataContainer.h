#pragma once

#include <vector>

#include "gm/Models/UpdateSession/SentSessionData.h"

namespace ZelkorGM::Models::UpdateSession {

/// The pending entries as stored in "gmSentImpressionData" and sent as "sessionData":
/// {"impressionDataList":[{"k":…,"d":…,"i":…}]}.
struct SentSessionDataContainer {
  /// The pending entries, oldest first (JSON member "impressionDataList").
  std::vector<SentSessionData> SentImpressionDataList;

  friend bool operator==(const SentSessionDataContainer&, const SentSessionDataContainer&) = default;
};

}  // namespace ZelkorGM::Models::UpdateSession
