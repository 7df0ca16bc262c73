#pragma once

#include <cstdint>

namespace ZelkorNavigation::Models {

/// How a popup request enters the popup manager's waiting line.
enum class NavigationType : std::uint8_t {
  /// Appended at the back: shown after everything that waits.
  Queue = 0,
  /// Pushed at the front: shown before everything that waits.
  Stack = 1,
};

}  // namespace ZelkorNavigation::Models
