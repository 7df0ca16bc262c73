#pragma once

#include <string>
#include <vector>

namespace ZelkorGM::Models::UpdateSession {

/// The "updateSessionData" answer's "Keys"; the client relies on the HTTP status only.
struct UpdateSessionResponseDTO {
  /// Keys the service took.
  std::vector<std::string> Keys;
};

}  // namespace ZelkorGM::Models::UpdateSession
