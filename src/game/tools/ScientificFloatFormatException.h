#pragma once

#include <stdexcept>
#include <string>

namespace Mirevo::FloatingPoint {

/// Thrown when a text cannot be read as a scientific float: no letter 'e', an unreadable
/// prefix or an unreadable (or out-of-range) power.
class ScientificFloatFormatException : public std::invalid_argument {
 public:
  /// An exception carrying message as what().
  explicit ScientificFloatFormatException(const std::string& message) : std::invalid_argument(message) {}
};

}  // namespace Mirevo::FloatingPoint
