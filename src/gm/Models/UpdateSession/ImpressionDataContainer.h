#pragma once

#include <vector>

#include "gm/Models/UpdateSession/ImpressionData.h"

namespace ZelkorGM::Models::UpdateSession {

/// The aggregated impressions as stored in "gmRawImpressionData": {"impressionDataList":[...]}.
struct ImpressionDataContainer {
  /// The impressions, in the order they were first seen.
  std::vector<ImpressionData> impressionDataList;  // NOLINT(readability-identifier-naming): stored member name

  friend bool operator==(const ImpressionDataContainer&, const ImpressionDataContainer&) = default;
};

}  // namespace ZelkorGM::Models::UpdateSession
