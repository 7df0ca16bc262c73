#pragma once
// The JSON texts of session reporting, with the short member names in their
// fixed order:
//
//   impressions  {"impressionDataList":[{"g":"","n":"NaN","f":"","c":1,"r":0}]}
//   pending      {"impressionDataList":[{"k":"12345_1704067200","d":31,"i":"{}"}]}
//
// Reading accepts "{}" (no list) as empty and refuses, with the reason and
// without changing the target, any text whose structure or member types are
// wrong.

#include <optional>
#include <string>
#include <string_view>

#include "gm/Models/UpdateSession/ImpressionDataContainer.h"
#include "gm/Models/UpdateSession/SentSessionDataContainer.h"

namespace ZelkorGM::detail {

class SessionJson {
 public:
  SessionJson() = delete;

  /// The stored form of aggregated impressions.
  static std::string Encode(const Models::UpdateSession::ImpressionDataContainer& container);
  /// The stored and sent form of the pending entries.
  static std::string Encode(const Models::UpdateSession::SentSessionDataContainer& container);
  /// Reads aggregated impressions; the reason on failure.
  static std::optional<std::string> Decode(std::string_view text, Models::UpdateSession::ImpressionDataContainer& out);
  /// Reads pending entries; the reason on failure.
  static std::optional<std::string> Decode(std::string_view text,
                                           Models::UpdateSession::SentSessionDataContainer& out);
};

}  // namespace ZelkorGM::detail
