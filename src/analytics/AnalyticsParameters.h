#pragma once
// The parameter map of an analytics report: string keys in insertion order,
// each with a JSON value (text, number, boolean or none). A report without
// parameters carries none (std::nullopt), which is not the same as an empty map.

#include <optional>

#include "utils/JsonMap.h"

namespace ZelkorAnalytics {

/// Parameters of one report; none when the report has no parameter map at all.
using AnalyticsParameters = std::optional<ZelkorUtils::JsonMap>;

}  // namespace ZelkorAnalytics
