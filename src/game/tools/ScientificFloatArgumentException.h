#pragma once

#include <stdexcept>
#include <string>

namespace Mirevo::FloatingPoint {

/// Thrown when a scientific float would get a prefix it cannot hold: a magnitude that stays
/// below 1 after normalisation ("Prefix of a scientific expression should be higher than 1!")
/// or a prefix that is not a finite number.
class ScientificFloatArgumentException : public std::invalid_argument {
 public:
  /// An exception carrying message as what().
  explicit ScientificFloatArgumentException(const std::string& message) : std::invalid_argument(message) {}
};

}  // namespace Mirevo::FloatingPoint
