#pragma once

#include <cstdint>
#include <string>

namespace ZelkorGM::Models::UpdateSession {

/// One pending stretch of play, stored and sent as {"k":…,"d":…,"i":…}.
struct SentSessionData {
  /// Unique entry key ("k"): the player id, "_", the server time in Unix seconds.
  std::string Key;
  /// Seconds played ("d").
  std::int32_t Duration = 0;
  /// The raw impression JSON text when the entry was made ("i").
  std::string ImpressionData;

  friend bool operator==(const SentSessionData&, const SentSessionData&) = default;
};

}  // namespace ZelkorGM::Models::UpdateSession
