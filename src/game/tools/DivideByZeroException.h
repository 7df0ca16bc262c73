#pragma once

#include <stdexcept>

namespace Mirevo::FloatingPoint {

/// Thrown by scientific-float division (and modulus) when the divisor's prefix is 0.
class DivideByZeroException : public std::domain_error {
 public:
  /// An exception with the message "Attempted to divide by zero.".
  DivideByZeroException() : std::domain_error("Attempted to divide by zero.") {}
};

}  // namespace Mirevo::FloatingPoint
