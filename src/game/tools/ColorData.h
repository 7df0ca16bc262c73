#pragma once

#include "engine/math/Gradient.h"

#include <vector>

namespace Game::Scripts::Tools {

/// A data asset of colour gradients; the stack picks its log colours from one of them.
/// Immutable once built; the asset loader creates it from the project's data.
class ColorData {
 public:
  /// An asset without gradients.
  ColorData() = default;
  /// An asset holding gradients, in asset order.
  explicit ColorData(std::vector<engine::Gradient> gradients);

  /// The gradients, in asset order.
  const std::vector<engine::Gradient>& Gradients() const { return _gradients; }

 private:
  std::vector<engine::Gradient> _gradients;
};

}  // namespace Game::Scripts::Tools
