/*
 * Moves the gradient list passed by value into the asset's storage.
 */
#include "game/tools/ColorData.h"

#include <utility>

namespace Game::Scripts::Tools {

ColorData::ColorData(std::vector<engine::Gradient> gradients) : _gradients(std::move(gradients)) {}

}  // namespace Game::Scripts::Tools
